// The customer data file without a window: saving the page's content and loading it back.
#include "filesizelimit.h"
#include "przypadkiklienta.h"

#include "customer/karta/plikklienta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace przypadki;

namespace {

const ZakresDaty kZakres = zakresDatyWaznosci(kDzienZakresu);

} // namespace

class TestPlikKlienta : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void zapisNowegoPliku();
    void zapisDwaRazyJakRaz();
    void brakNazwyPliku();
    void zapisZachowujeInneSekcje();
    void zapisNieudany_data() { wierszeNieudanegoZapisu(); }
    void zapisNieudany();
    void godzinaWPliku();
    void nieudanyZapisNowegoPlikuNicNieZostawia();
    void zabityZapisNowegoPliku();
    void plikPonadMegabajtNieWczytany();
    void powody_data();
    void powody();
    void sekcjaPunktow();

    void odczyt_data() { wierszeOdczytuPliku(); }
    void odczyt();
    void odczytNieudany_data() { wierszeNieudanegoOdczytuPliku(); }
    void odczytNieudany();

private:
    QTemporaryDir m_katalog;
    QString m_plik;
};

void TestPlikKlienta::init()
{
    QVERIFY(m_katalog.isValid());
    m_plik = m_katalog.filePath(QStringLiteral("klient.txt"));
    QFile::remove(m_plik);
}

void TestPlikKlienta::cleanup()
{
    // Give back write permission to whatever a test took it from, so that the folder goes.
    QFile::setPermissions(m_katalog.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(m_plik, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (QFileInfo(m_plik).isDir())
        QDir(m_plik).removeRecursively();
}

void TestPlikKlienta::zapisNowegoPliku()
{
    const ZawartoscStronyKlienta z =
        stronaKlienta(QStringLiteral("1234"), QDate(2026, 5, 14), QStringLiteral("ŁUKASZ"),
                      QStringLiteral("123-456-78-90"));
    QVERIFY(zapiszPlikKlienta(m_plik, z));
    QCOMPARE(zawartosc(m_plik), kPlikWzorcowy);

    ZawartoscStronyKlienta wczytana = stronaKlienta({}, QDate(2027, 1, 1), {}, {});
    QVERIFY(wczytajPlikKlienta(m_plik, wczytana, kZakres));
    QCOMPARE(wczytana, z);
}

void TestPlikKlienta::zapisDwaRazyJakRaz()
{
    const ZawartoscStronyKlienta z =
        stronaKlienta(QStringLiteral("98765"), QDate(2027, 3, 3), QStringLiteral("ANNA"), {});
    QVERIFY(zapiszPlikKlienta(m_plik, z));
    const QByteArray raz = zawartosc(m_plik);
    QVERIFY(zapiszPlikKlienta(m_plik, z));
    QCOMPARE(zawartosc(m_plik), raz);
}

void TestPlikKlienta::brakNazwyPliku()
{
    ZawartoscStronyKlienta z = stronaKlienta(QStringLiteral("1"), QDate(2027, 3, 3), {}, {});
    const ZawartoscStronyKlienta przed = z;
    QVERIFY(!zapiszPlikKlienta(QString(), z));
    QVERIFY(!wczytajPlikKlienta(QString(), z, kZakres));
    QCOMPARE(z, przed);
}

void TestPlikKlienta::zapisZachowujeInneSekcje()
{
    const QByteArray serwis = "; plik serwisowy\r\n[dane karty serwisowej]\r\n=\r\n"
                              "[przelicznik]\r\nwartosc=5\r\n\r\n[rabaty]\r\nprog_0=100\r\n";
    zapisz(m_plik, serwis);

    QVERIFY(
        zapiszPlikKlienta(m_plik, stronaKlienta(QStringLiteral("7"), QDate(2026, 5, 14), {}, {})));
    QCOMPARE(zawartosc(m_plik), serwis +
                                    "[dane karty klienta]\r\n=\r\n[numery]\r\nnumer_karty=7\r\n"
                                    "data_wazn=26-05-14\r\n[uzytkownik]\r\nnazwa=\r\nnip=\r\n");
}

void TestPlikKlienta::zapisNieudany()
{
    QFETCH(QString, przypadek);
    const QByteArray stary = kPlikWzorcowy;
    QString plik = m_plik;
    if (przypadek == "plik") {
        zapisz(m_plik, stary);
        QFile::setPermissions(m_plik, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    } else if (przypadek == "katalog") {
        zapisz(m_plik, stary);
        QFile::setPermissions(m_katalog.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else {
        plik = m_katalog.filePath(QStringLiteral("nie-ma/klient.txt"));
    }

    // Not reported as saved, and the old file stays whole.
    QVERIFY(
        !zapiszPlikKlienta(plik, stronaKlienta(QStringLiteral("5555"), QDate(2027, 3, 3), {}, {})));
    if (przypadek == "plik" || przypadek == "katalog") {
        QCOMPARE(zawartosc(m_plik), stary);
        QCOMPARE(QDir(m_katalog.path()).entryList(QDir::Files), QStringList{"klient.txt"});
    }
}

void TestPlikKlienta::godzinaWPliku()
{
    // The date carries its time of day from the file and back into it.
    zapisz(m_plik, "[numery]\r\ndata_wazn=26-05-14 10:20:30\r\n[uzytkownik]\r\nnip=1\r\n");
    ZawartoscStronyKlienta z = stronaKlienta({}, QDate(2027, 1, 1), {}, {});
    QVERIFY(wczytajPlikKlienta(m_plik, z, kZakres));
    QCOMPARE(z.dtData, QDateTime(QDate(2026, 5, 14), QTime(10, 20, 30)));
    QVERIFY(zapiszPlikKlienta(m_plik, z));
    QVERIFY(zawartosc(m_plik).contains("data_wazn=26-05-14 10:20:30\r\n"));
}

void TestPlikKlienta::odczyt()
{
    QFETCH(QByteArray, plik);
    zapisz(m_plik, plik);
    ZawartoscStronyKlienta z = stronaKlienta({}, QDate(2027, 1, 1), {}, {});
    z.lvRekordyPunktowe[2] = QStringLiteral("77");
    z.cbNadpisywanie = true;

    QVERIFY(wczytajPlikKlienta(m_plik, z, kZakres));
    QTEST(z.seNumerKarty, "numer");
    QTEST(z.dtData.date(), "data");
    QTEST(z.eNazwaUz, "nazwa");
    QTEST(z.eNIP, "nip");
    // The points and the overwrite switch are not the file's.
    QCOMPARE(z.lvRekordyPunktowe[2], QStringLiteral("77"));
    QVERIFY(z.cbNadpisywanie);
}

void TestPlikKlienta::odczytNieudany()
{
    QFETCH(QByteArray, plik);
    if (!plik.isEmpty())
        zapisz(m_plik, plik);
    ZawartoscStronyKlienta z =
        stronaKlienta(QStringLiteral("1"), QDate(2027, 1, 1), QStringLiteral("BEZ ZMIAN"), {});
    const ZawartoscStronyKlienta przed = z;

    QVERIFY(!wczytajPlikKlienta(m_plik, z, kZakres));
    QCOMPARE(z, przed);
}

void TestPlikKlienta::nieudanyZapisNowegoPlikuNicNieZostawia()
{
    // The write into a new file fails halfway (as on a full disk): no file appears, not even
    // an empty one, and no temporary file stays.
    FileResult wynik;
    {
        const FileSizeLimit limit(20);
        wynik = zapiszPlikKlienta(m_plik, stronaKlienta(QStringLiteral("5555"), QDate(2027, 3, 3),
                                                        QStringLiteral("ŁUKASZ"), {}));
    }
    QVERIFY(!wynik);
    QCOMPARE(
        QDir(m_katalog.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

void TestPlikKlienta::zabityZapisNowegoPliku()
{
    // The first save into a new file is killed in the middle of its write: no data file
    // appears, not even an empty one that the next load would refuse. The next save removes
    // what the killed one left beside it and writes the whole file.
    const ZawartoscStronyKlienta z =
        stronaKlienta(QStringLiteral("5555"), QDate(2027, 3, 3), QStringLiteral("ŁUKASZ"), {});
    QVERIFY(killedWhileWriting(20, [&] { (void)zapiszPlikKlienta(m_plik, z); }));
    QVERIFY(!QFileInfo::exists(m_plik));

    QVERIFY(zapiszPlikKlienta(m_plik, z));
    QCOMPARE(
        QDir(m_katalog.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("klient.txt")});
    ZawartoscStronyKlienta wczytana = stronaKlienta({}, QDate(2027, 1, 1), {}, {});
    QVERIFY(wczytajPlikKlienta(m_plik, wczytana, kZakres));
    QCOMPARE(wczytana, z);
}

void TestPlikKlienta::plikPonadMegabajtNieWczytany()
{
    // A file larger than 1 MiB is refused before it is read whole, whatever it holds.
    zapisz(m_plik, kPlikWzorcowy + QByteArray(1024 * 1024, '\n'));
    ZawartoscStronyKlienta z = stronaKlienta(QStringLiteral("1"), QDate(2027, 1, 1), {}, {});
    const ZawartoscStronyKlienta przed = z;
    const FileResult wynik = wczytajPlikKlienta(m_plik, z, kZakres);
    QVERIFY(!wynik);
    QCOMPARE(wynik.problem.reason(),
             QStringLiteral("plik jest za duży (plik danych ma najwyżej 1 MiB)"));
    QCOMPARE(z, przed);
}

void TestPlikKlienta::powody_data()
{
    QTest::addColumn<QString>("przypadek");
    QTest::addColumn<QString>("powod");
    QTest::newRow("brak pliku") << "odczyt brak"
                                << "plik nie istnieje";
    QTest::newRow("folder zamiast pliku") << "odczyt folder"
                                          << "to nie jest zwykły plik";
    QTest::newRow("bez uzytkownika") << "odczyt sekcja"
                                     << "brak sekcji [uzytkownik]";
    QTest::newRow("zapis do folderu tylko do odczytu") << "zapis katalog"
                                                       << "brak uprawnień do zapisu";
    QTest::newRow("zapis do zniklego folderu") << "zapis brak"
                                               << "folder nie istnieje";
    QTest::newRow("zapis na folder") << "zapis folder"
                                     << "to nie jest zwykły plik";
}

void TestPlikKlienta::powody()
{
    // Why a save or a load did not happen, in the operator's words.
    QFETCH(QString, przypadek);
    ZawartoscStronyKlienta z = stronaKlienta(QStringLiteral("1"), QDate(2027, 1, 1), {}, {});
    QString plik = m_plik;
    if (przypadek.endsWith("folder"))
        QVERIFY(QDir().mkpath(m_plik));
    else if (przypadek == "odczyt sekcja")
        zapisz(m_plik, "[numery]\r\nnumer_karty=1\r\n");
    else if (przypadek == "zapis katalog")
        QFile::setPermissions(m_katalog.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    else if (przypadek == "zapis brak")
        plik = m_katalog.filePath(QStringLiteral("nie-ma/klient.txt"));
    const FileResult wynik = przypadek.startsWith("zapis") ? zapiszPlikKlienta(plik, z)
                                                           : wczytajPlikKlienta(plik, z, kZakres);
    QVERIFY(!wynik);
    QTEST(wynik.problem.reason(), "powod");
}

// A whole copy of the card: the points records in their own section after the page's, read
// back by their own load; the page's load leaves them alone and the page's save keeps them.
void TestPlikKlienta::sekcjaPunktow()
{
    ZawartoscStronyKlienta z =
        stronaKlienta(QStringLiteral("1234"), QDate(2026, 5, 14), QStringLiteral("ŁUKASZ"),
                      QStringLiteral("123-456-78-90"));
    z.lvRekordyPunktowe = {"100", "2500", "0", "7", "123456", "0", "42", "4294967295"};
    QVERIFY(zapiszPlikKlienta(m_plik, z, true));
    const QByteArray punkty = "[punkty]\r\nrekord0=100\r\nrekord1=2500\r\nrekord2=0\r\n"
                              "rekord3=7\r\nrekord4=123456\r\nrekord5=0\r\nrekord6=42\r\n"
                              "rekord7=4294967295\r\n";
    QCOMPARE(zawartosc(m_plik), kPlikWzorcowy + punkty);
    QVERIFY(jestPlikiemKlienta(m_plik));

    ZawartoscStronyKlienta wczytana = stronaKlienta({}, QDate(2027, 1, 1), {}, {});
    QVERIFY(wczytajPlikKlienta(m_plik, wczytana, kZakres));
    QCOMPARE(wczytana.lvRekordyPunktowe[1], QStringLiteral("0")); // the page's load: not read
    QVERIFY(wczytajPunktyKlienta(m_plik, wczytana));
    QCOMPARE(wczytana, z);

    // The page's save of another card keeps the section as it stands.
    QVERIFY(
        zapiszPlikKlienta(m_plik, stronaKlienta(QStringLiteral("1"), QDate(2026, 5, 14), {}, {})));
    QVERIFY(zawartosc(m_plik).endsWith(punkty));

    // A file without the section: nothing loaded.
    QVERIFY(zapiszPlikKlienta(m_katalog.filePath("bez.txt"), z));
    ZawartoscStronyKlienta bez = z;
    bez.lvRekordyPunktowe.fill(QStringLiteral("9"));
    const ZawartoscStronyKlienta przed = bez;
    QVERIFY(!wczytajPunktyKlienta(m_katalog.filePath("bez.txt"), bez));
    QCOMPARE(bez, przed);
    QVERIFY(!jestPlikiemKlienta(m_katalog.filePath("nie-ma.txt")));
}

QTEST_GUILESS_MAIN(TestPlikKlienta)
#include "tst_plikklienta.moc"
