// The editor over an SLE4442 customer card in a PC/SC reader, inside tests/support/pcsc-rig.sh
// (mervo-sim --pcsc playing the card, made for the station's network 7 and a key of the test's):
// the write button with the right key, another key (a box, no try spent, the card unchanged),
// no key, and one try left (a box, the try not made); "Połącz" saying the card is protected.
#include "reader/opcjeochrony.h"
#include "stanowiskopcsc.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

const QByteArray kKlucz =
    QByteArray::fromHex("00112233445566778899AABBCCDDEEFF0123456789ABCDEF0F1E2D3C4B5A6978");
const QByteArray kInnyKlucz = QByteArray(32, '\x42');

// The words of an SLE4442 customer card formatted for kKlucz, with `dalej` after them.
QString kartaChroniona(const QString& dalej = {})
{
    return QStringLiteral("sle4442 customer key %1 %2")
        .arg(QString::fromLatin1(kKlucz.toHex()), dalej)
        .trimmed();
}

// What the station brings: the key file of `klucz` in `katalog` (none: no --klucz), read as the
// programs read it.
std::shared_ptr<const cardprotection::Station> stanowisko(const QTemporaryDir& katalog,
                                                          const QByteArray& klucz)
{
    OpcjeOchrony ochrona;
    if (!klucz.isEmpty()) {
        ::chmod(QFile::encodeName(katalog.path()).constData(), 0700);
        const QString plik = katalog.filePath("klucz");
        QFile f(plik);
        if (!f.open(QIODevice::WriteOnly) || f.write(klucz) != klucz.size())
            qFatal("no key file");
        f.close();
        ::chmod(QFile::encodeName(plik).constData(), 0600);
        if (!ochrona.wezKlucz(plik).isEmpty())
            qFatal("key file refused");
    }
    QString blad;
    auto wynik = ochrona.stanowisko(blad);
    if (!wynik)
        qFatal("no station: %s", qPrintable(blad));
    return wynik;
}

// The window over COM1 = "pcsc" and --siec 7 with the key given, the card the words given.
struct StanowiskoChronione
{
    StanowiskoChronione(const QByteArray& klucz, const QString& dalej = {})
        : s(kartaChroniona(dalej), {}, stanowisko(kluczKatalog, klucz))
    {
    }
    QTemporaryDir kluczKatalog; // made before the station reads it
    StanowiskoPcsc s;
};

} // namespace

class TestKartaChroniona : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!PcscCardSim::whyNoRig().isEmpty())
            QSKIP(qPrintable(PcscCardSim::whyNoRig()));
    }

    // The card read (no key needed), its name changed and the write button pressed.
    void zapis_data()
    {
        QTest::addColumn<QByteArray>("klucz");
        QTest::addColumn<QString>("dalej");
        QTest::addColumn<QString>("tekst"); // empty: written
        QTest::addColumn<int>("proby");     // the tries left after it
        QTest::newRow("właściwy klucz") << kKlucz << ""
                                        << "" << 3;
        QTest::newRow("dwie próby, właściwy klucz") << kKlucz << "tries 2"
                                                    << "" << 3;
        QTest::newRow("inny klucz") << kInnyKlucz << ""
                                    << "klucz stanowiska nie pasuje do tej karty – karta "
                                       "sformatowana innym kluczem"
                                    << 3;
        QTest::newRow("bez klucza") << QByteArray() << "" << OpisBledu(kCodeKeyNeeded) << 3;
        QTest::newRow("ostatnia próba") << kKlucz << "tries 1" << OpisBledu(kCodeLastTry) << 1;
    }
    void zapis()
    {
        QFETCH(QByteArray, klucz);
        QFETCH(QString, dalej);
        QFETCH(QString, tekst);
        QFETCH(int, proby);
        StanowiskoChronione c(klucz, dalej);
        StanowiskoPcsc& s = c.s;
        QVERIFY(s.sim.ready());
        QVERIFY(s.pokaz(TfGlowna::StronaKlientaIdx));
        s.nacisnij("bOdczytKarta1");
        QCOMPARE(s.prompts.texts(), QStringList());
        QCOMPARE(s.el<QLineEdit>("seNumerKarty")->text(), QStringLiteral("123456789012"));
        const QByteArray przed = s.sim.dump();

        auto* nazwa = s.el<QLineEdit>("eNazwaUz");
        nazwa->setFocus();
        nazwa->selectAll();
        QTest::keyClicks(nazwa, QStringLiteral("ANNA NOWAK"));
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.sim.triesLeft(), proby);
        if (tekst.isEmpty()) {
            QCOMPARE(s.prompts.texts(), QStringList{"Zapis danych karty klienta: OK"});
            QVERIFY(s.sim.dump() != przed);
            return;
        }
        QCOMPARE(s.prompts.texts(), (QStringList{tekst, "Zapis na kartę został przerwany"}));
        QCOMPARE(s.prompts.boxes.first().icon, Prompts::Icon::None);
        QCOMPARE(s.sim.dump(), przed);
        QVERIFY(!QFile::exists(NazwaPlikuKlienta));
    }

    // "Połącz": the PC/SC line ends saying the card is protected.
    void polacz()
    {
        StanowiskoChronione c(kKlucz);
        StanowiskoPcsc& s = c.s;
        QVERIFY(s.sim.ready());
        QVERIFY(s.pokaz(TfGlowna::StronaUstawienIdx));
        QTest::mouseClick(s.el<QPushButton>("SpeedButton2"), Qt::LeftButton);
        const QStringList linie =
            s.el<QPlainTextEdit>("mStatus")->toPlainText().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(linie.last(), "Czytnik PC/SC: " + PcscCardSim::readerName() +
                                   ", numer sieci stanowiska: 7, karta chroniona kodem "
                                   "(SLE4442)");
        QCOMPARE(s.sim.triesLeft(), 3);
    }
};

QTEST_MAIN(TestKartaChroniona)
#include "tst_kartachroniona.moc"
