// The editor over an SLE4442 customer card in a PC/SC reader, inside tests/support/pcsc-rig.sh
// (mervo-sim --pcsc playing the card, made for the station's network 7 and a key of the test's):
// the write button with the right key, another key (a box, no try spent, the card unchanged),
// no key, and one try left (a box, the try not made); "Połącz" saying the card is protected.
#include "customer/karta/plikklienta.h"
#include "customer/strona/stronaklienta.h"
#include "pcsccardsim.h"
#include "reader/karta.h"
#include "reader/laczeczytnika.h"
#include "reader/opcjeochrony.h"
#include "recordingprompts.h"
#include "shell/tfglowna.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

constexpr std::uint16_t kSiec = 7;
const QByteArray kKlucz =
    QByteArray::fromHex("00112233445566778899AABBCCDDEEFF0123456789ABCDEF0F1E2D3C4B5A6978");
const QByteArray kInnyKlucz = QByteArray(32, '\x42');

// The window over COM1 = "pcsc", --siec 7 and the key file given (none: no --klucz); the card
// an SLE4442 customer card formatted for kKlucz, with the words `dalej` after it.
struct StanowiskoChronione
{
    StanowiskoChronione(const QByteArray& klucz, const QString& dalej = {})
        : sim(QStringLiteral(MERVO_SIM_PATH),
              {QStringLiteral("--network"), QString::number(kSiec), QStringLiteral("--insert"),
               QStringLiteral("sle4442 customer key %1 %2")
                   .arg(QString::fromLatin1(kKlucz.toHex()), dalej)
                   .trimmed()})
    {
        NumerPortu = 0;
        ::chmod(QFile::encodeName(katalog.path()).constData(), 0700);
        OpcjeOchrony ochrona;
        if (!klucz.isEmpty()) {
            const QString plik = katalog.filePath("klucz");
            QFile f(plik);
            if (!f.open(QIODevice::WriteOnly) || f.write(klucz) != klucz.size())
                qFatal("no key file");
            f.close();
            ::chmod(QFile::encodeName(plik).constData(), 0600);
            if (!ochrona.wezKlucz(plik).isEmpty())
                qFatal("key file refused");
        }
        OpcjeLacza opcje;
        opcje.porty.bind(1, QStringLiteral("pcsc"));
        opcje.siec = kSiec;
        QString blad;
        opcje.ochrona = ochrona.stanowisko(blad);
        if (!opcje.ochrona)
            qFatal("no station: %s", qPrintable(blad));
        lacze = LaczeCzytnika::zbuduj(opcje, blad);
        if (!lacze)
            qFatal("no link: %s", qPrintable(blad));
        okno = std::make_unique<TfGlowna>(lacze->lacze(), prompts);
        NazwaPlikuKlienta = katalog.filePath("klient.txt");
    }
    ~StanowiskoChronione()
    {
        okno->close();
        NumerPortu = 0;
    }
    StanowiskoChronione(const StanowiskoChronione&) = delete;
    StanowiskoChronione& operator=(const StanowiskoChronione&) = delete;

    [[nodiscard]] bool pokaz(int strona)
    {
        okno->show();
        okno->activateWindow();
        if (!QTest::qWaitForWindowActive(okno.get()))
            return false;
        QTabBar* pasek = okno->findChild<QTabWidget*>("TPageControl1")->tabBar();
        QTest::mouseClick(pasek, Qt::LeftButton, {}, pasek->tabRect(strona).center());
        return true;
    }
    template <class T = QWidget> [[nodiscard]] T* el(const char* nazwa) const
    {
        T* w = okno->findChild<T*>(QString::fromLatin1(nazwa));
        if (!w)
            qFatal("no control named %s", nazwa);
        return w;
    }
    void nacisnij(const char* przycisk)
    {
        prompts.clear();
        QTest::mouseClick(el<QPushButton>(przycisk), Qt::LeftButton);
    }
    // The card's memory and its tries left, as the simulator's dump tells them.
    [[nodiscard]] QString pamiec() { return sim.send(QStringLiteral("dump")).section(u' ', 1, 1); }
    [[nodiscard]] int proby()
    {
        static const QRegularExpression kProby(QStringLiteral("\\btries (\\d)\\b"));
        const QRegularExpressionMatch m = kProby.match(sim.send(QStringLiteral("dump")));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    QTemporaryDir katalog;
    PcscCardSim sim;
    RecordingPrompts prompts;
    std::unique_ptr<LaczeCzytnika> lacze;
    std::unique_ptr<TfGlowna> okno;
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
        StanowiskoChronione s(klucz, dalej);
        QVERIFY(s.sim.ready());
        QVERIFY(s.pokaz(TfGlowna::StronaKlientaIdx));
        s.nacisnij("bOdczytKarta1");
        QCOMPARE(s.prompts.texts(), QStringList());
        QCOMPARE(s.el<QLineEdit>("seNumerKarty")->text(), QStringLiteral("123456789012"));
        const QString przed = s.pamiec();

        auto* nazwa = s.el<QLineEdit>("eNazwaUz");
        nazwa->setFocus();
        nazwa->selectAll();
        QTest::keyClicks(nazwa, QStringLiteral("ANNA NOWAK"));
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.proby(), proby);
        if (tekst.isEmpty()) {
            QCOMPARE(s.prompts.texts(), QStringList{"Zapis danych karty klienta: OK"});
            QVERIFY(s.pamiec() != przed);
            return;
        }
        QCOMPARE(s.prompts.texts(), (QStringList{tekst, "Zapis na kartę został przerwany"}));
        QCOMPARE(s.prompts.boxes.first().icon, Prompts::Icon::None);
        QCOMPARE(s.pamiec(), przed);
        QVERIFY(!QFile::exists(NazwaPlikuKlienta));
    }

    // "Połącz": the PC/SC line ends saying the card is protected.
    void polacz()
    {
        StanowiskoChronione s(kKlucz);
        QVERIFY(s.sim.ready());
        QVERIFY(s.pokaz(TfGlowna::StronaUstawienIdx));
        QTest::mouseClick(s.el<QPushButton>("SpeedButton2"), Qt::LeftButton);
        const QStringList linie =
            s.el<QPlainTextEdit>("mStatus")->toPlainText().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(linie.last(), "Czytnik PC/SC: " + PcscCardSim::readerName() +
                                   ", numer sieci stanowiska: 7, karta chroniona kodem "
                                   "(SLE4442)");
        QCOMPARE(s.proby(), 3);
    }
};

QTEST_MAIN(TestKartaChroniona)
#include "tst_kartachroniona.moc"
