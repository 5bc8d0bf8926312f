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
