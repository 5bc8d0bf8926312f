// The customer card routines without a window: reading and writing a customer card through
// the simulated reader, into and out of the page's content as plain data.
#include "czytniktestowy.h"
#include "przypadkiklienta.h"
#include "testsupport.h"

#include "customer/karta/bajtyklienta.h"
#include "customer/karta/kartaklienta.h"
#include "platform/core/dates.h"
#include "reader/karta.h"

#include <QtTest>

using namespace przypadki;

namespace {

using Rodzaj = WynikKartyKlienta::Rodzaj;

// What a fresh page holds.
ZawartoscStronyKlienta pustaStrona()
{
    // The expiry date of this page is counted from the day of the run, so tests that need a fixed
    // date set dtData themselves or call pustaStronaKlienta with a day of their own.
    return pustaStronaKlienta(QDate::currentDate());
}

// The page's number, date, name and NIP of the current row.
ZawartoscStronyKlienta stronaZWiersza()
{
    // QFETCH needs a column of exactly this name and type in the current row, so only a test fed
    // by wierszeBajtowZapisu may call this helper; a renamed column there breaks it at run time,
    // not at compile time.
    QFETCH(QString, numer);
    QFETCH(QDate, data);
    QFETCH(QString, nazwa);
    QFETCH(QString, nip);
    return stronaKlienta(numer, data, nazwa, nip);
}

// The range moves with the day of the run. Tests that expect a date to be refused pass a range
// built from kDzienZakresu instead, so that its edges stay put.
ZakresDaty zakresOdDzis()
{
    return zakresDatyWaznosci(QDate::currentDate());
}

// Copies the fixed array of records into a list that can be compared with a plain list of texts in
// one check.
QStringList punkty(const ZawartoscStronyKlienta& z)
{
    return QStringList(z.lvRekordyPunktowe.begin(), z.lvRekordyPunktowe.end());
}

} // namespace

// Qt Test runs the slots in the order they are declared and calls a slot ending in _data first, to
// build the rows for its namesake. A test that needs a reader builds its own CzytnikTestowy, so no
// card content or call log passes from one test to the next.
class TestKartaKlienta : public QObject
{
    Q_OBJECT

private slots:
    void bezOkna();
    void zapisIOdczytCalejKarty();

    void odczytWypelniaStrone();
    void odczytPol_data();
    void odczytPol();
    // The rows come from a table function kept outside this class. Its column names and types are
    // a contract with the QFETCH and QTEST calls in the test of the same name.
    void odczytPrzerwany_data() { wierszeOdczytuPrzerwanego(); }
    void odczytPrzerwany();
    void odczytZlejDaty_data() { wierszeZlejDaty(); }
    void odczytZlejDaty();
    void odczytOdmowaKarty();
    void odmowaBezKomunikatu();
    void koniecOdczytu_data();
    void koniecOdczytu();
    void odczytDanych();
    void pustaStronaNaStart();

    void zapisBajtow_data() { wierszeBajtowZapisu(); }
    void zapisBajtow();
    // The same rows as zapisBajtow: that test checks the raw bytes left on the card, this one
    // checks that reading them gives back the prepared form.
    void postacZapisuWracaOdczytem_data() { wierszeBajtowZapisu(); }
    void postacZapisuWracaOdczytem();
    void zapisKolejnosc_data() { wierszeNadpisywania(); }
    void zapisKolejnosc();
    void zapisPrzerwany_data() { wierszeZapisuPrzerwanego(); }
    void zapisPrzerwany();
    void zapisOdmowaKarty();
    void zapisIOdczytInnegoStulecia();
    void zapisDaty_data() { wierszeDatyZapisu(); }
    void zapisDaty();
    void zakresKarty_data();
    void zakresKarty();
};

void TestKartaKlienta::bezOkna()
{
    // These routines run where no window system is: the application is a plain core one.
    QCOMPARE(QCoreApplication::instance()->metaObject()->className(), "QCoreApplication");
}

void TestKartaKlienta::zapisIOdczytCalejKarty()
{
    // A whole card written from one page's content and read back into another's.
    CzytnikTestowy czytnik(kartaWzorcowa());
    ZawartoscStronyKlienta zapisywana = pustaStrona();
    zapisywana.seNumerKarty = QStringLiteral("987654321012");
    // Midnight matters: the card holds no time of day and a read keeps the page's own, so the two
    // pages can be equal only if both start at midnight.
    zapisywana.dtData = QDateTime(QDate(2030, 7, 1), QTime(0, 0));
    zapisywana.eNazwaUz = QStringLiteral("Żółć Gęślą Jaźń");
    zapisywana.eNIP = QStringLiteral("123-456-78-90");
    // Gives 7, 1007, 2007 and so on up to 7007, so two records swapped on the way would show in
    // the comparison.
    for (int k = 0; k < commands::kPointsRecords; ++k)
        zapisywana.lvRekordyPunktowe[k] = QString::number(1000 * k + 7);
    zapisywana.cbNadpisywanie = true;

    // The write changes the page it is given, clearing the overwrite switch at least, so it works
    // on a copy and the original stays as the expected value.
    ZawartoscStronyKlienta strona = zapisywana;
    QVERIFY(zapiszKarteKlienta(czytnik.link, strona).gotowe());
    QVERIFY(!strona.cbNadpisywanie);

    ZawartoscStronyKlienta odczytana = pustaStrona();
    QVERIFY(odczytajKarteKlienta(czytnik.link, odczytana, zakresOdDzis()).gotowe());
    // The switch is not on the card, and a complete read turns it off on the page, so the expected
    // page must have it off too.
    zapisywana.cbNadpisywanie = false;
    QCOMPARE(odczytana, zapisywana);

    // Codes in the order sent. The write is status 1, number 6, date 7, name 8, NIP 21 and eight
    // records with 9; the read is status 1, number 2, date 3, name 4, NIP 20 and eight records
    // with 5.
    const std::vector<int> oczekiwane{1, 6, 7, 8, 21, 9, 9, 9, 9, 9, 9, 9, 9,
                                      1, 2, 3, 4, 20, 5, 5, 5, 5, 5, 5, 5, 5};
    QCOMPARE(czytnik.komendy(), oczekiwane);
    // Neither routine opens a message box; the outcome travels in the returned WynikKartyKlienta.
    QVERIFY(czytnik.prompts.boxes.isEmpty());
}

void TestKartaKlienta::odczytWypelniaStrone()
{
    CzytnikTestowy czytnik(kartaWzorcowa());
    ZawartoscStronyKlienta z = pustaStrona();
    // The page starts with values unlike a fresh one, so the checks below tell what the read
    // replaced from what it left alone.
    z.cbNadpisywanie = true;
    z.lvRekordyPunktowe[3] = QStringLiteral("555");
    z.dtData.setTime(QTime(10, 20, 30));

    QCOMPARE(odczytajKarteKlienta(czytnik.link, z, zakresOdDzis()).rodzaj, Rodzaj::Gotowe);
    QCOMPARE(z.seNumerKarty, QStringLiteral("1234"));
    QCOMPARE(z.dtData.date(), QDate(2026, 12, 31));
    QCOMPARE(z.dtData.time(), QTime(10, 20, 30)); // the time of day the page held is kept
    QCOMPARE(z.eNazwaUz, QStringLiteral("ŁóDZ"));
    QCOMPARE(z.eNIP, QStringLiteral("123-456-78-90"));
    // The last record is 2^32 - 1, the largest unsigned 32-bit value; handled as signed it would
    // show as -1.
    const QStringList oczekiwanePunkty{"10", "20", "30", "40", "50", "60", "70", "4294967295"};
    QCOMPARE(punkty(z), oczekiwanePunkty);
    QVERIFY(!z.cbNadpisywanie);

    // Status, number, date, name, NIP, then records 1 to 8; a complete read keeps the port.
    const std::vector<int> oczekiwane{1, 2, 3, 4, 20, 5, 5, 5, 5, 5, 5, 5, 5};
    QCOMPARE(czytnik.komendy(), oczekiwane);
    // Log entries 0 to 4 are the status and the four fields, so record n is entry 4 + n: record 1
    // is entry 5 and record 8 is entry 12. Records are numbered from 1 in the command but from 0
    // in lvRekordyPunktowe.
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(czytnik.reader.log[4 + n].sent, rawBytes({n}));
    QCOMPARE(czytnik.link.openPort(), std::uint8_t(1));
}

void TestKartaKlienta::odczytPol_data()
{
    // The first four columns are the raw bytes put on the card, the last four are what the page
    // must show for them.
    QTest::addColumn<QByteArray>("numer");
    QTest::addColumn<QByteArray>("nazwa");
    QTest::addColumn<QByteArray>("nip");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("numerNaStronie");
    QTest::addColumn<QString>("nazwaNaStronie");
    QTest::addColumn<QString>("nipNaStronie");
    QTest::addColumn<QDate>("dataNaStronie");

    // The number is five bytes with the lowest first, so 1,0,0,0,0 is 1. The name is 12 letters
    // and 20 blanks, filling its 32 bytes; trailing blanks are dropped, and a NIP of 13 blanks
    // becomes an empty text.
    QTest::newRow("jedynka, 12 liter i blanki")
        << rawBytes({1, 0, 0, 0, 0}) << QByteArray("JAN KOWALSKI") + blanki(20) << blanki(13)
        << QByteArray("260102") << "1"
        << "JAN KOWALSKI"
        << "" << QDate(2026, 1, 2);
    // Five bytes of 255 make 2^40 - 1 = 1099511627775, which does not fit in 32 bits. The name and
    // the NIP fill their fields to the last byte, so the read must stop at the field's length
    // without finding an end mark. The date exists because 2000 is a leap year.
    QTest::newRow("40 bitow, 13 cyfr")
        << rawBytes({255, 255, 255, 255, 255}) << QByteArray(32, 'A') << QByteArray("1234567890123")
        << QByteArray("000229") << "1099511627775" << QString(32, u'A') << "1234567890123"
        << QDate(2000, 2, 29);
    // A 1 in the second byte is worth 256, which confirms the byte order. Zero bytes at the end go
    // the same way as blanks, while the blank inside AB CD stays.
    QTest::newRow("zera na koncu jak blanki")
        << rawBytes({0, 1, 0, 0, 0}) << QByteArray("AB CD") + QByteArray(27, '\0')
        << QByteArray("1234567890") + QByteArray(3, '\0') << QByteArray("310105") << "256"
        << "AB CD"
        << "1234567890" << QDate(2031, 1, 5);
    // A zero byte ends the text even when more letters follow: AB, zero, CD reads as AB, and the
    // NIP keeps just its first two digits.
    QTest::newRow("zero w srodku ucina")
        << rawBytes({0, 0, 0, 0, 0}) << QByteArray("AB") + QByteArray(1, '\0') + "CD" + blanki(27)
        << QByteArray("12") + QByteArray(1, '\0') + "3456789012" << QByteArray("260514") << "0"
        << "AB"
        << "12" << QDate(2026, 5, 14);
    // Nineteen letters of one byte each and 13 blanks make up the 32 bytes of the name.
    QTest::newRow("wszystkie litery 852")
        << rawBytes({0, 0, 0, 0, 0})
        << rawBytes({164, 143, 168, 157, 227, 224, 151, 141, 189, 165, 134, 169, 136, 228, 162, 152,
                     171, 190, 233})
               .append(blanki(13))
        << blanki(13) << QByteArray("260514") << "0"
        << "ĄĆĘŁŃÓŚŹŻąćęłńóśźżé"
        << "" << QDate(2026, 5, 14);
}

void TestKartaKlienta::odczytPol()
{
    QFETCH(QByteArray, numer);
    QFETCH(QByteArray, nazwa);
    QFETCH(QByteArray, nip);
    QFETCH(QByteArray, data);
    // Starts from the template card and replaces four fields, so the card still passes the check
    // and the row's bytes are what decides the result.
    VirtualCard karta = kartaWzorcowa();
    wpisz(karta.customer.number, numer);
    wpisz(karta.customer.name, nazwa);
    wpisz(karta.customer.nip, nip);
    wpisz(karta.customer.expiry, data);
    CzytnikTestowy czytnik(karta);
    ZawartoscStronyKlienta z = pustaStrona();

    QCOMPARE(odczytajKarteKlienta(czytnik.link, z, zakresOdDzis()).rodzaj, Rodzaj::Gotowe);
    QTEST(z.seNumerKarty, "numerNaStronie");
    QTEST(z.eNazwaUz, "nazwaNaStronie");
    QTEST(z.eNIP, "nipNaStronie");
    QTEST(z.dtData.date(), "dataNaStronie");
}

void TestKartaKlienta::odczytPrzerwany()
{
    // The fault hits occurrence number ktore, counted from 1, of the command komenda and answers
    // with kod. The count in wyslanych includes the failing command itself, because the reader
    // logs it too.
    QFETCH(int, komenda);
    QFETCH(int, ktore);
    QFETCH(int, kod);
    QFETCH(int, wyslanych);
    CzytnikTestowy czytnik(kartaWzorcowa());
    czytnik.reader.injectFault({Fault::Kind::Code, komenda, ktore, std::uint8_t(kod)});
    ZawartoscStronyKlienta z = pustaStrona();
    // Values that differ from both a fresh page and the template card, so a partly filled or reset
    // page cannot pass for an untouched one.
    z.seNumerKarty = QStringLiteral("77");
    z.eNazwaUz = QStringLiteral("STARY");
    z.eNIP = QStringLiteral("1-2");
    z.lvRekordyPunktowe[0] = QStringLiteral("5");
    z.cbNadpisywanie = true;
    const ZawartoscStronyKlienta przed = z;

    const WynikKartyKlienta wynik = odczytajKarteKlienta(czytnik.link, z, zakresOdDzis());
    QCOMPARE(wynik.rodzaj, Rodzaj::BladCzytnika);
    QCOMPARE(int(wynik.kod), kod);
    // All or nothing on a reader error: fields already read before the failure do not reach the
    // page. An invalid date behaves differently, see odczytZlejDaty.
    QCOMPARE(z, przed);
    QCOMPARE(int(czytnik.reader.log.size()), wyslanych);
    QCOMPARE(czytnik.link.calls.back(), std::string("close"));
    // A failed read closes the port, whereas a failed write leaves it open, see zapisPrzerwany.
    QCOMPARE(czytnik.link.openPort(), std::uint8_t(0));

    // The check-and-read without a page stops and closes the port the same way.
    CzytnikTestowy bezStrony(kartaWzorcowa());
    bezStrony.reader.injectFault({Fault::Kind::Code, komenda, ktore, std::uint8_t(kod)});
    OdczytKlienta odczyt;
    const WynikKartyKlienta dane = odczytajDaneKlienta(bezStrony.link, odczyt);
    QCOMPARE(dane.rodzaj, Rodzaj::BladCzytnika);
    QCOMPARE(int(dane.kod), kod);
    // Comparing the whole call logs proves more than the last call: both routines sent the same
    // sequence up to the failure and the closing.
    QCOMPARE(bezStrony.link.calls, czytnik.link.calls);
}

void TestKartaKlienta::odczytZlejDaty()
{
    QFETCH(QByteArray, cyfry);
    QFETCH(QString, komunikat);
    VirtualCard karta = kartaWzorcowa();
    wpisz(karta.customer.expiry, cyfry);
    CzytnikTestowy czytnik(karta);
    ZawartoscStronyKlienta z = pustaStrona();
    z.cbNadpisywanie = true;
    z.lvRekordyPunktowe[3] = QStringLiteral("555");
    ZawartoscStronyKlienta oczekiwana = z;

    // The read ends at the date: the name, the NIP and the number are on the page, the date,
    // the records and the overwrite switch keep what they held.
    const WynikKartyKlienta wynik =
        odczytajKarteKlienta(czytnik.link, z, zakresDatyWaznosci(kDzienZakresu));
    QCOMPARE(wynik.rodzaj, Rodzaj::ZlaData);
    QVERIFY2(wynik.komunikat.contains(komunikat), qPrintable(wynik.komunikat));
    oczekiwana.eNazwaUz = QStringLiteral("ŁóDZ");
    oczekiwana.eNIP = QStringLiteral("123-456-78-90");
    oczekiwana.seNumerKarty = QStringLiteral("1234");
    QCOMPARE(z, oczekiwana);
    // The reader itself worked, the content was wrong, so the port stays open, unlike after a
    // reader error.
    QCOMPARE(czytnik.link.openPort(), std::uint8_t(1));
}

void TestKartaKlienta::odczytOdmowaKarty()
{
    CzytnikTestowy czytnik(VirtualReader::sampleServiceCard());
    ZawartoscStronyKlienta z = pustaStrona();
    const ZawartoscStronyKlienta przed = z;

    const WynikKartyKlienta wynik = odczytajKarteKlienta(czytnik.link, z, zakresOdDzis());
    QCOMPARE(wynik.rodzaj, Rodzaj::OdmowaKarty);
    QCOMPARE(wynik.komunikat, QStringLiteral("NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT SERWIS)"));
    // The status command is the only one sent: the refusal comes before any field is read.
    QCOMPARE(czytnik.komendy(), std::vector<int>{1});
    QCOMPARE(z, przed);
}

void TestKartaKlienta::odmowaBezKomunikatu()
{
    // A card with no format bit and a wrong network number: refused without a text.
    CzytnikTestowy czytnik(kartaWzorcowa());
    // The card is the template that other tests read without trouble, so the refusal here is
    // caused by this status alone.
    czytnik.reader.statusOverride = StatusCzytnika(0x81);
    ZawartoscStronyKlienta z = pustaStrona();
    z.cbNadpisywanie = true;
    const ZawartoscStronyKlienta przed = z;

    // A braced list is evaluated from left to right, so the read runs first and the write second,
    // on the same page and link. Both have finished before the first check in the loop.
    for (const WynikKartyKlienta& wynik : {odczytajKarteKlienta(czytnik.link, z, zakresOdDzis()),
                                           zapiszKarteKlienta(czytnik.link, z)}) {
        QCOMPARE(wynik.rodzaj, Rodzaj::OdmowaKarty);
        QCOMPARE(wynik.komunikat, QString());
    }
    // One status command for each of the two calls; neither went further.
    QCOMPARE(czytnik.komendy(), (std::vector<int>{1, 1}));
    QCOMPARE(z, przed);
}

void TestKartaKlienta::koniecOdczytu_data()
{
    // How the read ends, and the link's calls after the first status command: the end is told
    // before a failing command closes the port, and only then.
    QTest::addColumn<bool>("serwisowa");
    // Zero stands for no injected fault.
    QTest::addColumn<int>("komendaBledu");
    QTest::addColumn<int>("rodzaj");
    QTest::addColumn<QStringList>("wywolaniaNaKoncu");
    // The expected lists cover just the tail of the call log. The word koniec is the test's own
    // mark, added by the callback, and its place relative to close is what the rows check.
    QTest::newRow("gotowe") << false << 0 << int(Rodzaj::Gotowe) << QStringList{"seq 5", "koniec"};
    QTest::newRow("rekord 1") << false << 5 << int(Rodzaj::BladCzytnika)
                              << QStringList{"seq 5", "koniec", "close"};
    QTest::newRow("nazwa") << false << 4 << int(Rodzaj::BladCzytnika)
                           << QStringList{"seq 4", "koniec", "close"};
    QTest::newRow("odmowa") << true << 0 << int(Rodzaj::OdmowaKarty)
                            << QStringList{"seq 1", "koniec"};
}

void TestKartaKlienta::koniecOdczytu()
{
    QFETCH(bool, serwisowa);
    QFETCH(int, komendaBledu);
    CzytnikTestowy czytnik(serwisowa ? VirtualReader::sampleServiceCard() : kartaWzorcowa());
    if (komendaBledu != 0)
        czytnik.reader.injectFault({Fault::Kind::Code, komendaBledu, 1, 2});
    ZawartoscStronyKlienta z = pustaStrona();
    OdczytKlienta odczyt;
    QList<WynikKartyKlienta> konce;
    // A QCOMPARE that fails in here returns from the lambda only, not from the test; the end is
    // then not added to konce, and the size check after the read fails as well.
    const auto koniec = [&](const WynikKartyKlienta& w) {
        // The page and the card's fields are in by the time the end is told.
        if (w.gotowe()) {
            QCOMPARE(z.seNumerKarty, QStringLiteral("1234"));
            QCOMPARE(odczyt.dane.NumerKarty, std::uint64_t{1234});
        }
        konce << w;
        // Written into the link's own log so that the moment of the callback can be placed among
        // the link's calls.
        czytnik.link.calls.emplace_back("koniec");
    };
    const WynikKartyKlienta wynik =
        odczytajKarteKlienta(czytnik.link, z, zakresOdDzis(), &odczyt, koniec);
    QTEST(int(wynik.rodzaj), "rodzaj");
    // The callback runs exactly once, whichever way the read ends, refusal included.
    QCOMPARE(konce.size(), 1);
    QCOMPARE(konce.first().rodzaj, wynik.rodzaj);
    QFETCH(QStringList, wywolaniaNaKoncu);
    QStringList naKoncu;
    // Steps back from the end by the number of expected entries, so the log must hold at least
    // that many.
    for (auto it = czytnik.link.calls.end() - wywolaniaNaKoncu.size();
         it != czytnik.link.calls.end(); ++it)
        naKoncu << QString::fromStdString(*it);
    QCOMPARE(naKoncu, wywolaniaNaKoncu);
}

void TestKartaKlienta::odczytDanych()
{
    // The check and every field without a page: a card read in full is what the whole read
    // gets, and the port stays open.
    CzytnikTestowy czytnik(kartaWzorcowa());
    OdczytKlienta odczyt;
    OdczytKlienta calosc;
    ZawartoscStronyKlienta z = pustaStrona();
    // The whole read goes first and hands out the card's fields through its optional argument; the
    // read without a page then repeats the work on the same open link and must get the same
    // fields.
    QVERIFY(odczytajKarteKlienta(czytnik.link, z, zakresOdDzis(), &calosc).gotowe());
    QVERIFY(odczytajDaneKlienta(czytnik.link, odczyt).gotowe());
    QCOMPARE(odczyt, calosc);
    QCOMPARE(czytnik.link.openPort(), std::uint8_t(1));

    // A refused card: the check's text, the port as the check left it.
    CzytnikTestowy serwisowa(VirtualReader::sampleServiceCard());
    const WynikKartyKlienta odmowa = odczytajDaneKlienta(serwisowa.link, odczyt);
    QCOMPARE(odmowa.rodzaj, Rodzaj::OdmowaKarty);
    QCOMPARE(odmowa.komunikat, QStringLiteral("NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT SERWIS)"));
    // The last call is still the status command, so a refusal does not close the port.
    QCOMPARE(serwisowa.link.calls.back(), std::string("seq 1"));
}

void TestKartaKlienta::pustaStronaNaStart()
{
    // No number, name or NIP, the date 365 days on at midnight, every record "0", the
    // overwrite switch off.
    const QDate dzis(2026, 3, 1);
    // No 29 February lies between the two days, so 365 days after 1 March 2026 is 1 March 2027. A
    // start just before a leap day would land one calendar day earlier.
    QCOMPARE(pustaStronaKlienta(dzis), stronaKlienta({}, QDate(2027, 3, 1), {}, {}));
    QVERIFY(!pustaStronaKlienta(dzis).cbNadpisywanie);
}

void TestKartaKlienta::zapisBajtow()
{
    CzytnikTestowy czytnik(kartaWzorcowa());
    ZawartoscStronyKlienta z = stronaZWiersza();

    QCOMPARE(zapiszKarteKlienta(czytnik.link, z).rodzaj, Rodzaj::Gotowe);
    QTEST(bajtyPola(czytnik.reader.card().customer.number), "bajtyNumeru");
    QTEST(bajtyPola(czytnik.reader.card().customer.expiry), "bajtyDaty");
    QTEST(bajtyPola(czytnik.reader.card().customer.name), "bajtyNazwy");
    QTEST(bajtyPola(czytnik.reader.card().customer.nip), "bajtyNIP");
    // The write also puts the number back on the page in the form that went to the card, which can
    // differ from what was typed.
    QTEST(z.seNumerKarty, "numerPo");
    // What goes out is exactly the command's send length.
    QCOMPARE(czytnik.reader.log[1].sent.size(), 5);
    QCOMPARE(czytnik.reader.log[2].sent.size(), 6);
    QCOMPARE(czytnik.reader.log[3].sent.size(), 32);
    QCOMPARE(czytnik.reader.log[4].sent.size(), 13);
}

void TestKartaKlienta::postacZapisuWracaOdczytem()
{
    // The written form is what a read of the card gives back, field by field (a date of
    // another century comes back in this one).
    QFETCH(QString, numer);
    QFETCH(QDate, data);
    CzytnikTestowy czytnik(kartaWzorcowa());
    ZawartoscStronyKlienta z = stronaZWiersza();
    for (int k = 0; k < commands::kPointsRecords; ++k)
        z.lvRekordyPunktowe[k] = kWierszePunktow[k];
    // These two texts probe the conversion to an unsigned 32-bit value: -1 wraps round to
    // 4294967295, and a text that is no number becomes 0.
    z.lvRekordyPunktowe[1] = QStringLiteral("-1");
    z.lvRekordyPunktowe[2] = QStringLiteral("x");
    z.cbNadpisywanie = true;
    // Works out what would be written without touching the card. It must run before the write,
    // which changes the page by clearing the switch that zRekordami reflects.
    const ZapisKlienta zapis = postacZapisu(z);
    QVERIFY(zapis.zRekordami);
    // A number text without a usable number is flagged by numerBezLiczby, and the page then shows
    // 0 after the write.
    QTEST(zapis.numerBezLiczby ? QStringLiteral("0") : numer, "numerPo");
    QCOMPARE(zapis.dane.Punkty[1], 4294967295u);
    QCOMPARE(zapis.dane.Punkty[2], 0u);

    QVERIFY(zapiszKarteKlienta(czytnik.link, z).gotowe());
    TDaneKlienta odczytane;
    QString tekstDaty;
    QCOMPARE(czytajDaneKlienta(czytnik.link, odczytane, tekstDaty), KodBledu(0));
    TDaneKlienta oczekiwane = zapis.dane;
    // The card keeps two digits of the year and a read puts them in the current century. Integer
    // division drops the rest: in 2026, 2026 / 100 * 100 is 2000, so a date from 1999 is expected
    // back as 2099.
    oczekiwane.DataWaznosci.setDate(QDate::currentDate().year() / 100 * 100 + data.year() % 100,
                                    data.month(), data.day());
    QCOMPARE(odczytane, oczekiwane);
    QCOMPARE(tekstDaty, data.toString(QStringLiteral("yy-MM-dd")));
}

void TestKartaKlienta::zapisKolejnosc()
{
    QFETCH(bool, nadpisywanie);
    CzytnikTestowy czytnik(kartaWzorcowa());
    ZawartoscStronyKlienta z = pustaStrona();
    for (int i = 0; i < 8; ++i)
        z.lvRekordyPunktowe[i] = kWierszePunktow[i];
    z.cbNadpisywanie = nadpisywanie;

    const WynikKartyKlienta wynik = zapiszKarteKlienta(czytnik.link, z);
    QCOMPARE(wynik.rodzaj, Rodzaj::Gotowe);
    // The status and the four fields go out whatever the switch says; the eight record commands
    // are added only when it is on.
    std::vector<int> oczekiwane{1, 6, 7, 8, 21};
    if (nadpisywanie)
        oczekiwane.insert(oczekiwane.end(), 8, 9);
    QCOMPARE(czytnik.komendy(), oczekiwane);
    if (nadpisywanie) {
        // The record's number, then its value with the lowest byte first: FF C9 9A 3B is
        // 0x3B9AC9FF, which is 999999999.
        QCOMPARE(czytnik.reader.log[5].sent, rawBytes({1, 0xFF, 0xC9, 0x9A, 0x3B}));
        for (int n = 2; n <= 8; ++n)
            QCOMPARE(std::uint8_t(czytnik.reader.log[4 + n].sent[0]), std::uint8_t(n));
        const std::array<std::uint32_t, 8> naKarcie{999999999, 1, 2, 3, 4, 5, 6, 0};
        QCOMPARE(czytnik.reader.card().customer.points, naKarcie);
    } else {
        // With the switch off the points stay as they were on the card, even though the page held
        // other values.
        QCOMPARE(czytnik.reader.card().customer.points, kartaWzorcowa().customer.points);
    }
    // Cleared after every complete write, so overwriting the points has to be chosen again for the
    // next card.
    QVERIFY(!z.cbNadpisywanie);
    QVERIFY(czytnik.link.calls.back() != "close");
    QCOMPARE(czytnik.link.openPort(), std::uint8_t(1));
}

void TestKartaKlienta::zapisPrzerwany()
{
    QFETCH(int, komenda);
    QFETCH(int, ktore);
    QFETCH(int, kod);
    QFETCH(int, zapisanych);
    QFETCH(bool, nadpisywaniePo);
    CzytnikTestowy czytnik(kartaWzorcowa());
    czytnik.reader.injectFault({Fault::Kind::Code, komenda, ktore, std::uint8_t(kod)});
    ZawartoscStronyKlienta z = pustaStrona();
    // Each field must differ from the template card, because the checks below recognise a written
    // field by its having changed.
    z.seNumerKarty = QStringLiteral("42");
    z.dtData = QDateTime(QDate(2030, 3, 4), QTime(0, 0));
    z.eNazwaUz = QStringLiteral("NOWY");
    z.eNIP = QStringLiteral("999");
    for (int i = 0; i < 8; ++i)
        z.lvRekordyPunktowe[i] = QString::number(1000 + i);
    z.cbNadpisywanie = true;

    const WynikKartyKlienta wynik = zapiszKarteKlienta(czytnik.link, z);
    QCOMPARE(wynik.rodzaj, Rodzaj::BladCzytnika);
    QCOMPARE(int(wynik.kod), kod);
    // wRekordach separates a failure among the points records, when the four fields are already on
    // the card, from a failure in the fields themselves.
    QCOMPARE(wynik.wRekordach, komenda == 9);
    QCOMPARE(z.cbNadpisywanie, nadpisywaniePo);
    // Unlike a failed read, a failed write does not end by closing the port.
    QVERIFY(czytnik.link.calls.back() != "close");

    // The card is written field by field: the fields before the failure hold the new values.
    const CustomerMemory& m = czytnik.reader.card().customer;
    const CustomerMemory stara = kartaWzorcowa().customer;
    // A field equals its old value exactly when the write did not get to it. With zapisanych at 2
    // the number and the date are new, the name and the NIP still old.
    QCOMPARE(m.number == stara.number, zapisanych < 1);
    QCOMPARE(m.expiry == stara.expiry, zapisanych < 2);
    QCOMPARE(m.name == stara.name, zapisanych < 3);
    QCOMPARE(m.nip == stara.nip, zapisanych < 4);
    if (komenda == 9) {
        // Records 1 and 2 written, 3 failed, 4 to 8 not sent.
        QCOMPARE(m.points[0], 1000u);
        QCOMPARE(m.points[1], 1001u);
        QCOMPARE(m.points[2], stara.points[2]);
        QCOMPARE(m.points[7], stara.points[7]);
        // One status command, four fields and three records, the failing third one included.
        QCOMPARE(int(czytnik.reader.log.size()), 1 + 4 + 3);
    } else {
        QCOMPARE(m.points, stara.points);
        // One status command, the fields written and the one that failed: 4 entries when two
        // fields got through.
        QCOMPARE(int(czytnik.reader.log.size()), 1 + zapisanych + 1);
    }
}

void TestKartaKlienta::zapisOdmowaKarty()
{
    // Built without a card, which gives the empty reader this test needs.
    CzytnikTestowy czytnik;
    ZawartoscStronyKlienta z = pustaStrona();
    z.cbNadpisywanie = true;

    const WynikKartyKlienta wynik = zapiszKarteKlienta(czytnik.link, z);
    QCOMPARE(wynik.rodzaj, Rodzaj::OdmowaKarty);
    QCOMPARE(wynik.komunikat, QStringLiteral("BRAK KARTY W CZYTNIKU"));
    QCOMPARE(czytnik.komendy(), std::vector<int>{1});
    // The switch is cleared by a write that was done, not by one that was refused, so the
    // operator's choice survives until a card is there.
    QVERIFY(z.cbNadpisywanie);
}

void TestKartaKlienta::zapisIOdczytInnegoStulecia()
{
    // 29 February 2000 goes out as 00-02-29 and comes back as itself; 1 May 1999 comes back
    // in this century, which lies beyond the picker's latest date.
    CzytnikTestowy czytnik(kartaWzorcowa());
    ZawartoscStronyKlienta z = pustaStrona();
    z.dtData = QDateTime(QDate(2000, 2, 29), QTime(0, 0));
    QCOMPARE(zapiszKarteKlienta(czytnik.link, z).rodzaj, Rodzaj::Gotowe);
    // Puts another date on the page first, so that finding 29 February 2000 afterwards proves it
    // came from the card.
    z.dtData = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    QCOMPARE(odczytajKarteKlienta(czytnik.link, z, zakresOdDzis()).rodzaj, Rodzaj::Gotowe);
    QCOMPARE(z.dtData.date(), QDate(2000, 2, 29));

    // The whole write refuses 1 May 1999; the step routine sends its digits as they are.
    z.dtData = QDateTime(QDate(1999, 5, 1), QTime(0, 0));
    QCOMPARE(zapiszKarteKlienta(czytnik.link, z, zakresDatyWaznosci(kDzienZakresu)).rodzaj,
             Rodzaj::DataNieDoZapisu);
    // The card still holds the date of the first write: the refused one changed nothing.
    QCOMPARE(bajtyPola(czytnik.reader.card().customer.expiry), QByteArray("000229"));
    // The step routine takes ready digits and makes no range check; that check belongs to the
    // whole write. This is how the test gets a date onto the card that a read must refuse.
    QCOMPARE(ZapiszDateWaznosci(czytnik.link, dataNaCyfry(QDate(1999, 5, 1))), KodBledu(0));
    QCOMPARE(bajtyPola(czytnik.reader.card().customer.expiry), QByteArray("990501"));
    const WynikKartyKlienta wynik =
        odczytajKarteKlienta(czytnik.link, z, zakresDatyWaznosci(kDzienZakresu));
    QCOMPARE(wynik.rodzaj, Rodzaj::ZlaData);
    QCOMPARE(wynik.komunikat,
             QStringLiteral("Data ważności 99-05-01 wykracza poza dopuszczalny zakres"));
}

void TestKartaKlienta::zapisDaty()
{
    // A date a read could not give back is refused before any reader command, the card check
    // included; the page's content stays as it was. The edges of the range are written.
    QFETCH(QDate, data);
    QFETCH(QString, komunikat);
    CzytnikTestowy czytnik(kartaWzorcowa());
    ZawartoscStronyKlienta z = pustaStrona();
    // A write can replace the number's text and clears the switch, so both are set to values that
    // would show a refused write touching the page.
    z.seNumerKarty = QStringLiteral("12a");
    z.dtData = QDateTime(data, QTime(10, 20, 30));
    z.cbNadpisywanie = true;
    const ZawartoscStronyKlienta przed = z;

    const WynikKartyKlienta wynik =
        zapiszKarteKlienta(czytnik.link, z, zakresDatyWaznosci(kDzienZakresu));
    // An empty text in the row means that the date is accepted.
    if (komunikat.isEmpty()) {
        QCOMPARE(wynik.rodzaj, Rodzaj::Gotowe);
        QCOMPARE(bajtyPola(czytnik.reader.card().customer.expiry), dataNaCyfry(data));
        QCOMPARE(odczytajKarteKlienta(czytnik.link, z, zakresDatyWaznosci(kDzienZakresu)).rodzaj,
                 Rodzaj::Gotowe);
        // Only the six digits of the date go to the card; the time comes back because the read
        // keeps the one already on the page.
        QCOMPARE(z.dtData, QDateTime(data, QTime(10, 20, 30)));
        // The checks below hold for refused dates only, where nothing was sent.
        return;
    }
    QCOMPARE(wynik.rodzaj, Rodzaj::DataNieDoZapisu);
    QCOMPARE(wynik.komunikat, komunikat);
    QVERIFY(czytnik.reader.log.empty());
    QVERIFY(czytnik.link.calls.empty());
    QCOMPARE(z, przed);
    // The same text is available directly, without attempting a write.
    QCOMPARE(dataPozaKarta(data, zakresDatyWaznosci(kDzienZakresu)), komunikat);
}

void TestKartaKlienta::zakresKarty_data()
{
    // The dates a card takes: the current century, within the picker's range.
    QTest::addColumn<QDate>("najwczesniejsza");
    QTest::addColumn<QDate>("najpozniejsza");
    QTest::addColumn<QDate>("odNaKarcie");
    QTest::addColumn<QDate>("doNaKarcie");
    // A two-digit year falls in the current century, so 00-01-01 yields its first day: 1 January
    // 2000 during the 2000s, which makes the last day 31 December 2099.
    const QDate stulecie = StrToDate(QStringLiteral("00-01-01")).value_or(QDate());
    const QDate koniecStulecia = stulecie.addYears(100).addDays(-1);
    // The lower edge lies far before the century and is raised to its first day; the upper edge is
    // inside it and stays.
    QTest::newRow("program") << QDate(100, 1, 1) << kDzienZakresu.addDays(18250) << stulecie
                             << kDzienZakresu.addDays(18250);
    // Both edges lie inside the century, so nothing is cut.
    QTest::newRow("zakres w stuleciu") << stulecie.addYears(10) << stulecie.addYears(20)
                                       << stulecie.addYears(10) << stulecie.addYears(20);
    // Both edges lie outside, so the whole century is left and no more.
    QTest::newRow("zakres szerszy")
        << QDate(1900, 1, 1) << QDate(2300, 1, 1) << stulecie << koniecStulecia;
}

void TestKartaKlienta::zakresKarty()
{
    QFETCH(QDate, najwczesniejsza);
    QFETCH(QDate, najpozniejsza);
    // The result is the overlap of the given range and the current century.
    const ZakresDaty naKarcie = zakresNaKarcie({najwczesniejsza, najpozniejsza});
    QTEST(naKarcie.najwczesniejsza, "odNaKarcie");
    QTEST(naKarcie.najpozniejsza, "doNaKarcie");
    // Its edges go onto the card, the days beyond them do not.
    const ZakresDaty zakres{najwczesniejsza, najpozniejsza};
    QCOMPARE(dataPozaKarta(naKarcie.najwczesniejsza, zakres), QString());
    QCOMPARE(dataPozaKarta(naKarcie.najpozniejsza, zakres), QString());
    // In the first row this day is inside the given range but in the previous century, so the
    // century alone must be enough to refuse it.
    QVERIFY(!dataPozaKarta(naKarcie.najwczesniejsza.addDays(-1), zakres).isEmpty());
    // In the last row this is the first day of the next century; its digits would read back as the
    // first day of the current one.
    QVERIFY(!dataPozaKarta(naKarcie.najpozniejsza.addDays(1), zakres).isEmpty());
}

// Creates the plain QCoreApplication that bezOkna checks for. The moc include has to follow
// because the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestKartaKlienta)
#include "tst_kartaklienta.moc"
