// The SLE4442 end to end inside a PC/SC rig: pcscd, its virtual reader and mervo-sim --pcsc
// playing the chip, the programs' PC/SC link (SystemPcscLink) with the station's key, the
// customer routines of the editor and the tool. A blank card formatted with the key, written
// and read back in another run, equal, its code no longer the transport code; another key
// refused with no try spent and the card as it was; two tries left written, three again; one
// try left refused without a try, unless the last try is allowed.
#include "card/cardprotection.h"
#include "customer/karta/kartaklienta.h"
#include "customer/karta/porownanieklienta.h"
#include "pcsc/systempcsc.h"
#include "pcsccardsim.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

constexpr std::uint8_t kCom = 1;
const QByteArray kKey("0123456789abcdefghijklmnopqrstuv", 32);
const QByteArray kOtherKey("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32);
const ZakresDaty kDates{QDate(2000, 1, 1), QDate(2099, 12, 31)};

// The page written; `other`: another number and name (bytes the card does not hold yet).
ZawartoscStronyKlienta page(bool other = false)
{
    ZawartoscStronyKlienta p;
    p.seNumerKarty = other ? QStringLiteral("777002") : QStringLiteral("777001");
    p.dtData = QDateTime(QDate(2031, 6, 30), QTime(0, 0));
    p.eNazwaUz = other ? QStringLiteral("INNY KLIENT") : QStringLiteral("ZAŻÓŁĆ GĘŚLĄ JAŹŃ");
    p.eNIP = QStringLiteral("5260001246");
    for (int k = 0; k < commands::kPointsRecords; ++k)
        p.lvRekordyPunktowe[k] = QString::number(7 * (k + 1));
    p.cbNadpisywanie = true;
    return p;
}

// One run of a program: the link with the station of `key`, the card session held.
struct Run
{
    explicit Run(const QByteArray& key, bool lastTry = false)
        : link({{kCom, PcscCardSim::readerName()}})
    {
        auto station = std::make_shared<cardprotection::Station>();
        if (!key.isEmpty())
            station->key.emplace(key);
        station->lastTry = lastTry;
        link.setStation(station);
        link.setHoldCard(true);
        link.setApduObserver([this](const QString& line) { trace << line; });
    }
    [[nodiscard]] bool open() { return link.iInitializePort(kCom, 19200, 2, 2) == 0; }
    [[nodiscard]] WynikKartyKlienta write(bool other = false)
    {
        ZawartoscStronyKlienta p = page(other);
        return zapiszKarteKlienta(link, p, kDates);
    }

    SystemPcscLink link;
    QStringList trace;
};

// The tries the card in the reader has left, from the simulator's dump; -1 without one.
int tries(PcscCardSim& sim)
{
    static const QRegularExpression kTries(QStringLiteral(" tries (\\d)"));
    const QRegularExpressionMatch m = kTries.match(sim.send(QStringLiteral("dump")));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QByteArray image(PcscCardSim& sim)
{
    const QString dump = sim.send(QStringLiteral("dump"));
    return QByteArray::fromHex(dump.section(u' ', 1, 1).toLatin1());
}

} // namespace

class TestPcscProtected : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        PcscCardSim sim(QStringLiteral(MERVO_SIM_PATH),
                        {QStringLiteral("--insert"), QStringLiteral("sle4442 blank")});
        QVERIFY(sim.ready());
        {
            Run format(kKey);
            QVERIFY(format.open());
            cardlayout::Found found;
            QCOMPARE(format.link.formatCard(cardlayout::Format::Customer,
                                            cardlayout::Overwrite::BlankOnly, found),
                     KodBledu(0));
            QVERIFY(format.write().gotowe());
            QVERIFY(!format.trace.join(u'\n').contains(QStringLiteral("FF 20 00 00 03 FF")));
        }
        QCOMPARE(sim.send(QStringLiteral("check-code FFFFFF")), QStringLiteral("OK code differs"));
        QCOMPARE(tries(sim), 3);

        // Another run reads it back, equal.
        {
            Run read(kKey);
            QVERIFY(read.open());
            CardInfo info;
            QCOMPARE(read.link.readCardInfo(info), KodBledu(0));
            QCOMPARE(info.key, CardInfo::Key::Fits);
            QCOMPARE(info.triesLeft, 3);
            OdczytKlienta card;
            QVERIFY(odczytajDaneKlienta(read.link, card).gotowe());
            QVERIFY(roznicePoZapisie(postacZapisu(page()), card).isEmpty());
        }

        // Another station's key: refused before anything is presented, the card as it was.
        const QByteArray before = image(sim);
        {
            Run other(kOtherKey);
            QVERIFY(other.open());
            CardInfo info;
            QCOMPARE(other.link.readCardInfo(info), KodBledu(0));
            QCOMPARE(info.key, CardInfo::Key::DoesNotFit);
            const WynikKartyKlienta w = other.write(true);
            QCOMPARE(w.kod, kCodeWrongKey);
            QVERIFY(other.trace.filter(QRegularExpression("^APDU wysłano FF 20")).isEmpty());
        }
        QCOMPARE(tries(sim), 3);
        QCOMPARE(image(sim), before);
    }

    // Tries left before a write with the right key: two written, three again; one refused with
    // no try spent, unless the last try is allowed.
    void triesLeft_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("lastTry");
        QTest::addColumn<KodBledu>("code");
        QTest::addColumn<int>("after");
        QTest::newRow("two") << 2 << false << KodBledu(0) << 3;
        QTest::newRow("one") << 1 << false << kCodeLastTry << 1;
        QTest::newRow("one, the last try allowed") << 1 << true << KodBledu(0) << 3;
    }
    void triesLeft()
    {
        QFETCH(int, left);
        QFETCH(bool, lastTry);
        QFETCH(KodBledu, code);
        QFETCH(int, after);
        PcscCardSim sim(
            QStringLiteral(MERVO_SIM_PATH),
            {QStringLiteral("--insert"), QStringLiteral("sle4442 customer key %1 tries %2")
                                             .arg(QString::fromLatin1(kKey.toHex()))
                                             .arg(left)});
        QVERIFY(sim.ready());
        Run run(kKey, lastTry);
        QVERIFY(run.open());
        QCOMPARE(run.write(true).kod, code);
        QCOMPARE(tries(sim), after);
    }
};

QTEST_GUILESS_MAIN(TestPcscProtected)
#include "tst_pcscprotected.moc"
