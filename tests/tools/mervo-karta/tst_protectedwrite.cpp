// A customer card write on an SLE4442 through the routines the editor and the card tool share
// (zapiszKarteKlienta, then the read-back and its comparison), over the scripted pcscd with the
// emulated chip, in one card session as the card tool holds it: no second code, the bytes
// written read back once for the check, and a write the card answered 90 00 without carrying
// it out told as a difference in the field it hit, never as success; and the trace file of the
// programs' link, which holds no key and no code.
#include "card/cardprotection.h"
#include "customer/karta/kartaklienta.h"
#include "customer/karta/porownanieklienta.h"
#include "fakepcsc.h"
#include "pcsc/pcsclink.h"
#include "reader/laczeczytnika.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr std::uint8_t kCom = 4;
const QString kReader = QStringLiteral("Virtual PCD 00 00");
const QByteArray kKey("0123456789abcdefghijklmnopqrstuv", 32);
// A key of bytes no card data holds, for looking for them in a trace.
const QByteArray kTraceKey =
    QByteArray::fromHex("9f3ce1b7a4d20c5e8b61f7a93d04c2e5b8a7f6e1d3c2b5a49e8d7c6b5a4f3e2d");

ZawartoscStronyKlienta page()
{
    ZawartoscStronyKlienta p;
    p.seNumerKarty = QStringLiteral("4242");
    p.dtData = QDateTime(QDate(2030, 12, 31), QTime(0, 0));
    p.eNazwaUz = QStringLiteral("KOWALSKI JAN");
    p.eNIP = QStringLiteral("1234567890");
    for (int k = 0; k < commands::kPointsRecords; ++k)
        p.lvRekordyPunktowe[k] = QString::number(100 * (k + 1));
    p.cbNadpisywanie = true;
    return p;
}

} // namespace

class TestProtectedWrite : public QObject
{
    Q_OBJECT

private slots:
    void customerWrite_data()
    {
        // The write APDU the card does not carry out: one a field (its bytes from the first
        // that changed to the last), the number's the 1st, the date's, the name's, the NIP's,
        // then the records'.
        QTest::addColumn<int>("ignoredWrite");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("every write taken") << 0 << QStringList{};
        QTest::newRow("the name refused silently") << 3 << QStringList{"Nazwa klienta"};
        QTest::newRow("a record refused silently") << 7 << QStringList{"Rekord 2"};
    }
    void customerWrite()
    {
        QFETCH(int, ignoredWrite);
        QFETCH(QStringList, fields);
        FakePcsc pcsc;
        FakePcsc::Reader& reader = pcsc.addReader(kReader, cardfamilies::first());
        QByteArray blank(256, '\xFF');
        blank.replace(0, 4, QByteArray("\xA2\x13\x10\x91", 4));
        QVERIFY(reader.slot.insertProtected({blank, "\xFF\xFF\xFF", 3, 0x0F, {}}));
        auto station = std::make_shared<cardprotection::Station>();
        station->key.emplace(kKey);
        PcscLink link(pcsc, std::make_unique<PcscCardMemory>(pcsc, cardfamilies::all()),
                      {{kCom, kReader}});
        link.setStation(station);
        link.setHoldCard(true); // the card tool's one card session
        QStringList trace;
        link.setApduObserver([&trace](const QString& line) { trace << line; });
        QCOMPARE(link.iInitializePort(kCom, 19200, 2, 2), KodBledu(0));
        cardlayout::Found found;
        QCOMPARE(
            link.formatCard(cardlayout::Format::Customer, cardlayout::Overwrite::BlankOnly, found),
            KodBledu(0));
        trace.clear();
        const int presented = reader.slot.counts.code;
        if (ignoredWrite > 0)
            reader.slot.injectFault({.kind = ApduFault::Kind::Status,
                                     .target = ApduKind::Write,
                                     .nthCall = ignoredWrite,
                                     .sw = apdu::kOk});

        ZawartoscStronyKlienta p = page();
        const ZapisKlienta written = postacZapisu(p);
        QVERIFY(zapiszKarteKlienta(link, p, {QDate(2000, 1, 1), QDate(2099, 12, 31)}).gotowe());
        OdczytKlienta card;
        QVERIFY(odczytajDaneKlienta(link, card).gotowe());
        QStringList differing;
        for (const Roznica& r : roznicePoZapisie(written, card))
            differing << r.pole;
        QCOMPARE(differing, fields);

        // The card session formatting opened goes on: no other code; one read-back of the
        // bytes written, none after each write.
        QCOMPARE(reader.slot.counts.code, presented);
        const QStringList reads =
            trace.filter(QRegularExpression(QStringLiteral("^APDU wysłano FF B0")));
        QCOMPARE(reads.size(), 1);
    }

    // The programs' link as both build it (LaczeCzytnika, the station in OpcjeLacza::ochrona)
    // with its --slad trace: a blank card formatted (the transport code of the station's own,
    // the code changed) and written; the trace file holds neither the key, nor the transport
    // code, nor the card's code, the code APDUs shown as ** ** **.
    void traceHoldsNoSecret()
    {
        FakePcsc pcsc;
        FakePcsc::Reader& reader = pcsc.addReader(kReader, cardfamilies::first());
        QByteArray blank(256, '\xFF');
        blank.replace(0, 4, QByteArray("\xA2\x13\x10\x91", 4));
        const QByteArray transport("\x5C\x3A\x96", 3);
        QVERIFY(reader.slot.insertProtected({blank, transport, 3, 0x0F, {}}));
        auto station = std::make_shared<cardprotection::Station>();
        station->key.emplace(kTraceKey);
        station->transportCode.assign(transport);
        QTemporaryDir dir;
        OpcjeLacza o;
        o.porty.bind(kCom, QStringLiteral("pcsc"));
        o.slad = dir.filePath(QStringLiteral("slad.txt"));
        o.pcsc = &pcsc;
        o.ochrona = station;
        o.jednaSesjaKarty = true;
        QString why;
        const std::unique_ptr<LaczeCzytnika> built = LaczeCzytnika::zbuduj(o, why);
        QVERIFY2(built, qPrintable(why));
        ReaderLink& link = built->lacze();
        QCOMPARE(link.iInitializePort(kCom, 19200, 2, 2), KodBledu(0));
        cardlayout::Found found;
        QCOMPARE(
            link.formatCard(cardlayout::Format::Customer, cardlayout::Overwrite::BlankOnly, found),
            KodBledu(0));
        ZawartoscStronyKlienta p = page();
        QVERIFY(zapiszKarteKlienta(link, p, {QDate(2000, 1, 1), QDate(2099, 12, 31)}).gotowe());
        CardInfo info;
        QCOMPARE(link.readCardInfo(info), KodBledu(0));
        QCOMPARE(info.key, CardInfo::Key::Fits);
        link.UnInitializePort();
        const QByteArray code = reader.slot.protectedCard()->code;
        QVERIFY(code != transport);

        QFile f(o.slad);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString trace = QString::fromUtf8(f.readAll());
        QVERIFY(trace.contains(QStringLiteral("FF 20 00 00 03 ** ** ** odebrano 90 07")));
        QVERIFY(trace.contains(QStringLiteral("FF D2 00 01 03 ** ** **")));
        QVERIFY(trace.contains(QStringLiteral(
            "readCardInfo() odebrano SLE4442 256 bajtów, kod: 3 próby, klucz pasuje = 0")));
        for (const QByteArray& secret :
             {transport, code, kTraceKey.left(4), kTraceKey.mid(14, 4), kTraceKey.right(4)}) {
            for (const QString& shown : {bytes::hex(secret), QString::fromLatin1(secret.toHex())})
                QVERIFY2(!trace.contains(shown, Qt::CaseInsensitive), qPrintable(shown));
        }
    }
};

QTEST_GUILESS_MAIN(TestProtectedWrite)
#include "tst_protectedwrite.moc"
