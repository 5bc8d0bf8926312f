// The emulated reader of the ACR38 family with its I²C memory card, in the process: the card
// type first, the page size and its fall-back, page writes that wrap inside the card's page,
// the status words of bad APDUs, and the faults of the command language.
#include "codedfamily.h"
#include "pcsc/emulator/memorycardreader.h"
#include "pcsc/families/apdu.h"
#include "pcsc/families/i2cfamily.h"

#include "simulator/simulatorcontrol.h"
#include "testsupport.h"

#include <QTest>

namespace {

constexpr std::uint16_t kOk = apdu::kOk;

QByteArray pattern(int n, int from = 0)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char(from + i));
    return out;
}

// A reader with a fresh 2048-byte card of FFh, powered and its card type selected.
struct Rig
{
    explicit Rig(int bytes = 2048)
    {
        reader.insertImage(QByteArray(bytes, '\xFF'));
        reader.powerOn();
        (void)sw(apdu::selectCardType(i2c::kCardType));
    }
    std::uint16_t sw(const QByteArray& command)
    {
        return apdu::statusWord(reader.transmit(command).bytes);
    }
    [[nodiscard]] QByteArray memory() const { return *reader.cardImage(); }
    MemoryCardReader reader;
};

} // namespace

class TestMemoryCardReader : public QObject
{
    Q_OBJECT

private slots:
    // After insertion, power-up or reset the card type comes first; it sets the page size back.
    void cardTypeFirst_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("insertion") << "insert";
        QTest::newRow("power off and on") << "power";
        QTest::newRow("reset") << "reset";
    }
    void cardTypeFirst()
    {
        QFETCH(QString, event);
        Rig r;
        QCOMPARE(r.sw(i2c::selectPageSize(0x05)), kOk);
        QCOMPARE(r.reader.pageSize(), 32);
        if (event == QLatin1String("insert")) {
            r.reader.insertImage(QByteArray(2048, '\xFF'));
        } else if (event == QLatin1String("power")) {
            r.reader.powerOff();
            r.reader.powerOn();
        } else {
            r.reader.reset();
        }
        QCOMPARE(r.reader.pageSize(), 8);
        QVERIFY(!r.reader.typeSelected());
        QCOMPARE(r.sw(apdu::read(0, 16)), apdu::kNotSelected);
        QCOMPARE(r.sw(apdu::write(0, "x")), apdu::kNotSelected);
        QCOMPARE(r.sw(i2c::selectPageSize(0x04)), apdu::kNotSelected);
        QCOMPARE(r.memory(), QByteArray(2048, '\xFF'));
        QCOMPARE(r.sw(apdu::selectCardType(i2c::kCardType)), kOk);
        QCOMPARE(r.sw(apdu::read(0, 16)), kOk);
    }

    // A write with the page size 8 or 16 lands as sent on a 24C16; with 32 or more, a chunk
    // that crosses the card's 16-byte page wraps to the start of that page.
    void pageWrites_data()
    {
        QTest::addColumn<int>("pageCode");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("8, across pages") << 0x03 << 0x1C << 40 << false;
        QTest::newRow("16, across pages") << 0x04 << 0x1C << 40 << false;
        QTest::newRow("32, inside one card page") << 0x05 << 0x20 << 16 << false;
        QTest::newRow("32, chunk ends at the card page") << 0x05 << 0x1C << 8 << false;
        QTest::newRow("32, across a card page") << 0x05 << 0x08 << 16 << true;
        QTest::newRow("64, chunk ends at the card page") << 0x06 << 0x38 << 16 << false;
        QTest::newRow("64, across a card page") << 0x06 << 0x48 << 16 << true;
        QTest::newRow("8, 255 bytes") << 0x03 << 0x101 << 255 << false;
    }
    void pageWrites()
    {
        QFETCH(int, pageCode);
        QFETCH(int, address);
        QFETCH(int, count);
        QFETCH(bool, wraps);
        Rig r;
        QCOMPARE(r.sw(i2c::selectPageSize(std::uint8_t(pageCode))), kOk);
        const QByteArray data = pattern(count, 1);
        QCOMPARE(r.sw(apdu::write(address, data)), kOk);
        QByteArray expected(2048, '\xFF');
        expected.replace(address, count, data);
        QCOMPARE(r.memory() == expected, !wraps);
        QCOMPARE(r.memory().size(), 2048);
        if (!wraps)
            return;
        // The chunk's bytes past the card's page went to the page's start.
        const int page = address - address % 16;
        const int past = page + 16 - address; // index in data of the first wrapped byte
        QCOMPARE(r.memory().at(page), data.at(past));
    }

    // A 24C02 writes in 8-byte pages: 16 bytes at once wrap there.
    void smallCardPages()
    {
        Rig r(256);
        QCOMPARE(r.sw(i2c::selectPageSize(0x04)), kOk);
        QCOMPARE(r.sw(apdu::write(0x10, pattern(16, 1))), kOk);
        QCOMPARE(r.memory().mid(0x10, 16), pattern(8, 9) + QByteArray(8, '\xFF'));
        QCOMPARE(r.sw(i2c::selectPageSize(0x03)), kOk);
        QCOMPARE(r.sw(apdu::write(0x10, pattern(16, 1))), kOk);
        QCOMPARE(r.memory().mid(0x10, 16), pattern(16, 1));
    }

    // A card of every size answers past its end as it ends: refused with 6B 00 or 6A 82 and
    // nothing done, or, wrapping, at its address modulo its size (a page write then wraps in
    // its page), or with FFh read and the bytes written there lost; inside it as ever.
    void cardEnds_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("end");
        for (const int bytes : {128, 256, 512, 1024, 2048})
            for (const CardEnd end :
                 {CardEnd::Refused, CardEnd::NotFound, CardEnd::Wraps, CardEnd::ReadsFF})
                QTest::addRow("%d, %s", bytes,
                              end == CardEnd::Refused    ? "6B 00"
                              : end == CardEnd::NotFound ? "6A 82"
                              : end == CardEnd::Wraps    ? "wraps"
                                                         : "FF past it")
                    << bytes << int(end);
    }
    void cardEnds()
    {
        QFETCH(int, bytes);
        QFETCH(int, end);
        Rig r(bytes);
        r.reader.setCardEnd(CardEnd(end));
        QCOMPARE(r.reader.cardEnd(), CardEnd(end));
        QCOMPARE(r.sw(apdu::write(0, pattern(8, 1))), kOk);
        const MemoryCardReader::Response inside = r.reader.transmit(apdu::read(bytes - 8, 8));
        QCOMPARE(inside.bytes, apdu::answer(kOk, QByteArray(8, '\xFF')));
        const MemoryCardReader::Response past = r.reader.transmit(apdu::read(bytes - 4, 12));
        const std::uint16_t refused =
            end == int(CardEnd::Refused) ? apdu::kOutOfCard : apdu::kNotFound;
        if (end == int(CardEnd::ReadsFF)) {
            QCOMPARE(past.bytes, apdu::answer(kOk, QByteArray(12, '\xFF')));
            QCOMPARE(r.sw(apdu::write(bytes - 2, "wxyz")), kOk);
            QCOMPARE(r.memory().mid(bytes - 2, 2), QByteArray("wx"));
            QCOMPARE(r.memory().left(8), pattern(8, 1));
            QCOMPARE(r.memory().size(), bytes);
            return;
        }
        if (end != int(CardEnd::Wraps)) {
            QCOMPARE(past.bytes, apdu::answer(refused));
            QCOMPARE(r.sw(apdu::write(bytes, "x")), refused);
            QCOMPARE(r.memory().size(), bytes);
            return;
        }
        QCOMPARE(past.bytes, apdu::answer(kOk, QByteArray(4, '\xFF') + pattern(8, 1)));
        // A write past the card's size lands that far past 0; one across its end goes on at 0
        // (the reader's second page write); a page write across it (a reader that pages from
        // the write's address) wraps in the card's last page.
        QCOMPARE(r.sw(apdu::write(bytes + 1, "ab")), kOk);
        QCOMPARE(r.memory().mid(0, 4), QByteArray("\x01"
                                                  "ab\x04"));
        QCOMPARE(r.sw(apdu::write(bytes - 2, "wxyz")), kOk);
        QCOMPARE(r.memory().mid(bytes - 2, 2), QByteArray("wx"));
        QCOMPARE(r.memory().mid(0, 2), QByteArray("yz"));
        QCOMPARE(r.sw(i2c::selectPageSize(0x07)), kOk);
        QCOMPARE(r.reader.armFault({"write", "0", "split-at-start"}),
                 QStringLiteral("OK fault armed"));
        QCOMPARE(r.sw(apdu::write(bytes - 2, "WXYZ")), kOk);
        const int page = bytes - cardfamily::kI2c.sizeFor(bytes).pageBytes;
        QCOMPARE(r.memory().mid(bytes - 2, 2), QByteArray("WX"));
        QCOMPARE(r.memory().mid(page, 2), QByteArray("YZ"));
        QCOMPARE(r.memory().size(), bytes);
    }

    // A reader that pages a write from its own address rather than from address 0: a write
    // that starts inside a page of the card runs over that page's end and wraps there, even in
    // 8-byte pages, where the same write paged from 0 lands as sent. A write that starts at a
    // page, or keeps inside 8 bytes, lands as sent either way.
    void splitAtStart_data()
    {
        QTest::addColumn<int>("pageCode");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("16, from 0Ch") << 0x04 << 0x0C << 16 << true;
        QTest::newRow("16, from a page") << 0x04 << 0x10 << 32 << false;
        QTest::newRow("8, from 0Ch") << 0x03 << 0x0C << 16 << true;
        QTest::newRow("64, inside 8 bytes") << 0x06 << 0x1A << 6 << false;
    }
    void splitAtStart()
    {
        QFETCH(int, pageCode);
        QFETCH(int, address);
        QFETCH(int, count);
        QFETCH(bool, wraps);
        const QByteArray data = pattern(count, 1);
        QByteArray expected(2048, '\xFF');
        expected.replace(address, count, data);
        for (const bool fromStart : {false, true}) {
            Rig r;
            QCOMPARE(r.sw(i2c::selectPageSize(std::uint8_t(pageCode))), kOk);
            if (fromStart)
                QCOMPARE(r.reader.armFault({"write", "0", "split-at-start"}),
                         QStringLiteral("OK fault armed"));
            QCOMPARE(r.sw(apdu::write(address, data)), kOk);
            QCOMPARE(r.memory() == expected, !(fromStart && wraps));
        }
    }

    // A read answered with fewer bytes than asked, and 90 00.
    void shortRead()
    {
        Rig r;
        QCOMPARE(r.sw(apdu::write(0, pattern(8, 1))), kOk);
        QCOMPARE(r.reader.armFault({"read", "1", "short", "3"}), QStringLiteral("OK fault armed"));
        QCOMPARE(r.reader.transmit(apdu::read(0, 8)).bytes, apdu::answer(kOk, pattern(3, 1)));
        QCOMPARE(r.reader.transmit(apdu::read(0, 8)).bytes, apdu::answer(kOk, pattern(8, 1)));
    }

    void statusWords_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("sw");
        QTest::newRow("read 255 at 0") << apdu::read(0, 255) << 0x9000;
        QTest::newRow("read the last byte") << apdu::read(2047, 1) << 0x9000;
        QTest::newRow("read past the end") << apdu::read(2040, 9) << 0x6B00;
        QTest::newRow("write past the end") << apdu::write(2047, "ab") << 0x6B00;
        QTest::newRow("read length 0") << apdu::read(0, 0) << 0x6700;
        QTest::newRow("write shorter than Lc") << apdu::write(0, "abc").chopped(1) << 0x6700;
        QTest::newRow("write nothing") << apdu::write(0, {}) << 0x6700;
        QTest::newRow("short command") << rawBytes({0xFF, 0xB0, 0}) << 0x6700;
        QTest::newRow("page size 02") << i2c::selectPageSize(0x02) << 0x6A80;
        QTest::newRow("page size 08") << i2c::selectPageSize(0x08) << 0x6A80;
        QTest::newRow("card type 02") << apdu::selectCardType(0x02) << 0x6A80;
        QTest::newRow("unknown instruction") << rawBytes({0xFF, 0xCA, 0, 0, 0}) << 0x6D00;
        QTest::newRow("ISO class") << rawBytes({0x00, 0xB0, 0, 0, 4}) << 0x6E00;
    }
    void statusWords()
    {
        QFETCH(QByteArray, command);
        QFETCH(int, sw);
        Rig r;
        const MemoryCardReader::Response a = r.reader.transmit(command);
        QCOMPARE(a.outcome, MemoryCardReader::Outcome::Answered);
        QCOMPARE(int(apdu::statusWord(a.bytes)), sw);
        if (sw != 0x9000 || command.at(1) != char(apdu::kRead))
            QCOMPARE(a.bytes.size(), 2);
        QCOMPARE(r.memory(), QByteArray(2048, '\xFF'));
    }

    // Faults in the simulator's words: the nth APDU of a kind is answered with a status word,
    // not at all, or the card is pulled out before it or after its first page.
    void faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("outcome"); // of the second write
        QTest::addColumn<int>("sw");
        QTest::addColumn<int>("written"); // bytes of the second write that landed
        QTest::newRow("6A81") << "write 2 sw 6A81" << int(MemoryCardReader::Outcome::Answered)
                              << 0x6A81 << 0;
        QTest::newRow("silent") << "write 2 silent" << int(MemoryCardReader::Outcome::Silent) << 0
                                << 0;
        QTest::newRow("pull") << "write 2 pull" << int(MemoryCardReader::Outcome::Pulled) << 0 << 0;
        QTest::newRow("tear") << "write 2 tear" << int(MemoryCardReader::Outcome::Pulled) << 0 << 8;
        QTest::newRow("any 2") << "any 2 sw 6F00" << int(MemoryCardReader::Outcome::Answered)
                               << 0x6F00 << 0;
        QTest::newRow("reads only")
            << "read 0 sw 6A81" << int(MemoryCardReader::Outcome::Answered) << 0x9000 << 20;
    }
    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(int, outcome);
        QFETCH(int, sw);
        QFETCH(int, written);
        Rig r; // the faults count from here: after the card type selection
        QCOMPARE(r.reader.armFault(fault.split(QLatin1Char(' '))),
                 QStringLiteral("OK fault armed"));
        QCOMPARE(r.sw(apdu::write(0x00, pattern(8, 1))), kOk);
        const MemoryCardReader::Response a = r.reader.transmit(apdu::write(0x40, pattern(20, 1)));
        QCOMPARE(int(a.outcome), outcome);
        QCOMPARE(int(apdu::statusWord(a.bytes)), sw);
        QCOMPARE(r.memory().left(8), pattern(8, 1));
        QCOMPARE(r.memory().mid(0x40, 20), pattern(written, 1) + QByteArray(20 - written, '\xFF'));
        const bool pulled = outcome == int(MemoryCardReader::Outcome::Pulled);
        QCOMPARE(r.reader.inContact(), !pulled);
        QCOMPARE(r.reader.cardImage().has_value(), true); // the card is in the operator's hand
        r.reader.clearFaults();
        if (!pulled)
            QCOMPARE(r.sw(apdu::write(0x40, "z")), kOk);
    }

    void faultWords_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("answer");
        QTest::newRow("select") << "select 1 silent"
                                << "OK fault armed";
        QTest::newRow("page") << "page 0 sw 6985"
                              << "OK fault armed";
        QTest::newRow("bad kind of APDU") << "erase 1 silent"
                                          << "ERR bad fault";
        QTest::newRow("negative") << "read -1 silent"
                                  << "ERR bad fault";
        QTest::newRow("short sw") << "read 1 sw 6A8"
                                  << "ERR bad status word";
        QTest::newRow("tear a read") << "read 1 tear"
                                     << "ERR bad fault kind";
        QTest::newRow("tear a code") << "code 1 tear"
                                     << "OK fault armed";
        QTest::newRow("tear another instruction") << "other 1 tear"
                                                  << "ERR bad fault kind";
        QTest::newRow("other") << "other 0 sw 6F00"
                               << "OK fault armed";
        QTest::newRow("short") << "read 2 short 218"
                               << "OK fault armed";
        QTest::newRow("short a write") << "write 2 short 2"
                                       << "ERR bad fault kind";
        QTest::newRow("short of too many") << "read 2 short 256"
                                           << "ERR bad byte count";
        QTest::newRow("short of nothing") << "read 2 short"
                                          << "ERR bad fault kind";
        QTest::newRow("split-at-start") << "write 0 split-at-start"
                                        << "OK fault armed";
        QTest::newRow("split-at-start a read") << "read 0 split-at-start"
                                               << "ERR bad fault kind";
        QTest::newRow("code of the serial reader") << "2 1 code 50"
                                                   << "ERR bad fault";
        QTest::newRow("nothing") << ""
                                 << "ERR bad fault";
    }
    void faultWords()
    {
        QFETCH(QString, words);
        QFETCH(QString, answer);
        MemoryCardReader reader;
        QCOMPARE(reader.armFault(words.split(QLatin1Char(' '), Qt::SkipEmptyParts)), answer);
    }

    // The command language over this reader: the cards it makes, service mode refused.
    void commandLanguage()
    {
        MemoryCardReader reader(5);
        SimulatorControl control(reader);
        QCOMPARE(control.execute(QStringLiteral("insert unformatted")),
                 QStringLiteral("OK inserted unformatted"));
        QCOMPARE(*reader.cardImage(), QByteArray(2048, '\xFF'));
        QVERIFY(control.insert(QStringLiteral("service")));
        QCOMPARE(VirtualReader::cardOf(*reader.cardImage(), 5).format,
                 VirtualCard::Format::Service);
        QVERIFY(control.insert(QStringLiteral("undersized")));
        QCOMPARE(reader.cardImage()->size(), 256);
        // A card on a chip, answering past its end as told.
        QCOMPARE(control.execute(QStringLiteral("insert unformatted 24C01 wrap")),
                 QStringLiteral("OK inserted unformatted 24C01 wrap"));
        QCOMPARE(*reader.cardImage(), QByteArray(128, '\xFF'));
        QCOMPARE(reader.cardEnd(), CardEnd::Wraps);
        QVERIFY(control.insert(QStringLiteral("customer 24C04 6A82")));
        QCOMPARE(reader.cardImage()->size(), 512);
        QCOMPARE(reader.cardEnd(), CardEnd::NotFound);
        QCOMPARE(VirtualReader::cardOf(*reader.cardImage(), 5).format,
                 VirtualCard::Format::Customer);
        QVERIFY(control.insert(QStringLiteral("service 24C08")));
        QCOMPARE(reader.cardImage()->size(), 1024);
        QCOMPARE(reader.cardEnd(), CardEnd::Refused);
        QCOMPARE(control.execute(QStringLiteral("reset badheader 24C02 wrap")),
                 QStringLiteral("OK reset badheader 24C02 wrap"));
        QCOMPARE(reader.cardImage()->size(), 256);
        QCOMPARE(reader.cardEnd(), CardEnd::Wraps);
        for (const char* bad :
             {"insert customer 24C32", "insert customer wrap 24C02", "insert customer 24C02 24C04",
              "insert customer wrap wrap", "insert none 24C02", "reset service 6B01"})
            QCOMPARE(control.execute(QLatin1String(bad)), QStringLiteral("ERR unknown card kind"));
        QCOMPARE(reader.cardImage()->size(), 256);
        QCOMPARE(control.execute(QStringLiteral("service-mode on")),
                 QStringLiteral("ERR this reader has no service mode"));
        QCOMPARE(control.execute(QStringLiteral("fault write 1 pull")),
                 QStringLiteral("OK fault armed"));
        QVERIFY(control.execute(QStringLiteral("dump")).startsWith(QLatin1String("OK 4d455256")));
        control.remove();
        QCOMPARE(control.execute(QStringLiteral("dump")), QStringLiteral("OK none"));
        QVERIFY(!reader.inContact());
    }

    // A family with instructions and a card state of its own (the tests' second family): its
    // card type alone selects it; its code, presented, lets writes through; a write without it
    // is answered 90 00 and changes nothing; a reset takes the code away.
    void ownFamily()
    {
        MemoryCardReader reader(kCoded, 0);
        const CodedState& state = insertCodedCard(reader);
        const auto sw = [&reader](const QByteArray& c) {
            return apdu::statusWord(reader.transmit(c).bytes);
        };
        const QByteArray present = apdu::command(kPresentCode, 0, kCode, 3);
        QCOMPARE(sw(present), apdu::kNotSelected);
        QCOMPARE(sw(apdu::selectCardType(i2c::kCardType)), apdu::kWrongData);
        QCOMPARE(sw(apdu::selectCardType(kCoded.cardType())), kOk);
        QCOMPARE(sw(apdu::write(0x10, "ab")), kOk);
        QCOMPARE(sw(apdu::command(kPresentCode, 0, "xyz", 3)), 0x9003);
        QCOMPARE(sw(apdu::write(0x10, "ab")), kOk);
        QCOMPARE(reader.cardImage()->mid(0x10, 2), QByteArray("\xFF\xFF"));
        QCOMPARE(sw(present), 0x9007);
        QCOMPARE(sw(apdu::write(0x10, "ab")), kOk);
        QCOMPARE(reader.cardImage()->mid(0x10, 2), QByteArray("ab"));
        QCOMPARE(state.presented, 2);
        reader.reset();
        QVERIFY(!state.verified);
        QCOMPARE(sw(apdu::selectCardType(kCoded.cardType())), kOk);
        QCOMPARE(sw(apdu::write(0x10, "cd")), kOk);
        QCOMPARE(reader.cardImage()->mid(0x10, 2), QByteArray("ab"));
    }

    void atr()
    {
        const QByteArray atr = MemoryCardReader().atr();
        QCOMPARE(atr.at(0), '\x3B');
        QCOMPARE(atr.size(), 2 + (atr.at(1) & 0x0F)); // no interface bytes, historical bytes
    }
};

QTEST_GUILESS_MAIN(TestMemoryCardReader)
#include "tst_memorycardreader.moc"
