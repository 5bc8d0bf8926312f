// The customer page's card and file routines: what reaches the page's controls, the boxes
// that tell the operator how a routine ended, and the results the bottom buttons rely on.
// Command order, byte layouts and the card's memory: tests/customer/karta.
#include "czytniktestowy.h"
#include "przypadkiklienta.h"
#include "stronatestowa.h"

#include "customer/karta/plikklienta.h"
#include "customer/strona/stronaklienta.h"
#include "reader/karta.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

using namespace przypadki;

namespace {

// Drives the customer page from the outside: a test sets up a simulated reader with recording
// prompts, builds the page over them, fills the controls, calls a card or file routine and then
// compares the return value, the recorded boxes and a snapshot of the page. The card routines go
// through the reader, while the file routines use the path in the global NazwaPlikuKlienta, which
// init points into a temporary directory and cleanup clears. Many data rows come from shared
// functions, so their column names must match the QFETCH and QTEST names used here.
void porownajOkno(const RecordingPrompts::Box& b, const QString& podpis, const QString& tekst,
                  Prompts::Icon ikona)
{
    // A failed QCOMPARE returns from this helper only; the calling test is marked failed but runs
    // on, so callers check that a box exists before they pass boxes.front() here.
    QCOMPARE(b.caption, podpis);
    QCOMPARE(b.text, tekst);
    QCOMPARE(b.icon, ikona);
    QCOMPARE(b.buttons, Prompts::Buttons::Ok);
}

// The page with the window's progress bar answering its signal, as the main window does.
struct StronaZPaskiem
{
    explicit StronaZPaskiem(CzytnikTestowy& czytnik)
        : strona(czytnik.link, czytnik.prompts), k(strona)
    {
        // The bar is hidden inside the emitting call, on the same thread, so a test can look at it
        // as soon as the routine returns, without running the event loop.
        QObject::connect(&strona, &StronaKlienta::ukryjPasekPostepu, &pb, &QWidget::hide);
        // A widget that was never shown already counts as hidden. Without this call isHidden()
        // would be true from the start and the checks after a write would prove nothing.
        pb.show();
    }
    StronaKlienta strona;
    KontrolkiKlienta k;
    QProgressBar pb;
};

} // namespace

class TestStronaKlienta : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void zawartoscTamIZPowrotem();
    void pustaNaStart();

    void odczytWypelniaStrone();
    void odczytPrzerwany_data() { wierszeOdczytuPrzerwanego(); }
    void odczytPrzerwany();
    void odczytZlejDaty_data() { wierszeZlejDaty(); }
    void odczytZlejDaty();
    void odczytOdmowaKarty();
    void odmowaBezKomunikatu();

    void zapisNumerNaStronie_data() { wierszeBajtowZapisu(); }
    void zapisNumerNaStronie();
    void zapisKonczySie_data() { wierszeNadpisywania(); }
    void zapisKonczySie();
    void zapisPrzerwany_data() { wierszeZapisuPrzerwanego(); }
    void zapisPrzerwany();
    void zapisOdmowaKarty();
    void zapisDatyPozaKarta();

    void zapisNowegoPliku();
    void zapisDwaRazyJakRaz();
    void odmowaNadpisania();
    void brakNazwyPliku();
    void zapisNieudany_data() { wierszeNieudanegoZapisu(); }
    void zapisNieudany();
    void odczytPliku_data() { wierszeOdczytuPliku(); }
    void odczytPliku();
    void odczytPlikuNieudany_data() { wierszeNieudanegoOdczytuPliku(); }
    void odczytPlikuNieudany();
    void czasDatyNiesionyPrzezStrone_data();
    void czasDatyNiesionyPrzezStrone();

private:
    // One directory serves the whole run and is deleted with the test object, so a file left by
    // one test would be seen by the next if init did not remove it.
    QTemporaryDir m_katalog;
    QString m_plik;
};

void TestStronaKlienta::init()
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QVERIFY(m_katalog.isValid());
    m_plik = m_katalog.filePath(QStringLiteral("klient.txt"));
    QFile::remove(m_plik);
    NazwaPlikuKlienta = m_plik;
}

void TestStronaKlienta::cleanup()
{
    // The directory goes first: zapisNieudany may have taken its write bit, and the next init
    // needs that bit to remove the file.
    QFile::setPermissions(m_katalog.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(m_plik, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    NazwaPlikuKlienta.clear();
}

void TestStronaKlienta::zawartoscTamIZPowrotem()
{
    // Controls -> content -> controls changes nothing, and content shown comes back whole.
    CzytnikTestowy czytnik;
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    KontrolkiKlienta k(strona);
    // Letters in the number, 40 characters of name and a short NIP have to come through as typed;
    // taking the content and showing it again must not convert or cut anything.
    k.numer->setText(QStringLiteral("12a"));
    k.nazwa->setText(QString(40, u'Ż'));
    k.nip->setText(QStringLiteral("1-2"));
    k.data->setDate(QDate(2031, 2, 3));
    k.ustawPunkty(5, QStringLiteral("4294967295"));
    k.nadpisywanie->setChecked(true);
    const ObrazStrony przed = ObrazStrony::z(k);
    strona.pokaz(strona.zawartosc());
    QCOMPARE(ObrazStrony::z(k), przed);

    ZawartoscStronyKlienta z;
    z.seNumerKarty = QStringLiteral("1099511627775");
    z.dtData = QDateTime(QDate(2000, 2, 29), QTime(0, 0));
    z.eNazwaUz = QStringLiteral("ŁÓDŹ");
    z.eNIP = QStringLiteral("123-456-78-90");
    for (int i = 0; i < 8; ++i)
        z.lvRekordyPunktowe[i] = kWierszePunktow[i];
    strona.pokaz(z);
    QCOMPARE(strona.zawartosc(), z);
    QCOMPARE(k.punkty(0), QStringLiteral("999999999"));
    // The switch was turned on above and z never sets it, so showing z has to turn it off.
    QVERIFY(!k.nadpisywanie->isChecked());
}

void TestStronaKlienta::pustaNaStart()
{
    // The page starts as the card routines' empty page.
    CzytnikTestowy czytnik;
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    QCOMPARE(strona.zawartosc(), pustaStronaKlienta(QDate::currentDate()));
    strona.przygotujDate(kDzienZakresu);
    QCOMPARE(strona.zawartosc(), pustaStronaKlienta(kDzienZakresu));
}

void TestStronaKlienta::odczytWypelniaStrone()
{
    CzytnikTestowy czytnik(kartaWzorcowa());
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    KontrolkiKlienta k(strona);
    k.nadpisywanie->setChecked(true);
    k.ustawPunkty(3, QStringLiteral("555"));

    QCOMPARE(strona.OdczytKartyKlienta(), StronaKlienta::Odczyt::Gotowy);
    QVERIFY(czytnik.prompts.boxes.isEmpty());
    QCOMPARE(k.numer->text(), QStringLiteral("1234"));
    QCOMPARE(k.data->date(), QDate(2026, 12, 31));
    QCOMPARE(k.nazwa->text(), QStringLiteral("ŁóDZ"));
    QCOMPARE(k.nip->text(), QStringLiteral("123-456-78-90"));
    const QStringList punkty{"10", "20", "30", "40", "50", "60", "70", "4294967295"};
    QCOMPARE(ObrazStrony::z(k).punkty, punkty);
    QVERIFY(!k.nadpisywanie->isChecked());
}

void TestStronaKlienta::odczytPrzerwany()
{
    QFETCH(int, komenda);
    QFETCH(int, ktore);
    QFETCH(int, kod);
    CzytnikTestowy czytnik(kartaWzorcowa());
    czytnik.reader.injectFault({Fault::Kind::Code, komenda, ktore, std::uint8_t(kod)});
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    KontrolkiKlienta k(strona);
    k.numer->setText(QStringLiteral("77"));
    k.nazwa->setText(QStringLiteral("STARY"));
    k.nip->setText(QStringLiteral("1-2"));
    k.ustawPunkty(0, QStringLiteral("5"));
    k.nadpisywanie->setChecked(true);
    const ObrazStrony przed = ObrazStrony::z(k);
    czytnik.prompts.callLog = &czytnik.link.calls;

    QCOMPARE(strona.OdczytKartyKlienta(), StronaKlienta::Odczyt::Przerwany);
    QCOMPARE(czytnik.prompts.boxes.size(), 1);
    porownajOkno(czytnik.prompts.boxes.front(), kTytul, OpisBledu(kod), Prompts::Icon::None);
    QCOMPARE(czytnik.prompts.boxes.front().informative,
             QStringLiteral("COM1 = czytnik demonstracyjny"));
    QCOMPARE(ObrazStrony::z(k), przed);
    // The failing command, its box, then the port closed.
    const std::vector<std::string>& wywolania = czytnik.link.calls;
    QCOMPARE(std::vector<std::string>(wywolania.end() - 3, wywolania.end()),
             (std::vector<std::string>{"seq " + std::to_string(komenda), "box", "close"}));
}

void TestStronaKlienta::odczytZlejDaty()
{
    QFETCH(QByteArray, cyfry);
    QFETCH(QString, komunikat);
    VirtualCard karta = kartaWzorcowa();
    wpisz(karta.customer.expiry, cyfry);
    CzytnikTestowy czytnik(karta);
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    // Ties the allowed range to a fixed day; with the real date the upper limit would move and the
    // rows could change their outcome.
    strona.przygotujDate(kDzienZakresu);
    KontrolkiKlienta k(strona);
    k.nadpisywanie->setChecked(true);
    k.ustawPunkty(3, QStringLiteral("555"));
    // The expectation starts as a snapshot of the page before the read; below, only the three
    // fields that should arrive are replaced, so the rest is checked as unchanged.
    ObrazStrony oczekiwany = ObrazStrony::z(k);

    // The read stops at the date: the box naming it, nothing more for the shell to add; the
    // number, the name and the NIP reach the page, the date, the points and the overwrite
    // switch keep what they showed.
    QCOMPARE(strona.OdczytKartyKlienta(), StronaKlienta::Odczyt::Zatrzymany);
    QCOMPARE(czytnik.prompts.boxes.size(), 1);
    const RecordingPrompts::Box& box = czytnik.prompts.boxes.front();
    QCOMPARE(box.caption, QStringLiteral("Błąd"));
    QCOMPARE(box.icon, Prompts::Icon::None);
    QVERIFY2(box.text.contains(komunikat), qPrintable(box.text));
    oczekiwany.numer = QStringLiteral("1234");
    oczekiwany.nazwa = QStringLiteral("ŁóDZ");
    oczekiwany.nip = QStringLiteral("123-456-78-90");
    QCOMPARE(ObrazStrony::z(k), oczekiwany);
}

void TestStronaKlienta::odczytOdmowaKarty()
{
    CzytnikTestowy czytnik(VirtualReader::sampleServiceCard());
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    KontrolkiKlienta k(strona);
    const ObrazStrony przed = ObrazStrony::z(k);

    // A refused card counts as Gotowy, not as Przerwany, although nothing was read. A caller
    // cannot tell from the result alone that the page was filled.
    QCOMPARE(strona.OdczytKartyKlienta(), StronaKlienta::Odczyt::Gotowy);
    QCOMPARE(czytnik.prompts.boxes.size(), 1);
    porownajOkno(czytnik.prompts.boxes.front(), QStringLiteral("BŁĄD"),
                 QStringLiteral("NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT SERWIS)"),
                 Prompts::Icon::Error);
    QCOMPARE(ObrazStrony::z(k), przed);
}

void TestStronaKlienta::odmowaBezKomunikatu()
{
    // The check refuses the card without a text: no box; a read is not interrupted, a write is.
    CzytnikTestowy czytnik(kartaWzorcowa());
    czytnik.reader.statusOverride = StatusCzytnika(0x81);
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    QCOMPARE(strona.OdczytKartyKlienta(), StronaKlienta::Odczyt::Gotowy);
    QCOMPARE(strona.ZapisKartyKlienta(), true);
    QVERIFY(czytnik.prompts.boxes.isEmpty());
}

void TestStronaKlienta::zapisNumerNaStronie()
{
    QFETCH(QString, numer);
    QFETCH(QDate, data);
    QFETCH(QString, nazwa);
    QFETCH(QString, nip);
    CzytnikTestowy czytnik(kartaWzorcowa());
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    KontrolkiKlienta k(strona);
    k.numer->setText(numer);
    k.data->setDate(data);
    k.nazwa->setText(nazwa);
    k.nip->setText(nip);
    ObrazStrony oczekiwany = ObrazStrony::z(k);

    QCOMPARE(strona.ZapisKartyKlienta(), false);
    QCOMPARE(czytnik.prompts.texts(), QStringList());
    // The write may replace the number's text, so the row names the text expected afterwards. It
    // is checked here first and then copied into the expectation, which leaves the last comparison
    // to judge the other controls.
    QTEST(k.numer->text(), "numerPo");
    // Nothing else of the page changes.
    oczekiwany.numer = k.numer->text();
    QCOMPARE(ObrazStrony::z(k), oczekiwany);
}

void TestStronaKlienta::zapisKonczySie()
{
    QFETCH(bool, nadpisywanie);
    CzytnikTestowy czytnik(kartaWzorcowa());
    StronaZPaskiem s(czytnik);
    for (int i = 0; i < 8; ++i)
        s.k.ustawPunkty(i, kWierszePunktow[i]);
    s.k.nadpisywanie->setChecked(nadpisywanie);

    QCOMPARE(s.strona.ZapisKartyKlienta(), false);
    QCOMPARE(czytnik.prompts.texts(), QStringList());
    QVERIFY(!s.k.nadpisywanie->isChecked());
    QVERIFY(s.pb.isHidden());
    QCOMPARE(ObrazStrony::z(s.k).punkty, kWierszePunktow);
}

void TestStronaKlienta::zapisPrzerwany()
{
    QFETCH(int, komenda);
    QFETCH(int, ktore);
    QFETCH(int, kod);
    QFETCH(bool, nadpisywaniePo);
    CzytnikTestowy czytnik(kartaWzorcowa());
    czytnik.reader.injectFault({Fault::Kind::Code, komenda, ktore, std::uint8_t(kod)});
    StronaZPaskiem s(czytnik);
    s.k.numer->setText(QStringLiteral("42"));
    s.k.data->setDate(QDate(2030, 3, 4));
    s.k.nazwa->setText(QStringLiteral("NOWY"));
    s.k.nip->setText(QStringLiteral("999"));
    for (int i = 0; i < 8; ++i)
        s.k.ustawPunkty(i, QString::number(1000 + i));
    s.k.nadpisywanie->setChecked(true);

    QCOMPARE(s.strona.ZapisKartyKlienta(), true);
    QCOMPARE(czytnik.prompts.boxes.size(), 1);
    porownajOkno(czytnik.prompts.boxes.front(), kTytul, OpisBledu(kod), Prompts::Icon::None);
    QCOMPARE(czytnik.prompts.boxes.front().informative,
             QStringLiteral("COM1 = czytnik demonstracyjny"));
    // How far the write got decides whether the switch survives, so the row holds the expected
    // state instead of one fixed answer.
    QCOMPARE(s.k.nadpisywanie->isChecked(), nadpisywaniePo);
    // The bar is still visible, so an interrupted write has not emitted ukryjPasekPostepu; a
    // finished one has.
    QVERIFY(!s.pb.isHidden());
}

void TestStronaKlienta::zapisOdmowaKarty()
{
    CzytnikTestowy czytnik;
    StronaZPaskiem s(czytnik);
    s.k.nadpisywanie->setChecked(true);

    // A refusal counts as an interrupted write, unlike in a read, where it gives Gotowy.
    QCOMPARE(s.strona.ZapisKartyKlienta(), true);
    QCOMPARE(czytnik.prompts.texts(), QStringList{"BRAK KARTY W CZYTNIKU"});
    QCOMPARE(czytnik.prompts.boxes.front().caption, QStringLiteral("BŁĄD"));
    QCOMPARE(czytnik.prompts.boxes.front().icon, Prompts::Icon::Error);
    QVERIFY(s.k.nadpisywanie->isChecked());
    QVERIFY(!s.pb.isHidden());
}

void TestStronaKlienta::zapisDatyPozaKarta()
{
    // A data file whose date is no date gives the zero date; writing that page is refused
    // before the reader is reached, in a "BŁĄD" box that names the date.
    zapisz(m_plik, "[numery]\r\nnumer_karty=77\r\ndata_wazn=x\r\n[uzytkownik]\r\nnazwa=A\r\n");
    CzytnikTestowy czytnik(kartaWzorcowa());
    StronaZPaskiem s(czytnik);
    s.strona.przygotujDate(kDzienZakresu);
    // A date that cannot be parsed does not fail the file read: the result is still 1 and the page
    // takes the zero date, 1899-12-30, although it lies before the range's first day.
    QCOMPARE(s.strona.OdczytPlikuKlienta(), 1);
    QCOMPARE(s.k.data->date(), QDate(1899, 12, 30));
    s.k.nadpisywanie->setChecked(true);
    const ObrazStrony przed = ObrazStrony::z(s.k);

    QCOMPARE(s.strona.ZapisKartyKlienta(), true);
    QCOMPARE(czytnik.prompts.boxes.size(), 1);
    // The upper limit in the message is the prepared day plus 18250 days, which is 50 times 365,
    // so it falls a little short of 50 calendar years.
    porownajOkno(czytnik.prompts.boxes.front(), QStringLiteral("BŁĄD"),
                 QStringLiteral("DATA WAŻNOŚCI 1899-12-30 WYKRACZA POZA DOPUSZCZALNY ZAKRES "
                                "(OD 2000-01-01 DO %1)")
                     .arg(kDzienZakresu.addDays(18250).toString(Qt::ISODate)),
                 Prompts::Icon::Error);
    // Not even the status command was sent, so a bad date cannot leave the card half written.
    QVERIFY(czytnik.reader.log.empty());
    QCOMPARE(ObrazStrony::z(s.k), przed);
    QVERIFY(!s.pb.isHidden());
}

void TestStronaKlienta::zapisNowegoPliku()
{
    CzytnikTestowy czytnik;
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    KontrolkiKlienta k(strona);
    k.numer->setText(QStringLiteral("1234"));
    k.data->setDate(QDate(2026, 5, 14));
    k.nazwa->setText(QStringLiteral("ŁUKASZ"));
    k.nip->setText(QStringLiteral("123-456-78-90"));

    // Result codes of the file routines: 0 for a saved file, 1 for a file read, -1 when nothing
    // was saved or read.
    QCOMPARE(strona.ZapisPlikuKlienta(), 0);
    QVERIFY(czytnik.prompts.boxes.isEmpty()); // a new file needs no question
    QCOMPARE(zawartosc(m_plik), kPlikWzorcowy);

    // A second page does the reading, so the values it shows can only come from the file and not
    // from the controls filled above.
    StronaKlienta druga(czytnik.link, czytnik.prompts);
    KontrolkiKlienta k2(druga);
    QCOMPARE(druga.OdczytPlikuKlienta(), 1);
    QCOMPARE(k2.numer->text(), QStringLiteral("1234"));
    QCOMPARE(k2.data->date(), QDate(2026, 5, 14));
    QCOMPARE(k2.nazwa->text(), QStringLiteral("ŁUKASZ"));
    QCOMPARE(k2.nip->text(), QStringLiteral("123-456-78-90"));
}

void TestStronaKlienta::zapisDwaRazyJakRaz()
{
    CzytnikTestowy czytnik;
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    KontrolkiKlienta k(strona);
    k.numer->setText(QStringLiteral("98765"));
    k.nazwa->setText(QStringLiteral("ANNA"));
    QCOMPARE(strona.ZapisPlikuKlienta(), 0);
    const QByteArray raz = zawartosc(m_plik);

    // Queues the reply for the question that the second save asks, because the file now exists.
    czytnik.prompts.yesNoAnswers = {Prompts::Answer::Yes};
    QCOMPARE(strona.ZapisPlikuKlienta(), 0);
    QCOMPARE(czytnik.prompts.boxes.size(), 1);
    const RecordingPrompts::Box& pytanie = czytnik.prompts.boxes.front();
    QCOMPARE(pytanie.caption, QStringLiteral("Uwaga"));
    QCOMPARE(pytanie.text, QStringLiteral(" Czy nadpisać istniejący plik?"));
    QCOMPARE(pytanie.icon, Prompts::Icon::Question);
    QCOMPARE(pytanie.buttons, Prompts::Buttons::YesNo);
    QCOMPARE(zawartosc(m_plik), raz);
}

void TestStronaKlienta::odmowaNadpisania()
{
    zapisz(m_plik, "stary plik\r\n");
    CzytnikTestowy czytnik;
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    czytnik.prompts.yesNoAnswers = {Prompts::Answer::No};
    QCOMPARE(strona.ZapisPlikuKlienta(), -1);
    QCOMPARE(czytnik.prompts.boxes.size(), 1);
    QCOMPARE(zawartosc(m_plik), QByteArray("stary plik\r\n"));
}

void TestStronaKlienta::brakNazwyPliku()
{
    NazwaPlikuKlienta.clear();
    CzytnikTestowy czytnik;
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    QCOMPARE(strona.ZapisPlikuKlienta(), -1);
    QCOMPARE(strona.OdczytPlikuKlienta(), -1);
    QVERIFY(czytnik.prompts.boxes.isEmpty());
}

void TestStronaKlienta::zapisNieudany()
{
    QFETCH(QString, przypadek);
    if (przypadek == "plik") {
        zapisz(m_plik, kPlikWzorcowy);
        // Takes the file's write permission away. This works only for a user bound by permission
        // bits; root could still write.
        QFile::setPermissions(m_plik, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    } else if (przypadek == "katalog") {
        zapisz(m_plik, kPlikWzorcowy);
        // The file itself stays writable, but nothing can be created in its directory any more, so
        // it had to be written first. The save must fail all the same: an existing writable file
        // is not enough for it.
        QFile::setPermissions(m_katalog.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else {
        NazwaPlikuKlienta = m_katalog.filePath(QStringLiteral("nie-ma/klient.txt"));
    }
    CzytnikTestowy czytnik;
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    KontrolkiKlienta k(strona);
    k.numer->setText(QStringLiteral("5555"));

    // Not reported as saved.
    QCOMPARE(strona.ZapisPlikuKlienta(), -1);
}

void TestStronaKlienta::odczytPliku()
{
    QFETCH(QByteArray, plik);
    zapisz(m_plik, plik);
    CzytnikTestowy czytnik;
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    strona.przygotujDate(kDzienZakresu);
    KontrolkiKlienta k(strona);
    k.ustawPunkty(2, QStringLiteral("77"));
    k.nadpisywanie->setChecked(true);

    QCOMPARE(strona.OdczytPlikuKlienta(), 1);
    QTEST(k.numer->text(), "numer");
    QTEST(k.data->date(), "data");
    QTEST(k.nazwa->text(), "nazwa");
    QTEST(k.nip->text(), "nip");
    // The points and the overwrite switch are not the file's.
    QCOMPARE(k.punkty(2), QStringLiteral("77"));
    QVERIFY(k.nadpisywanie->isChecked());
    QVERIFY(czytnik.prompts.boxes.isEmpty());
}

void TestStronaKlienta::odczytPlikuNieudany()
{
    QFETCH(QByteArray, plik);
    // An empty array stands for no file at all: init has removed the old one, so the read meets a
    // missing path and not a file of zero length.
    if (!plik.isEmpty())
        zapisz(m_plik, plik);
    CzytnikTestowy czytnik;
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    KontrolkiKlienta k(strona);
    k.numer->setText(QStringLiteral("1"));
    k.nazwa->setText(QStringLiteral("BEZ ZMIAN"));
    const ObrazStrony przed = ObrazStrony::z(k);

    QCOMPARE(strona.OdczytPlikuKlienta(), -1);
    QCOMPARE(ObrazStrony::z(k), przed);
    QVERIFY(czytnik.prompts.boxes.isEmpty());
}

namespace {

// The process's time zone for one test, put back afterwards.
class StrefaCzasowa
{
public:
    explicit StrefaCzasowa(const QByteArray& strefa) : m_poprzednia(qgetenv("TZ"))
    {
        // qgetenv gives an empty array both for an unset and for an empty variable; the flag keeps
        // the two apart, so the destructor can unset what was unset.
        m_byla = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", strefa);
        // Makes the C library take up the new TZ now; changing the variable alone does not promise
        // that.
        tzset();
    }
    ~StrefaCzasowa()
    {
        if (m_byla)
            qputenv("TZ", m_poprzednia);
        else
            qunsetenv("TZ");
        tzset();
    }
    StrefaCzasowa(const StrefaCzasowa&) = delete;
    StrefaCzasowa& operator=(const StrefaCzasowa&) = delete;

private:
    QByteArray m_poprzednia;
    bool m_byla = false;
};

} // namespace

void TestStronaKlienta::czasDatyNiesionyPrzezStrone_data()
{
    QTest::addColumn<QByteArray>("strefa");
    QTest::newRow("UTC") << QByteArray("UTC");
    // Warsaw is two hours ahead of UTC in May and one hour in December and January. The test moves
    // the same 10:20:30 across these dates, so a conversion through UTC with the wrong offset
    // would shift it by an hour.
    QTest::newRow("czas letni") << QByteArray("Europe/Warsaw");
}

void TestStronaKlienta::czasDatyNiesionyPrzezStrone()
{
    // The expiry date's time of day goes from the file into dtData, which shows the date only,
    // back into the file on a save, and stays through a card read; the card gets the date.
    QFETCH(QByteArray, strefa);
    // Declared before the reader and the page, so it is destroyed after them: the zone stays set
    // for as long as they live.
    const StrefaCzasowa s(strefa);
    zapisz(m_plik, "[numery]\r\nnumer_karty=1\r\ndata_wazn=26-05-14 10:20:30\r\n"
                   "[uzytkownik]\r\nnazwa=A\r\n");
    CzytnikTestowy czytnik(kartaWzorcowa());
    StronaKlienta strona(czytnik.link, czytnik.prompts);
    strona.przygotujDate(kDzienZakresu);
    KontrolkiKlienta k(strona);

    QCOMPARE(strona.OdczytPlikuKlienta(), 1);
    QCOMPARE(k.data->date(), QDate(2026, 5, 14));
    QCOMPARE(strona.zawartosc().dtData, QDateTime(QDate(2026, 5, 14), QTime(10, 20, 30)));
    czytnik.prompts.yesNoAnswers = {Prompts::Answer::Yes};
    QCOMPARE(strona.ZapisPlikuKlienta(), 0);
    QVERIFY2(zawartosc(m_plik).contains("\r\ndata_wazn=26-05-14 10:20:30\r\n"),
             zawartosc(m_plik).constData());

    QCOMPARE(strona.OdczytKartyKlienta(), StronaKlienta::Odczyt::Gotowy);
    QCOMPARE(k.data->date(), QDate(2026, 12, 31));
    // The day comes from the card and the time from the file read earlier: 2026-05-14 10:20:30
    // becomes 2026-12-31 10:20:30, not midnight.
    QCOMPARE(strona.zawartosc().dtData, QDateTime(QDate(2026, 12, 31), QTime(10, 20, 30)));

    k.data->setDate(QDate(2027, 1, 5)); // the operator picks another day: the time stays
    QCOMPARE(strona.ZapisKartyKlienta(), false);
    QCOMPARE(bajtyPola(czytnik.reader.card().customer.expiry), QByteArray("270105"));
    QCOMPARE(strona.ZapisPlikuKlienta(), 0);
    QVERIFY2(zawartosc(m_plik).contains("\r\ndata_wazn=27-01-05 10:20:30\r\n"),
             zawartosc(m_plik).constData());
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included below.
// QTEST_MAIN also creates the application object that the widgets need.
QTEST_MAIN(TestStronaKlienta)
#include "tst_stronaklienta.moc"
