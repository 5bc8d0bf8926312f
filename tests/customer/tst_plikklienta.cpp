// The customer data file: saving the page and loading it back.
#include "czytniktestowy.h"
#include "stronatestowa.h"

#include "customer/plikklienta.h"
#include "customer/stronaklienta.h"
#include "platform/core/cp1250.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads the file as raw bytes. A file that can't be opened gives the marker `<brak>`, so a failed
// comparison tells a missing file from an empty one.
QByteArray zawartosc(const QString& sciezka)
{
    QFile f(sciezka);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<brak>");
}

// QVERIFY returns only from this helper. After a failed open the calling test runs on, though it
// is already marked as failed. The QFile closes on return, so the bytes are on disk before the
// page looks at them.
void zapisz(const QString& sciezka, const QByteArray& bajty)
{
    QFile f(sciezka);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bajty);
}

// The exact image of a saved file: CRLF line ends, Windows-1250 text (Ł is the single byte 0xA3)
// and the date as yy-MM-dd, so 2026-05-14 becomes 26-05-14. The save tests compare bytes with it
// and the read tests use it as input, so a change here moves both sides.
const QByteArray PlikWzorcowy = "[dane karty klienta]\r\n=\r\n[numery]\r\nnumer_karty=1234\r\n"
                                "data_wazn=26-05-14\r\n[uzytkownik]\r\nnazwa=" +
                                toCp1250(QStringLiteral("ŁUKASZ")) + "\r\nnip=123-456-78-90\r\n";

} // namespace

// Saves and loads the customer page through real files in a temporary folder. The page takes no
// path as an argument: it works on the global NazwaPlikuKlienta, which init() points at a path
// with no file behind it. Each test builds its own rig and page, then checks the return code, the
// bytes on disk, the fields and the questions asked.
class TestPlikKlienta : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function and, where there is a _data
    // slot, around each of its rows.
    void init();
    void cleanup();

    void zapisNowegoPliku();
    void zapisDwaRazyJakRaz();
    void odmowaNadpisania();
    void brakNazwyPliku();
    void zapisZachowujeInneSekcje();
    void zapisNieudany_data();
    void zapisNieudany();

    void odczyt_data();
    void odczyt();
    void odczytNieudany_data();
    void odczytNieudany();

private:
    // Lives as long as the test object, so the tests share one folder and must not leave files
    // behind in it.
    QTemporaryDir m_katalog;
    QString m_plik;
};

void TestPlikKlienta::init()
{
    // The default locale is process-wide, so it is set before a test builds its page and results
    // don't depend on the machine's settings.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QVERIFY(m_katalog.isValid());
    m_plik = m_katalog.filePath(QStringLiteral("klient.txt"));
    // The folder outlives the single test. A file left by the previous one would turn a first save
    // into an overwrite. Removing a file that isn't there just returns false.
    QFile::remove(m_plik);
    NazwaPlikuKlienta = m_plik;
}

// Qt Test runs this after a failed test too, so permissions come back even when a QCOMPARE in
// zapisNieudany() returns early.
void TestPlikKlienta::cleanup()
{
    // Give back write permission to whatever a test took it from, so that the folder goes.
    QFile::setPermissions(m_katalog.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(m_plik, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    NazwaPlikuKlienta.clear();
}

// Checks both directions: the bytes written, then the same values on a second page that was never
// filled in, so they can only have come from the file.
void TestPlikKlienta::zapisNowegoPliku()
{
    CzytnikTestowy rig;
    StronaKlienta strona(rig.link, rig.prompts);
    KontrolkiKlienta k(strona);
    k.numer->setText(QStringLiteral("1234"));
    k.data->setDate(QDate(2026, 5, 14));
    k.nazwa->setText(QStringLiteral("ŁUKASZ"));
    k.nip->setText(QStringLiteral("123-456-78-90"));

    // The two calls report success differently: a save returns 0 and a load returns 1. Both return
    // -1 on failure.
    QCOMPARE(strona.ZapisPlikuKlienta(), 0);
    QVERIFY(rig.prompts.boxes.isEmpty()); // a new file needs no question
    // Comparing bytes also fixes the key order, line ends and coding. A round trip alone would
    // miss a change made to saving and loading alike.
    QCOMPARE(zawartosc(m_plik), PlikWzorcowy);

    StronaKlienta druga(rig.link, rig.prompts);
    KontrolkiKlienta k2(druga);
    QCOMPARE(druga.OdczytPlikuKlienta(), 1);
    QCOMPARE(k2.numer->text(), QStringLiteral("1234"));
    QCOMPARE(k2.data->date(), QDate(2026, 5, 14));
    QCOMPARE(k2.nazwa->text(), QStringLiteral("ŁUKASZ"));
    QCOMPARE(k2.nip->text(), QStringLiteral("123-456-78-90"));
}

// The date and NIP keep the page's own defaults. That is enough here, because the two saves are
// compared with each other and not with a fixed text.
void TestPlikKlienta::zapisDwaRazyJakRaz()
{
    CzytnikTestowy rig;
    StronaKlienta strona(rig.link, rig.prompts);
    KontrolkiKlienta k(strona);
    k.numer->setText(QStringLiteral("98765"));
    k.nazwa->setText(QStringLiteral("ANNA"));
    QCOMPARE(strona.ZapisPlikuKlienta(), 0);
    const QByteArray raz = zawartosc(m_plik);

    // The file now exists, so the second save asks first, and the answer must be queued before the
    // call.
    rig.prompts.yesNoAnswers = {Prompts::Answer::Yes};
    QCOMPARE(strona.ZapisPlikuKlienta(), 0);
    // One box in total, which also shows that the first save asked nothing.
    QCOMPARE(rig.prompts.boxes.size(), 1);
    const RecordingPrompts::Box& pytanie = rig.prompts.boxes.front();
    QCOMPARE(pytanie.caption, QStringLiteral("Uwaga"));
    QCOMPARE(pytanie.text, QStringLiteral(" Czy nadpisać istniejący plik?"));
    QCOMPARE(pytanie.icon, Prompts::Icon::Question);
    QCOMPARE(pytanie.buttons, Prompts::Buttons::YesNo);
    // Equal bytes mean the second save replaced the customer sections and did not append them
    // again.
    QCOMPARE(zawartosc(m_plik), raz);
}

void TestPlikKlienta::odmowaNadpisania()
{
    zapisz(m_plik, "stary plik\r\n");
    CzytnikTestowy rig;
    StronaKlienta strona(rig.link, rig.prompts);
    rig.prompts.yesNoAnswers = {Prompts::Answer::No};
    QCOMPARE(strona.ZapisPlikuKlienta(), -1);
    // The single question shows that -1 came from the refusal and not from a failure before it.
    QCOMPARE(rig.prompts.boxes.size(), 1);
    QCOMPARE(zawartosc(m_plik), QByteArray("stary plik\r\n"));
}

void TestPlikKlienta::brakNazwyPliku()
{
    // init() has already set a name, so it has to be cleared here. With no name both calls give up
    // without asking anything.
    NazwaPlikuKlienta.clear();
    CzytnikTestowy rig;
    StronaKlienta strona(rig.link, rig.prompts);
    QCOMPARE(strona.ZapisPlikuKlienta(), -1);
    QCOMPARE(strona.OdczytPlikuKlienta(), -1);
    QVERIFY(rig.prompts.boxes.isEmpty());
}

void TestPlikKlienta::zapisZachowujeInneSekcje()
{
    // Holds a comment line, a blank line and a section with an empty key: details that a parse and
    // rewrite could lose. They must survive byte for byte, with the customer sections added after
    // them.
    const QByteArray serwis = "; plik serwisowy\r\n[dane karty serwisowej]\r\n=\r\n"
                              "[przelicznik]\r\nwartosc=5\r\n\r\n[rabaty]\r\nprog_0=100\r\n";
    zapisz(m_plik, serwis);
    CzytnikTestowy rig;
    StronaKlienta strona(rig.link, rig.prompts);
    KontrolkiKlienta k(strona);
    k.numer->setText(QStringLiteral("7"));
    // The expected bytes contain this date, so it can't be left to the page's default.
    k.data->setDate(QDate(2026, 5, 14));

    QCOMPARE(strona.ZapisPlikuKlienta(), 0);
    QCOMPARE(zawartosc(m_plik), serwis +
                                    "[dane karty klienta]\r\n=\r\n[numery]\r\nnumer_karty=7\r\n"
                                    "data_wazn=26-05-14\r\n[uzytkownik]\r\nnazwa=\r\nnip=\r\n");
}

void TestPlikKlienta::zapisNieudany_data()
{
    QTest::addColumn<QString>("przypadek");
    QTest::newRow("plik tylko do odczytu") << "plik";
    QTest::newRow("katalog tylko do odczytu") << "katalog";
    QTest::newRow("katalog zniknal") << "brak";
}

void TestPlikKlienta::zapisNieudany()
{
    QFETCH(QString, przypadek);
    const QByteArray stary = PlikWzorcowy;
    if (przypadek == "plik") {
        zapisz(m_plik, stary);
        // Permission bits bind an ordinary user; on Unix root passes them.
        QFile::setPermissions(m_plik, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    } else if (przypadek == "katalog") {
        zapisz(m_plik, stary);
        // Without write permission nothing can be created or renamed in the folder. The execute
        // bit stays, because the check below must still reach the file.
        QFile::setPermissions(m_katalog.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else {
        NazwaPlikuKlienta = m_katalog.filePath(QStringLiteral("nie-ma/klient.txt"));
    }
    CzytnikTestowy rig;
    StronaKlienta strona(rig.link, rig.prompts);
    KontrolkiKlienta k(strona);
    // Differs from the 1234 in the old file, so even a partly written file would show.
    k.numer->setText(QStringLiteral("5555"));

    // Not reported as saved, and the old file stays whole.
    QCOMPARE(strona.ZapisPlikuKlienta(), -1);
    if (przypadek == "plik" || przypadek == "katalog") {
        QCOMPARE(zawartosc(m_plik), stary);
        // The old file must be the only one in the folder: a failed save may not leave a temporary
        // file.
        QCOMPARE(QDir(m_katalog.path()).entryList(QDir::Files), QStringList{"klient.txt"});
    }
}

// The rows give the reading rules by example. A missing or impossible date, such as 26-02-30,
// becomes 1899-12-30. A missing number key gives "0", while a key with nothing after it gives an
// empty text. Two-digit years count from 2000, so 30-01-02 is 2030-01-02.
void TestPlikKlienta::odczyt_data()
{
    QTest::addColumn<QByteArray>("plik");
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("nip");

    QTest::newRow("wzorcowy") << PlikWzorcowy << "1234" << QDate(2026, 5, 14) << "ŁUKASZ"
                              << "123-456-78-90";
    QTest::newRow("wielkie litery w kluczach")
        << QByteArray("[NUMERY]\nNUMER_KARTY=12\nDATA_WAZN=30-01-02\n[Uzytkownik]\nNAZWA=EWA\n"
                      "NIP=1-2\n")
        << "12" << QDate(2030, 1, 2) << "EWA"
        << "1-2";
    // Blanks around a value go, and so does one pair of double or single quotes, but blanks inside
    // the quotes stay.
    QTest::newRow("cudzyslowy i blanki")
        << QByteArray("[numery]\r\nnumer_karty=  34 \r\n[uzytkownik]\r\nnazwa=\"JAN  KOWAL \"\r\n"
                      "nip=  'x'\r\n")
        << "34" << QDate(1899, 12, 30) << "JAN  KOWAL "
        << "x";
    QTest::newRow("pusty numer, brak kluczy")
        << QByteArray("[numery]\r\nnumer_karty=\r\n[uzytkownik]\r\ninne=1\r\n") << ""
        << QDate(1899, 12, 30) << ""
        << "";
    QTest::newRow("brak numeru, zla data")
        << QByteArray("[numery]\r\ndata_wazn=26-02-30\r\n[uzytkownik]\r\nnazwa=A\r\n") << "0"
        << QDate(1899, 12, 30) << "A"
        << "";
    QTest::newRow("data z godzina")
        << QByteArray("[numery]\r\ndata_wazn=26-05-14 10:20:30\r\n[uzytkownik]\r\nnip=1\r\n") << "0"
        << QDate(2026, 5, 14) << ""
        << "1";
    QTest::newRow("rok czterocyfrowy")
        << QByteArray("[numery]\r\ndata_wazn=1999-05-01\r\n[uzytkownik]\r\nnip=1\r\n") << "0"
        << QDate(1999, 5, 1) << ""
        << "1";
    // Beyond the picker's latest date (2026-12-15 + 18250 days): shown as that date.
    QTest::newRow("data poza zakresem")
        << QByteArray("[numery]\r\ndata_wazn=99-12-31\r\n[uzytkownik]\r\nnip=1\r\n") << "0"
        << QDate(2026, 12, 15).addDays(18250) << ""
        << "1";
    // The file may hold more than the card can: a name of 40 characters against 32 bytes, and a
    // NIP of 17 against 13. Loading shows them as they are.
    QTest::newRow("bez kontroli wartosci")
        << QByteArray("[numery]\r\nnumer_karty=12ab\r\n[uzytkownik]\r\nnazwa=" +
                      QByteArray(40, 'N') + "\r\nnip=12345678901234567\r\n")
        << "12ab" << QDate(1899, 12, 30) << QString(40, u'N') << "12345678901234567";
}

void TestPlikKlienta::odczyt()
{
    QFETCH(QByteArray, plik);
    zapisz(m_plik, plik);
    CzytnikTestowy rig;
    StronaKlienta strona(rig.link, rig.prompts);
    // A fixed day keeps the picker's limit from moving with the calendar. Here the limit is
    // 2076-12-02, so 99-12-31, read as 2099, lies past it.
    strona.przygotujDate(QDate(2026, 12, 15));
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
    QVERIFY(rig.prompts.boxes.isEmpty());
}

// Both sections must hold at least one named key. An entry with an empty key doesn't count, but an
// unknown key does: odczyt_data() has a row that loads with only inne=1 under [uzytkownik].
void TestPlikKlienta::odczytNieudany_data()
{
    QTest::addColumn<QByteArray>("plik"); // empty: no file at all

    QTest::newRow("brak pliku") << QByteArray();
    QTest::newRow("plik serwisowy")
        << QByteArray("[dane karty serwisowej]\r\n=\r\n[przelicznik]\r\nwartosc=5\r\n");
    QTest::newRow("numery bez uzytkownika")
        << QByteArray("[numery]\r\nnumer_karty=99\r\ndata_wazn=27-01-01\r\n");
    QTest::newRow("uzytkownik tylko z pustym kluczem")
        << QByteArray("[numery]\r\nnumer_karty=99\r\n[uzytkownik]\r\n=\r\n");
    QTest::newRow("numery puste") << QByteArray("[numery]\r\n[uzytkownik]\r\nnazwa=X\r\n");
}

void TestPlikKlienta::odczytNieudany()
{
    QFETCH(QByteArray, plik);
    if (!plik.isEmpty())
        zapisz(m_plik, plik);
    CzytnikTestowy rig;
    StronaKlienta strona(rig.link, rig.prompts);
    KontrolkiKlienta k(strona);
    k.numer->setText(QStringLiteral("1"));
    k.nazwa->setText(QStringLiteral("BEZ ZMIAN"));
    // Taken after the fields are filled, so the comparison shows that a failed load changed
    // nothing, not even the number 99 that some rows offer.
    const ObrazStrony przed = ObrazStrony::z(k);

    QCOMPARE(strona.OdczytPlikuKlienta(), -1);
    QCOMPARE(ObrazStrony::z(k), przed);
    QVERIFY(rig.prompts.boxes.isEmpty());
}

// The page is made of widgets, so a GUI application object is needed. The moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPlikKlienta)
#include "tst_plikklienta.moc"
