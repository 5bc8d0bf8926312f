// The bottom row: which routines run for the page showing, in what order, and the boxes
// with which the window reports how they ended.
#include "oknotestowe.h"

#include "customer/karta/plikklienta.h"
#include "service/karta/plikserwisowy.h"
#include "shell/zwyklykursor.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using Box = RecordingPrompts::Box;
using Icon = Prompts::Icon;

const QString kTytul = QStringLiteral("Edycja kart w systemie MERVO wer.1.32");

// Commands that read a card: customer 2, 3, 4, 20, 5; service 10 to 14.
bool czytajaca(int c)
{
    return (c >= 2 && c <= 5) || c == 20 || (c >= 10 && c <= 14);
}
// Commands that write a card.
bool piszaca(int c)
{
    return (c >= 6 && c <= 9) || c == 21 || (c >= 15 && c <= 19);
}

// A window on the page given, with both data files in a fresh folder.
struct Stanowisko
{
    explicit Stanowisko(int strona, const std::optional<VirtualCard>& karta) : o({1}, 1, karta)
    {
        if (!o.pokaz())
            qFatal("window not active");
        QTabBar* pasek = o.el<QTabWidget>("TPageControl1")->tabBar();
        QTest::mouseClick(pasek, Qt::LeftButton, {}, pasek->tabRect(strona).center());
        NazwaPlikuKlienta = katalog.filePath("klient.txt");
        NazwaPlikuSerwisowego = katalog.filePath("serwis.txt");
    }
    void nacisnij(const char* przycisk)
    {
        o.czytnik.reader.log.clear();
        o.czytnik.prompts.clear();
        QTest::mouseClick(o.el<QPushButton>(przycisk), Qt::LeftButton);
    }
    [[nodiscard]] const QList<Box>& okna() const { return o.czytnik.prompts.boxes; }
    [[nodiscard]] QStringList teksty() const { return o.czytnik.prompts.texts(); }
    [[nodiscard]] QString plik(int strona) const
    {
        return strona == 0 ? NazwaPlikuKlienta : NazwaPlikuSerwisowego;
    }
    // True when a read command follows the last write command in the reader's log.
    [[nodiscard]] bool odczytPoZapisie() const
    {
        const std::vector<int> k = o.czytnik.komendy();
        const auto ostatniZapis = std::find_if(k.rbegin(), k.rend(), piszaca);
        return ostatniZapis != k.rend() && std::any_of(k.rbegin(), ostatniZapis, czytajaca);
    }
    [[nodiscard]] bool cosZapisano() const
    {
        const std::vector<int> k = o.czytnik.komendy();
        return std::any_of(k.begin(), k.end(), piszaca);
    }

    QTemporaryDir katalog;
    OknoTestowe o;
};

std::optional<VirtualCard> karta(const QString& rodzaj)
{
    if (rodzaj == "klienta")
        return VirtualReader::sampleCustomerCard();
    if (rodzaj == "serwisowa")
        return VirtualReader::sampleServiceCard();
    return std::nullopt;
}

void porownajOkno(const Box& b, const QString& podpis, const QString& tekst, Icon ikona)
{
    QCOMPARE(b.caption, podpis);
    QCOMPARE(b.text, tekst);
    QCOMPARE(b.icon, ikona);
    QCOMPARE(b.buttons, Prompts::Buttons::Ok);
}

} // namespace

class TestPrzyciski : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCOMPARE(QApplication::overrideCursor(), nullptr); }

    void zapisNaKarte_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<QString>("rodzaj");
        QTest::addColumn<QString>("wynik");
        QTest::newRow("klienta") << 0 << "klienta"
                                 << "Zapis danych karty klienta: OK";
        QTest::newRow("serwisowa") << 1 << "serwisowa"
                                   << "Zapis danych karty serwisowej: OK";
    }
    void zapisNaKarte()
    {
        QFETCH(int, strona);
        QFETCH(QString, rodzaj);
        QFETCH(QString, wynik);
        Stanowisko s(strona, karta(rodzaj));
        s.nacisnij("bZapisKartaPlik1");
        QVERIFY(s.cosZapisano());
        QVERIFY(s.odczytPoZapisie());
        QCOMPARE(s.okna().size(), 1);
        porownajOkno(s.okna().last(), "Informacja", wynik, Icon::Information);
        QVERIFY(QFile::exists(s.plik(strona)));
    }

    void zapisPrzerwany_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<QString>("rodzaj");
        QTest::addColumn<int>("komenda"); // 0: no fault
        QTest::addColumn<QString>("tekstProcedury");
        QTest::newRow("klienta, karta serwisowa")
            << 0 << "serwisowa" << 0 << "NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT SERWIS)";
        QTest::newRow("serwisowa, karta klienta")
            << 1 << "klienta" << 0 << "NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT RABAT)";
        QTest::newRow("klienta, brak karty") << 0 << "" << 0 << "BRAK KARTY W CZYTNIKU";
        QTest::newRow("klienta, nazwa odrzucona")
            << 0 << "klienta" << 8 << "NAK NA SEKWENCJĘ STERUJĄCĄ";
        QTest::newRow("serwisowa, rabat odrzucony")
            << 1 << "serwisowa" << 16 << "NAK NA SEKWENCJĘ STERUJĄCĄ";
    }
    void zapisPrzerwany()
    {
        QFETCH(int, strona);
        QFETCH(QString, rodzaj);
        QFETCH(int, komenda);
        QFETCH(QString, tekstProcedury);
        Stanowisko s(strona, karta(rodzaj));
        if (komenda)
            s.o.czytnik.reader.injectFault({Fault::Kind::Code, komenda, 1, 24});
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.teksty(), (QStringList{tekstProcedury, "Zapis na kartę został przerwany"}));
        porownajOkno(s.okna().last(), kTytul, "Zapis na kartę został przerwany", Icon::None);
        QVERIFY(!s.odczytPoZapisie());
        QVERIFY(!QFile::exists(s.plik(strona)));
    }

    void odczytZwrotnyNieudany()
    {
        // The write completed, the read-back failed: the read's error, the interruption box,
        // and the page is saved all the same.
        Stanowisko s(0, karta("klienta"));
        s.o.czytnik.reader.injectFault({Fault::Kind::Code, 2, 1, 24});
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.teksty(), (QStringList{"NAK NA SEKWENCJĘ STERUJĄCĄ",
                                          "Odczyt danych z karty został przerwany",
                                          "Zapis danych karty klienta: OK"}));
        porownajOkno(s.okna().at(1), kTytul, "Odczyt danych z karty został przerwany", Icon::None);
        QVERIFY(QFile::exists(s.plik(0)));
    }

    void odczytZKarty_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<QString>("rodzaj");
        QTest::addColumn<int>("komenda"); // 0: no fault
        QTest::addColumn<QStringList>("teksty");
        QTest::newRow("klienta") << 0 << "klienta" << 0 << QStringList{};
        QTest::newRow("serwisowa") << 1 << "serwisowa" << 0 << QStringList{};
        QTest::newRow("klienta, karta odrzucona")
            << 0 << "serwisowa" << 0 << QStringList{"NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT SERWIS)"};
        QTest::newRow("klienta, nazwa nieczytelna")
            << 0 << "klienta" << 4
            << QStringList{"NAK NA SEKWENCJĘ STERUJĄCĄ", "Odczyt danych z karty został przerwany"};
        QTest::newRow("serwisowa, przelicznik nieczytelny")
            << 1 << "serwisowa" << 12
            << QStringList{"NAK NA SEKWENCJĘ STERUJĄCĄ", "Odczyt danych z karty został przerwany"};
    }
    void odczytZKarty()
    {
        QFETCH(int, strona);
        QFETCH(QString, rodzaj);
        QFETCH(int, komenda);
        Stanowisko s(strona, karta(rodzaj));
        if (komenda)
            s.o.czytnik.reader.injectFault({Fault::Kind::Code, komenda, 1, 24});
        s.nacisnij("bOdczytKarta1");
        QTEST(s.teksty(), "teksty");
        if (strona == 0 && !komenda) {
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("seNumerKarty"));
        }
    }

    void plik_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<QByteArray>("przycisk");
        QTest::addColumn<bool>("plikIstnieje");
        QTest::addColumn<QList<Prompts::Answer>>("odpowiedzi");
        QTest::addColumn<QString>("podpis");
        QTest::addColumn<QString>("tekst");
        const QList<Prompts::Answer> nie{Prompts::Answer::No};
        const QList<Prompts::Answer> tak{Prompts::Answer::Yes};
        QTest::newRow("zapis klienta") << 0 << QByteArray("BitBtn1") << false << tak << "Informacja"
                                       << "Zapis danych karty klienta: OK";
        QTest::newRow("zapis klienta, nadpisanie odrzucone")
            << 0 << QByteArray("BitBtn1") << true << nie << "Błąd"
            << "Nie zapisano danych karty klienta do pliku";
        QTest::newRow("zapis serwisowego")
            << 1 << QByteArray("BitBtn1") << true << tak << "Informacja"
            << "Zapis danych karty serwisowej: OK";
        QTest::newRow("zapis serwisowego, nadpisanie odrzucone")
            << 1 << QByteArray("BitBtn1") << true << nie << "Błąd"
            << "Nie zapisano danych karty serwisowej do pliku";
        QTest::newRow("odczyt klienta, brak pliku")
            << 0 << QByteArray("bOdczytPlik1") << false << tak << "Błąd"
            << "Nie odczytano danych karty klienta z pliku";
        QTest::newRow("odczyt serwisowego, brak pliku")
            << 1 << QByteArray("bOdczytPlik1") << false << tak << "Błąd"
            << "Nie odczytano danych karty serwisowej z pliku";
    }
    void plik()
    {
        QFETCH(int, strona);
        QFETCH(QByteArray, przycisk);
        QFETCH(bool, plikIstnieje);
        QFETCH(QList<Prompts::Answer>, odpowiedzi);
        QFETCH(QString, podpis);
        QFETCH(QString, tekst);
        Stanowisko s(strona, std::nullopt);
        if (plikIstnieje) {
            QFile f(s.plik(strona));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("; istniejący\r\n");
        }
        s.o.czytnik.prompts.yesNoAnswers = odpowiedzi;
        s.nacisnij(przycisk.constData());
        QVERIFY(!s.okna().isEmpty());
        porownajOkno(s.okna().last(), podpis, tekst,
                     podpis == "Błąd" ? Icon::Error : Icon::Information);
        QVERIFY(s.o.czytnik.reader.log.empty()); // files only: the reader is not touched
    }

    void kursorPodczasOkien()
    {
        // What the operator sees over a box: the arrow, although the operation beneath
        // holds the hourglass until it ends.
        struct Kursory : RecordingPrompts
        {
            Answer message(const QString& c, const QString& t, Icon i, Buttons b,
                           const QString& informacja) override
            {
                const QCursor* k = QApplication::overrideCursor();
                ksztalty << (k ? int(k->shape()) : -1);
                return RecordingPrompts::message(c, t, i, b, informacja);
            }
            QList<int> ksztalty;
        } kursory;
        ZwyklyKursor prompts(kursory);
        QTemporaryDir katalog;
        OknoTestowe o({1}, 1, std::nullopt, &prompts);
        QVERIFY(o.pokaz());
        NazwaPlikuKlienta = katalog.filePath("klient.txt");
        QTest::mouseClick(o.el<QPushButton>("bOdczytKarta1"), Qt::LeftButton);
        QTest::mouseClick(o.el<QPushButton>("BitBtn1"), Qt::LeftButton);
        QCOMPARE(kursory.texts(),
                 (QStringList{"BRAK KARTY W CZYTNIKU", "Zapis danych karty klienta: OK"}));
        QCOMPARE(kursory.ksztalty, (QList<int>{Qt::ArrowCursor, Qt::ArrowCursor}));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Without an operation running, a box leaves the cursor alone.
        prompts.message("x", "y", Icon::None);
        QCOMPARE(kursory.ksztalty.last(), -1);
    }

    void plikTamIZPowrotem_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<QString>("zapis");
        QTest::addColumn<QString>("odczyt");
        QTest::newRow("klienta") << 0 << "Zapis danych karty klienta: OK"
                                 << "Odczyt danych karty klienta: OK";
        QTest::newRow("serwisowa") << 1 << "Zapis danych karty serwisowej: OK"
                                   << "Odczyt danych karty serwisowej: OK";
    }
    void plikTamIZPowrotem()
    {
        QFETCH(int, strona);
        Stanowisko s(strona, std::nullopt);
        s.nacisnij("BitBtn1");
        QTEST(s.okna().last().text, "zapis");
        s.nacisnij("bOdczytPlik1");
        QTEST(s.okna().last().text, "odczyt");
        QCOMPARE(s.okna().last().caption, QStringLiteral("Informacja"));
    }
};

QTEST_MAIN(TestPrzyciski)
#include "tst_przyciski.moc"
