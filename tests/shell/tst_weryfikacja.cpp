// "Zapis na kartę … i do pliku" checks what reached the card: a reader that spoils what a
// write sends gives, after the read-back, the box naming the fields. The page then shows again
// what the write sent, not the card's wrong values, and the file is not saved; a second write
// sends the page again.
#include "oknotestowe.h"

#include "customer/strona/stronaklienta.h"
#include "platform/widgets/spinfield.h"
#include "service/karta/kartaserwisowa.h"
#include "service/strona/stronaserwisowa.h"
#include "simulator/simulatorcontrol.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <optional>

namespace {

using Box = RecordingPrompts::Box;

const QString kTekst = QStringLiteral("KARTA PO ZAPISIE RÓŻNI SIĘ OD DANYCH STRONY");
// The box's last line when the page has taken back what the write sent.
const QString kUwaga =
    QStringLiteral("Strona zachowała dane wysłane na kartę; plik danych nie został zapisany. "
                   "Ponowny zapis na kartę wyśle dane ze strony.");
// The same after a write that sent the points records too.
const QString kUwagaRekordy =
    QStringLiteral("Strona zachowała dane wysłane na kartę; plik danych nie został zapisany. "
                   "Ponowny zapis na kartę wyśle dane ze strony, rekordy punktów – po zaznaczeniu "
                   "„Nadpisywanie tabeli punktów”.");

struct Stanowisko : StanowiskoTestowe
{
    using StanowiskoTestowe::StanowiskoTestowe;
    // Every `ktore`-th call of `komenda` (0: every call) spoils the first byte it writes.
    void psuj(int komenda, int ktore)
    {
        o.czytnik.reader.injectFault({Fault::Kind::Corrupt, komenda, ktore, 0});
    }
    // Lines of the simulator's command language ("fault 6 1 corrupt", "clear-faults").
    void polecenia(const QStringList& linie)
    {
        SimulatorControl sterowanie(o.czytnik.reader);
        for (const QString& linia : linie)
            QVERIFY2(sterowanie.execute(linia).startsWith(QLatin1String("OK")), qPrintable(linia));
    }
    // Replaces the text of the field `nazwa` from the keyboard; an empty text deletes it.
    template <class T> void wpisz(const char* nazwa, const QString& tekst)
    {
        auto* pole = o.el<T>(nazwa);
        pole->setFocus();
        pole->selectAll();
        if (tekst.isEmpty())
            QTest::keyClick(pole, Qt::Key_Delete);
        else
            QTest::keyClicks(pole, tekst);
    }
    void zaznaczNadpisywanie()
    {
        auto* pole = o.el<QCheckBox>("cbNadpisywanie");
        pole->setFocus();
        QTest::keyClick(pole, Qt::Key_Space);
        QVERIFY(pole->isChecked());
    }
    // The data file's bytes; none when there is no file.
    [[nodiscard]] std::optional<QByteArray> bajtyPliku(int strona) const
    {
        QFile f(plik(strona));
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    }
    [[nodiscard]] StronaKlienta* klient() const { return o.okno->findChild<StronaKlienta*>(); }
    [[nodiscard]] StronaSerwisowa* serwis() const { return o.okno->findChild<StronaSerwisowa*>(); }
};

void porownajOknoRoznic(const Box& b, const QStringList& linie)
{
    QCOMPARE(b.caption, QStringLiteral("BŁĄD"));
    QCOMPARE(b.text, kTekst);
    QCOMPARE(b.icon, Prompts::Icon::Error);
    QCOMPARE(b.buttons, Prompts::Buttons::Ok);
    QCOMPARE(b.informative.split(QLatin1Char('\n')), linie);
}

// The one box after a spoilt write: its first line begins with `poczatek`, its last is `uwaga`.
void porownajJedynyBox(const Stanowisko& s, const QString& poczatek, const QString& uwaga)
{
    QCOMPARE(s.okna().size(), 1);
    const Box& b = s.okna().first();
    QCOMPARE(b.caption, QStringLiteral("BŁĄD"));
    QCOMPARE(b.text, kTekst);
    QCOMPARE(b.icon, Prompts::Icon::Error);
    const QStringList linie = b.informative.split(QLatin1Char('\n'));
    QVERIFY2(linie.first().startsWith(poczatek), qPrintable(linie.first()));
    QCOMPARE(linie.last(), uwaga);
}

// After a spoilt write: the file as it was before (none when there was none). Then, the fault
// cleared, a second write sends the page: no difference, the page as it was, the file saved
// with what "Zapis do pliku" saves of that page.
void drugiZapis(Stanowisko& s, int strona, const std::optional<QByteArray>& plikPrzed,
                const QString& tekstOk)
{
    QCOMPARE(s.bajtyPliku(strona), plikPrzed);
    s.polecenia({QStringLiteral("clear-faults")});
    s.nacisnij("bZapisKartaPlik1");
    QStringList teksty{tekstOk};
    if (plikPrzed)
        teksty.prepend(QStringLiteral(" Czy nadpisać istniejący plik?"));
    QCOMPARE(s.teksty(), teksty);
    const std::optional<QByteArray> zapisany = s.bajtyPliku(strona);
    QVERIFY(zapisany.has_value());
    s.nacisnij("BitBtn1");
    QCOMPARE(s.bajtyPliku(strona), zapisany);
}

} // namespace

class TestWeryfikacja : public QObject
{
    Q_OBJECT

private slots:
    // Each field of the customer card spoilt on its way: the page keeps what the write sent
    // (with what the write itself changed: a number that is no number becomes "0", the
    // overwrite switch goes off), nothing is saved, and a second write puts it right.
    void klientZachowujeStrone_data()
    {
        QTest::addColumn<QStringList>("usterki");
        QTest::addColumn<QString>("numer"); // typed over the card's number
        QTest::addColumn<QString>("numerPoZapisie");
        QTest::addColumn<bool>("nadpisywanie");
        QTest::addColumn<bool>("plikJest");
        QTest::addColumn<QString>("linia"); // how the box's first line begins
        QTest::addColumn<int>("linii");     // in the box: the differences, the last line

        const QString z = QStringLiteral("123456789012");
        QTest::newRow("numer karty")
            << QStringList{"fault 6 1 corrupt"} << "1234"
            << "1234" << false << false << "Numer karty: zapisano 1234, na karcie 1235" << 2;
        QTest::newRow("data ważności") << QStringList{"fault 7 1 corrupt"} << z << z << false
                                       << false << "Data ważności: zapisano " << 2;
        QTest::newRow("nazwa") << QStringList{"fault 8 1 corrupt"} << z << z << false << false
                               << "Nazwa klienta: zapisano „JAN KOWALSKI ŁÓDŹ”, na karcie „KAN"
                               << 2;
        QTest::newRow("NIP") << QStringList{"fault 21 1 corrupt"} << z << z << false << false
                             << "NIP: zapisano „123-456-78-90”, na karcie „023-456-78-90”" << 2;
        QTest::newRow("rekord punktów") << QStringList{"fault 9 4 corrupt"} << z << z << true
                                        << false << "Rekord 3: zapisano 7, na karcie 6" << 2;
        QTest::newRow("numer bez liczby") << QStringList{"fault 8 1 corrupt"} << ""
                                          << "0" << false << false << "Nazwa klienta: " << 2;
        QTest::newRow("plik już jest") << QStringList{"fault 6 1 corrupt"} << "1234"
                                       << "1234" << false << true << "Numer karty: " << 2;
        QTest::newRow("wszystko") << QStringList{"fault 6 1 corrupt", "fault 7 1 corrupt",
                                                 "fault 8 1 corrupt", "fault 21 1 corrupt",
                                                 "fault 9 0 corrupt"}
                                  << "1234"
                                  << "1234" << true << true
                                  << "Numer karty: " << 12; // ten, "… i 2 innych"
    }
    void klientZachowujeStrone()
    {
        QFETCH(QStringList, usterki);
        QFETCH(QString, numer);
        QFETCH(QString, numerPoZapisie);
        QFETCH(bool, nadpisywanie);
        QFETCH(bool, plikJest);
        QFETCH(QString, linia);
        QFETCH(int, linii);

        Stanowisko s(0, VirtualReader::sampleCustomerCard());
        s.nacisnij("bOdczytKarta1");
        if (plikJest)
            s.nacisnij("BitBtn1");
        const std::optional<QByteArray> plikPrzed = s.bajtyPliku(0);
        QCOMPARE(plikPrzed.has_value(), plikJest);
        s.wpisz<QLineEdit>("seNumerKarty", numer);
        if (nadpisywanie)
            s.zaznaczNadpisywanie();
        ZawartoscStronyKlienta oczekiwana = s.klient()->zawartosc();
        oczekiwana.seNumerKarty = numerPoZapisie;
        oczekiwana.cbNadpisywanie = false;

        s.polecenia(usterki);
        s.nacisnij("bZapisKartaPlik1");
        porownajJedynyBox(s, linia, nadpisywanie ? kUwagaRekordy : kUwaga);
        QCOMPARE(s.okna().first().informative.split(QLatin1Char('\n')).size(), linii);
        QVERIFY(s.klient()->zawartosc() == oczekiwana);

        // As the box says, the points records go again only with the switch on again.
        if (nadpisywanie)
            s.zaznaczNadpisywanie();
        drugiZapis(s, 0, plikPrzed, QStringLiteral("Zapis danych karty klienta: OK"));
        QVERIFY(s.klient()->zawartosc() == oczekiwana);
    }

    // The points records count only when the write sent them.
    void rekordPunktow_data()
    {
        QTest::addColumn<bool>("nadpisywanie");
        QTest::addColumn<QStringList>("linie");
        QTest::newRow("wysłane") << true
                                 << QStringList{"Rekord 3: zapisano 7, na karcie 6", kUwagaRekordy};
        QTest::newRow("niewysłane") << false << QStringList{};
    }
    void rekordPunktow()
    {
        QFETCH(bool, nadpisywanie);
        QFETCH(QStringList, linie);
        Stanowisko s(0, VirtualReader::sampleCustomerCard());
        s.nacisnij("bOdczytKarta1"); // the sample card's records: record 4 holds 7
        if (nadpisywanie)
            s.zaznaczNadpisywanie();
        s.psuj(9, 4);
        s.nacisnij("bZapisKartaPlik1");
        if (linie.isEmpty()) {
            QCOMPARE(s.okna().size(), 1);
            QCOMPARE(s.okna().at(0).text, QStringLiteral("Zapis danych karty klienta: OK"));
            return;
        }
        QCOMPARE(s.okna().size(), 1);
        porownajOknoRoznic(s.okna().at(0), linie);
        QCOMPARE(s.klient()->zawartosc().lvRekordyPunktowe[3], QStringLiteral("7"));
    }

    // A read-back that did not get every field compares nothing: its own boxes, then the save
    // of what the page shows.
    void odczytZwrotnyNiepelny()
    {
        Stanowisko s(0, VirtualReader::sampleCustomerCard());
        s.psuj(6, 1);
        s.o.czytnik.reader.injectFault({Fault::Kind::Code, 20, 1, 24});
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.o.czytnik.prompts.texts(), (QStringList{"NAK NA SEKWENCJĘ STERUJĄCĄ",
                                                           "Odczyt danych z karty został przerwany",
                                                           "Zapis danych karty klienta: OK"}));
    }

    // A service read-back that broke off among the gifts has compared the configuration it
    // got: the box without the last line, then the save, as after any broken read-back.
    void odczytZwrotnyNiepelnySerwisowy()
    {
        Stanowisko s(1, VirtualReader::sampleServiceCard());
        s.nacisnij("bOdczytKarta1");
        s.polecenia({"fault 18 1 corrupt", "fault 10 5 code 24"});
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.teksty(), (QStringList{"NAK NA SEKWENCJĘ STERUJĄCĄ",
                                          "Odczyt danych z karty został przerwany", kTekst,
                                          "Zapis danych karty serwisowej: OK"}));
        porownajOknoRoznic(s.okna().at(2),
                           {"Konfiguracja (udzielanie rabatu): zapisano tak, na karcie nie"});
    }

    // Each kind of field of the service card spoilt on its way: the page's image as the write
    // left it (row 1's end fixed) comes back whole, the table's rule not run on it; nothing is
    // saved, and a second write puts it right.
    void serwisZachowujeStrone_data()
    {
        QTest::addColumn<QStringList>("usterki");
        QTest::addColumn<QString>("koniecWiersza1"); // typed into sp0; empty: left as read
        QTest::addColumn<bool>("plikJest");
        QTest::addColumn<QString>("linia");

        QTest::newRow("prezent 150") << QStringList{"fault 15 150 corrupt"} << "" << false
                                     << "Prezent 150: zapisano 16777215, na karcie 16777214";
        QTest::newRow("próg 1") << QStringList{"fault 16 1 corrupt"} << "" << false
                                << "Próg 1: zapisano 100, na karcie 101";
        QTest::newRow("przelicznik") << QStringList{"fault 17 1 corrupt"} << "" << false
                                     << "Przelicznik: zapisano 10, na karcie 11";
        QTest::newRow("konfiguracja")
            << QStringList{"fault 18 1 corrupt"} << "" << false
            << "Konfiguracja (udzielanie rabatu): zapisano tak, na karcie nie";
        QTest::newRow("wiersz 1 poprawiony")
            << QStringList{"fault 17 1 corrupt"} << "0" << false << "Przelicznik: ";
        QTest::newRow("plik już jest")
            << QStringList{"fault 15 150 corrupt"} << "" << true << "Prezent 150: ";
        QTest::newRow("wszystko") << QStringList{"fault 16 2 corrupt", "fault 15 10 corrupt",
                                                 "fault 17 1 corrupt", "fault 18 1 corrupt"}
                                  << "" << true << "Próg 2: zapisano 500, na karcie 501";
    }
    void serwisZachowujeStrone()
    {
        QFETCH(QStringList, usterki);
        QFETCH(QString, koniecWiersza1);
        QFETCH(bool, plikJest);
        QFETCH(QString, linia);

        Stanowisko s(1, VirtualReader::sampleServiceCard());
        s.nacisnij("bOdczytKarta1");
        if (plikJest)
            s.nacisnij("BitBtn1");
        const std::optional<QByteArray> plikPrzed = s.bajtyPliku(1);
        QCOMPARE(plikPrzed.has_value(), plikJest);
        if (!koniecWiersza1.isEmpty())
            s.wpisz<SpinField>("sp0", koniecWiersza1);
        ZawartoscStronySerwisowej oczekiwana = s.serwis()->zawartosc();
        QCOMPARE(poprawKoniecWiersza1(oczekiwana.tabela), !koniecWiersza1.isEmpty());

        s.polecenia(usterki);
        s.nacisnij("bZapisKartaPlik1");
        porownajJedynyBox(s, linia, kUwaga);
        QVERIFY(s.serwis()->zawartosc() == oczekiwana);

        drugiZapis(s, 1, plikPrzed, QStringLiteral("Zapis danych karty serwisowej: OK"));
        QVERIFY(s.serwis()->zawartosc() == oczekiwana);
    }

    // Every gift spoilt: ten lines, the count of the rest, then the last line.
    void wieleRoznic()
    {
        Stanowisko s(1, VirtualReader::sampleServiceCard());
        s.psuj(15, 0);
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.okna().size(), 1);
        const QStringList linie = s.okna().at(0).informative.split(QLatin1Char('\n'));
        QCOMPARE(linie.size(), 12);
        QCOMPARE(linie.first(), QStringLiteral("Prezent 1: zapisano 0, na karcie 1"));
        QCOMPARE(linie.at(9), QStringLiteral("Prezent 10: zapisano 0, na karcie 1"));
        QCOMPARE(linie.at(10), QStringLiteral("… i 290 innych"));
        QCOMPARE(linie.last(), kUwaga);
    }

    // The configuration the write sends back with the card's own bits kept.
    void konfiguracja()
    {
        Stanowisko s(1, VirtualReader::sampleServiceCard());
        s.nacisnij("bOdczytKarta1"); // discount on, active record 2
        s.psuj(18, 1);
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.okna().size(), 1);
        porownajOknoRoznic(
            s.okna().at(0),
            {"Konfiguracja (udzielanie rabatu): zapisano tak, na karcie nie", kUwaga});
        // The card's own bits of the byte came through as they were.
        QCOMPARE(int(s.o.czytnik.reader.card().service.configuration[0]), 0xA0);
        QVERIFY(s.o.el<QCheckBox>("cb6")->isChecked());
    }
};

QTEST_MAIN(TestWeryfikacja)
#include "tst_weryfikacja.moc"
