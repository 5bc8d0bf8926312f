// What a card's size and a reader's paging do to the PC/SC link, over the scripted pcscd
// (fakepcsc.h): cards of every size answering past their end each way, read as what they are;
// the findings of fuzzing the link and the engine against a reader-and-EEPROM model, each its
// reproducer as a row; writes that keep inside 8-byte pages whatever page size the reader
// takes and wherever it starts its pages, and a reader that refuses the page size. The same
// cards formatted over a real pcscd: tests/link/tst_contract.cpp (formatCard) and
// tests/tools/mervo-karta/tst_pcscprocess.cpp.
#include "card/bytes.h"
#include "card/cardlayout.h"
#include "card/commands.h"
#include "linkrig.h"
#include "pcsc/families/i2cfamily.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QTest>

namespace {

using cardlayout::Format;
using cardlayout::Overwrite;

const QString kFake = QStringLiteral("fake");

// What the trace's write APDUs covered: each one's address and length.
QList<std::pair<int, int>> writesIn(const QStringList& apdus)
{
    static const QRegularExpression kWrite(
        QStringLiteral("^APDU wysłano FF D0 ([0-9A-F]{2}) ([0-9A-F]{2}) ([0-9A-F]{2}) "));
    QList<std::pair<int, int>> out;
    for (const QString& line : apdus) {
        const QRegularExpressionMatch m = kWrite.match(line);
        if (m.hasMatch())
            out.append({m.captured(1).toInt(nullptr, 16) << 8 | m.captured(2).toInt(nullptr, 16),
                        m.captured(3).toInt(nullptr, 16)});
    }
    return out;
}

// The status byte, or minus the code.
int formatted(Rig& r, Format format, Overwrite overwrite)
{
    cardlayout::Found found;
    const KodBledu code = r.link->formatCard(format, overwrite, found);
    return code == 0 ? r.status() : -int(code);
}

} // namespace

class TestCardSizes : public QObject
{
    Q_OBJECT

private slots:
    // Cards of every size, answering past their end each way, are read as what they are: a
    // customer card from a 24C02 on, a service card on a 24C16 alone, a blank card of unknown
    // format; never refused for reading past their end, in a handful of reads, nothing written.
    void readAsTheyAre_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("status");
        for (const char* chip : {"24C01", "24C02", "24C04", "24C08", "24C16"})
            for (const char* end : {"6B00", "6A82", "wrap"}) {
                const int bytes = VirtualReader::kFamily.bytesOf(chip);
                const auto row = [&](const char* card, int status) {
                    QTest::addRow("%s %s %s", card, chip, end)
                        << QStringLiteral("%1 %2 %3").arg(QLatin1String(card), chip, end) << status;
                };
                row("unformatted", 0x01);
                row("customer", bytes >= cardlayout::kCustomerBytes ? 0x43 : 0x01);
                row("service", bytes >= cardlayout::kServiceBytes ? 0x45 : 0x01);
            }
    }
    void readAsTheyAre()
    {
        QFETCH(QString, card);
        QFETCH(int, status);
        Rig r(kFake, card);
        const QByteArray before = r.dump();
        QVERIFY(r.open());
        QCOMPARE(r.status(), status);
        QCOMPARE(r.run(commands::kReadCardNumber), status == 0x43 ? KodBledu(0) : KodBledu(51));
        // The card type and the reads: 9 for a whole 24C16, a few more where a read past the
        // end is read again shorter.
        QVERIFY2(r.link->counts().apdus <= 14, qPrintable(r.apdus.join(QLatin1Char('\n'))));
        QVERIFY(r.apdusMatching(QStringLiteral("FF D0")).isEmpty());
        QCOMPARE(r.dump(), before);
    }

    // The findings of fuzzing, each its reproducer: what the card was, the fault of the reader,
    // what was asked (the status, or formatting as a customer or a service card without
    // --nadpisz); the answer (a status byte, or minus the code), the card as it was and never
    // more APDUs than a few; the status once the fault is gone.
    void fuzzFindings_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QList<int>>("gifts"); // prices written to gifts 54 on first
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("statusAfter");
        QTest::newRow("a blank 128-byte card that wraps, formatted as a customer card")
            << "unformatted 24C01 wrap" << QList<int>{} << ""
            << "customer" << -1 << 0x01;
        QTest::newRow("a 1024-byte card that wraps, formatted as a service card")
            << "unformatted 24C08 wrap" << QList<int>{} << ""
            << "service" << -1 << 0x01;
        QTest::newRow("a 128-byte card answering 6B 00 past its end")
            << "unformatted 24C01 6B00" << QList<int>{} << ""
            << "status" << 0x01 << 0x01;
        QTest::newRow("a read answered 90 00 alone")
            << "customer" << QList<int>{} << "read 0 sw 9000"
            << "status" << -60 << 0x43;
        QTest::newRow("a short read (218 of 255), then formatuj serwisowa")
            << "customer" << QList<int>{} << "read 1 short 218"
            << "service" << -60 << 0x43;
        QTest::newRow("six gift prices that copy the header to byte 256")
            << "service" << QList<int>{4541696, 87634, 2, 2048, 0, 21133} << ""
            << "status" << 0x45 << 0x45;
    }
    void fuzzFindings()
    {
        QFETCH(QString, card);
        QFETCH(QList<int>, gifts);
        QFETCH(QString, fault);
        QFETCH(QString, asked);
        QFETCH(int, answer);
        QFETCH(int, statusAfter);
        Rig r(kFake, card);
        QVERIFY(r.open());
        for (int i = 0; i < gifts.size(); ++i)
            QCOMPARE(r.run(commands::kWriteGift,
                           bytes::toLeBytes(54 + i, 2) + bytes::toLeBytes(gifts.at(i), 3)),
                     KodBledu(0));
        if (!gifts.isEmpty()) { // the card read in again
            r.link->UnInitializePort();
            QVERIFY(r.open());
        }
        const QByteArray before = r.dump();
        if (!fault.isEmpty())
            QVERIFY(r.control(QStringLiteral("fault ") + fault));
        const int apdus = r.link->counts().apdus;
        int got = 0;
        if (asked == QLatin1String("status"))
            got = r.status();
        else
            got = formatted(r,
                            asked == QLatin1String("customer") ? Format::Customer : Format::Service,
                            Overwrite::BlankOnly);
        QCOMPARE(got, answer);
        QVERIFY2(r.link->counts().apdus - apdus <= 20, qPrintable(r.apdus.join(QLatin1Char('\n'))));
        QCOMPARE(r.dump(), before);
        QVERIFY(r.control(QStringLiteral("clear-faults")));
        QCOMPARE(r.status(), statusAfter);
        if (asked != QLatin1String("status")) // asked again without the fault: still refused
            QVERIFY(formatted(r, Format::Service, Overwrite::BlankOnly) < 0);
        QCOMPARE(r.dump(), before);
    }

    // Formatting reads the card again from the card: a card whose reader reads FFh past its
    // end and drops the writes there seems a 24C16 to reading and to the marker alike, but does
    // not give back what was written: refused (60, found.kept false) and its header marked, so
    // that it is a card of unknown format, formatted again without overwriting. A card that
    // holds the format is formatted. (Only bytes that differ from FFh tell: a 24C08 holds every
    // item of a service card, and reads as one.)
    void formatReadsTheCardAgain_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("kept");
        QTest::newRow("24C02, FF past its end, as a customer card")
            << "unformatted 24C02 ff" << int(Format::Customer) << true;
        QTest::newRow("24C02, FF past its end, as a service card")
            << "unformatted 24C02 ff" << int(Format::Service) << false;
        QTest::newRow("24C04, FF past its end, as a service card")
            << "unformatted 24C04 ff" << int(Format::Service) << false;
        QTest::newRow("24C16, FF past its end, as a service card")
            << "unformatted 24C16 ff" << int(Format::Service) << true;
    }
    void formatReadsTheCardAgain()
    {
        QFETCH(QString, card);
        QFETCH(int, format);
        QFETCH(bool, kept);
        Rig r(kFake, card);
        QVERIFY(r.open());
        cardlayout::Found found;
        const int reads = r.link->counts().reads;
        QCOMPARE(r.link->formatCard(Format(format), Overwrite::BlankOnly, found),
                 kept ? KodBledu(0) : kCodeCardRejected);
        QCOMPARE(found.kept, kept);
        QCOMPARE(found.cardBytes, 2048); // as far as reading and the marker tell
        QVERIFY(r.link->counts().reads > reads);
        if (kept) {
            QCOMPARE(r.status(), format == int(Format::Customer) ? 0x43 : 0x45);
            return;
        }
        QCOMPARE(r.status(), 0x01);
        QCOMPARE(r.dump().left(16), cardlayout::formattingHeader());
        QCOMPARE(formatted(r, Format::Customer, Overwrite::BlankOnly), 0x43);
    }

    // Whatever page size the reader writes in (the one the link asks for refused, so the
    // reader keeps one set before), and whether it counts its pages from address 0 or from a
    // write's own address: every write APDU keeps inside one 8-byte page, and the card holds
    // what was written, each changed byte once, nothing unchanged.
    void writesKeepInsidePages_data()
    {
        QTest::addColumn<int>("pageCode"); // 0: the reader's own, the page size taken
        QTest::addColumn<bool>("fromStart");
        for (const int code : {0, 0x04, 0x05, 0x06, 0x07})
            for (const bool fromStart : {false, true})
                QTest::addRow("%d-byte pages from %s", code == 0 ? 8 : i2c::pageBytes(code),
                              fromStart ? "the write's address" : "0")
                    << code << fromStart;
    }
    void writesKeepInsidePages()
    {
        QFETCH(int, pageCode);
        QFETCH(bool, fromStart);
        Rig r(kFake, QStringLiteral("service"));
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x45);
        if (pageCode != 0) {
            QCOMPARE(apdu::statusWord(
                         r.fake->reader.slot.transmit(i2c::selectPageSize(std::uint8_t(pageCode)))
                             .bytes),
                     apdu::kOk);
            QVERIFY(r.control(QStringLiteral("fault page 0 sw 6A81")));
        }
        if (fromStart)
            QVERIFY(r.control(QStringLiteral("fault write 0 split-at-start")));
        QByteArray expected = r.dump();
        int changed = 0;
        // Gifts 2 to 41, each a price of its own (they cross pages every third or so), and two
        // discount rows (5 bytes each, from 25h).
        for (int k = 2; k <= 41; ++k) {
            const QByteArray price = bytes::toLeBytes(0x10203 * k, 3);
            const int at = cardlayout::addressOf(commands::Data::Gift, k - 1);
            for (int i = 0; i < 3; ++i)
                changed += expected.at(at + i) != price.at(i) ? 1 : 0;
            expected.replace(at, 3, price);
            QCOMPARE(r.run(commands::kWriteGift, bytes::toLeBytes(k, 2) + price), KodBledu(0));
        }
        for (int n = 2; n <= 3; ++n) {
            const QByteArray row = rawBytes({0x11 * n, 0x22, 0x33, 0x44, n});
            const int at = cardlayout::addressOf(commands::Data::DiscountRow, n - 1);
            for (int i = 0; i < 5; ++i)
                changed += expected.at(at + i) != row.at(i) ? 1 : 0;
            expected.replace(at, 5, row);
            QCOMPARE(r.run(commands::kWriteDiscountRow, QByteArray(1, char(n)) + row), KodBledu(0));
        }
        QCOMPARE(r.dump(), expected);
        int written = 0;
        for (const auto& [address, length] : writesIn(r.apdus)) {
            QVERIFY2(address % 8 + length <= 8, qPrintable(QString::number(address, 16)));
            written += length;
        }
        QCOMPARE(written, changed);
        QCOMPARE(r.apdusMatching(QStringLiteral("FF 01 00 00 01 03")).size(), 1);
    }

    // A reader that refuses the page size (6A 81): the writes go on in its default 8-byte
    // pages, said once in the trace.
    void pageSizeRefused()
    {
        Rig r(kFake);
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        QVERIFY(r.control(QStringLiteral("fault page 0 sw 6A81")));
        QCOMPARE(r.run(commands::kWriteCustomerName, name("ZOFIA ZIELINSKA-NOWAKOWSKA")),
                 KodBledu(0));
        QCOMPARE(r.run(commands::kWriteCardNumber, rawBytes({7, 0, 0, 0, 0})), KodBledu(0));
        const QString said = QStringLiteral("czytnik nie przyjął rozmiaru strony (odebrano 6A 81): "
                                            "zapis w jego domyślnych stronach po 8 bajtów");
        QCOMPARE(r.apdus.filter(said).size(), 1);
        QCOMPARE(r.dump().mid(0x20, 32), name("ZOFIA ZIELINSKA-NOWAKOWSKA"));
        QCOMPARE(r.dump().mid(0x10, 5), rawBytes({7, 0, 0, 0, 0}));
        for (const auto& [address, length] : writesIn(r.apdus))
            QVERIFY(address % 8 + length <= 8);
    }
};

QTEST_GUILESS_MAIN(TestCardSizes)
#include "tst_cardsizes.moc"
