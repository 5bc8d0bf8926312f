// The contract's rows on the card's memory beyond the command table: the card's header and
// formatting, of every card contractcards.h lists.
#include "tst_contract.h"

#include "contractcalls.h"
#include "contractcards.h"

#include <QTest>

using namespace contract;

// The header of the card in the reader (Capability::CardHeader): its format and network
// number, none for a card of unknown format; a card of the station's network is one whose
// header carries stationNetwork (Capability::StationNetwork). Without the capability the
// link does not reach the card's memory, whatever card it holds.
void TestReaderLinkContract::cardHeader_data()
{
    addImplColumn();
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("format"); // 0: no header
    QTest::addColumn<bool>("stationsNetwork");
    for (const QString& impl : kImplementations)
        for (const HeaderRow& r : kHeaderRows)
            QTest::addRow("%s %s", qPrintable(impl), r.card)
                << impl << QString::fromLatin1(r.card) << r.code << int(r.format)
                << r.stationsNetwork;
}

void TestReaderLinkContract::cardHeader()
{
    QFETCH(QString, card);
    QFETCH(int, code);
    QFETCH(int, format);
    QFETCH(bool, stationsNetwork);
    QVERIFY(openRig());
    QVERIFY(m_rig->control(QStringLiteral("insert ") + card));
    // Every operation begins with the status command, which looks at the card.
    QCOMPARE(run(link(), call(commands::kStatus)).code, KodBledu(0));
    std::optional<cardlayout::Header> header = cardlayout::Header{};
    const KodBledu got = link().readCardHeader(header);
    const Capabilities can = link().capabilities(kCom);
    if (!can.has(Capability::CardHeader)) {
        QCOMPARE(got, kCodeNoCardMemory);
        QVERIFY(!header);
        return;
    }
    QCOMPARE(int(got), code);
    QCOMPARE(header.has_value(), format != 0);
    if (!header)
        return;
    QCOMPARE(int(header->format), format);
    QVERIFY(can.has(Capability::StationNetwork));
    QCOMPARE(header->network == link().stationNetwork(kCom), stationsNetwork);
    QVERIFY(link().portUsable());
}

// A fresh card of the format asked for (Capability::CardFormat), for the station's network:
// its header says so and the reader's status byte takes it as a card of that format and of
// the right network. A card that holds anything is formatted only when it may be written
// over; a card refused is left as it was. Without the capability nothing is written.
void TestReaderLinkContract::formatCard_data()
{
    addImplColumn();
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("status"); // after formatting, when it succeeds
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("cardBytes");
    for (const QString& impl : kImplementations)
        for (const FormatRow& r : kFormatRows)
            QTest::addRow("%s %s as %d%s", qPrintable(impl), r.card, int(r.format),
                          r.overwrite ? " over it" : "")
                << impl << QString::fromLatin1(r.card) << int(r.format) << r.overwrite << r.code
                << r.status << int(r.held) << r.cardBytes;
    // Cards of every size a customer or a service card may be asked for, answering past
    // their end each way: blank, formatted only where they hold the format; holding a
    // broken header, only when it may be written over (and then only where they hold it).
    const auto sized = [](int bytes, int format) {
        return bytes >= cardlayout::sizeOf(cardlayout::Format(format));
    };
    for (const QString& impl : kImplementations)
        for (const char* chip : kSizedChips)
            for (const char* end : kCardEnds)
                for (const int format :
                     {int(cardlayout::Format::Customer), int(cardlayout::Format::Service)}) {
                    const int bytes = VirtualReader::kFamily.bytesOf(chip);
                    const int status = format == int(cardlayout::Format::Customer) ? 0x43 : 0x45;
                    const int fits = sized(bytes, format) ? 0 : 1;
                    QTest::addRow("%s unformatted %s %s as %d", qPrintable(impl), chip, end, format)
                        << impl << QStringLiteral("unformatted %1 %2").arg(chip, end) << format
                        << false << fits << status << int(Held::Nothing) << bytes;
                    QTest::addRow("%s badheader %s %s as %d", qPrintable(impl), chip, end, format)
                        << impl << QStringLiteral("badheader %1 %2").arg(chip, end) << format
                        << false << 51 << 0 << int(Held::BrokenHeader) << bytes;
                    QTest::addRow("%s badheader %s %s as %d over it", qPrintable(impl), chip, end,
                                  format)
                        << impl << QStringLiteral("badheader %1 %2").arg(chip, end) << format
                        << true << fits << status << int(Held::BrokenHeader) << bytes;
                }
}

void TestReaderLinkContract::formatCard()
{
    QFETCH(QString, card);
    QFETCH(int, format);
    QFETCH(bool, overwrite);
    QFETCH(int, code);
    QFETCH(int, status);
    QFETCH(int, held);
    QFETCH(int, cardBytes);
    QVERIFY(openRig());
    QVERIFY(m_rig->control(QStringLiteral("insert ") + card));
    const Result before = run(link(), call(commands::kStatus));
    QCOMPARE(before.code, KodBledu(0));
    cardlayout::Found found;
    const KodBledu got = link().formatCard(
        cardlayout::Format(format),
        overwrite ? cardlayout::Overwrite::Anything : cardlayout::Overwrite::BlankOnly, found);
    const Capabilities can = link().capabilities(kCom);
    if (!can.has(Capability::CardFormat)) {
        QCOMPARE(got, kCodeNoCardMemory);
        QCOMPARE(run(link(), call(commands::kStatus)).answer, before.answer);
        return;
    }
    QCOMPARE(int(got), code);
    QCOMPARE(int(found.held), held);
    // A card refused for what it holds is refused before it is measured for certain: as far
    // as reading tells, a blank or a broken card that wraps may still seem larger.
    if (got != kCodeWrongCardKind)
        QCOMPARE(found.cardBytes, cardBytes);
    QCOMPARE(link().portUsable(), code == 0);
    if (code != 0) {
        // Nothing written: the card as it was.
        QCOMPARE(run(link(), call(commands::kStatus)).answer, before.answer);
        return;
    }
    std::optional<cardlayout::Header> header;
    QCOMPARE(link().readCardHeader(header), KodBledu(0));
    QVERIFY(header);
    QCOMPARE(int(header->format), format);
    QCOMPARE(header->network, link().stationNetwork(kCom));
    const Result after = run(link(), call(commands::kStatus));
    QCOMPARE(after.code, KodBledu(0));
    QCOMPARE(after.answer, QByteArray(1, char(status)));
}
