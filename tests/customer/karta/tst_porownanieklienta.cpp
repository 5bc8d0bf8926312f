// Comparing a customer card with what a write sent: values in their written form (the
// number's 40 bits, the date's six digits, texts as a read gives them back, the points
// records only when written), the lines in field terms and their order.
#include "przypadkiklienta.h"

#include "customer/karta/kartaklienta.h"
#include "customer/karta/porownanieklienta.h"

#include <QtTest>

using namespace przypadki;

// Lets an OdczytKlienta travel through QVariant, which addColumn and QFETCH need for the naKarcie
// column. It must stand outside the anonymous namespace and before the first use as a column type.
Q_DECLARE_METATYPE(OdczytKlienta)

namespace {

// The card as a read gives it back.
OdczytKlienta karta(std::uint64_t numer, const QString& data, const QString& nazwa,
                    const QString& nip, const std::array<std::uint32_t, 8>& punkty = {})
{
    // The date is set only as text in tekstDaty, beside dane, so a row can give the six digits
    // exactly as the card shows them. Without a punkty argument all eight records are zero.
    OdczytKlienta k;
    k.dane.NumerKarty = numer;
    k.tekstDaty = data;
    k.dane.NazwaKlienta = nazwa;
    k.dane.NIP = nip;
    k.dane.Punkty = punkty;
    return k;
}

} // namespace

// Q_OBJECT in a .cpp file needs the matching .moc included at the end, or the slots have no
// meta-object code to run them by.
class TestPorownanieKlienta : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with porownanie() by the _data suffix and runs that slot once for each
    // row.
    void porownanie_data();
    void porownanie();
    void wPliku();
};

void TestPorownanieKlienta::porownanie_data()
{
    // The first five columns are what the page held, naKarcie is what was read afterwards, and
    // roznice is the exact list of lines expected. Each row must stream its values in this order
    // and with these types.
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QStringList>("punkty"); // empty: cbNadpisywanie unchecked
    QTest::addColumn<OdczytKlienta>("naKarcie");
    QTest::addColumn<QStringList>("roznice");

    const QDate maj26(2026, 5, 14);
    const QStringList punkty{"0", "0", "0", "120", "0", "0", "0", "0"};
    // The same records as punkty above, as numbers instead of the page's texts.
    const std::array<std::uint32_t, 8> punktyKarty{0, 0, 0, 120, 0, 0, 0, 0};

    QTest::newRow("wszystko zgodne")
        << "1234" << maj26 << "ŁÓDŹ"
        << "123-456-78-90" << punkty
        << karta(1234, "26-05-14", "ŁÓDŹ", "123-456-78-90", punktyKarty) << QStringList{};
    QTest::newRow("numer") << "1234" << maj26 << ""
                           << "" << QStringList{} << karta(1235, "26-05-14", "", "")
                           << QStringList{"Numer karty: zapisano 1234, na karcie 1235"};
    // 1099511627776 is 2^40, one more than 40 bits can hold. The written form is 0, so a card
    // holding 0 is no difference.
    QTest::newRow("numer ponad 40 bitami zapisany jako 0")
        << "1099511627776" << maj26 << ""
        << "" << QStringList{} << karta(0, "26-05-14", "", "") << QStringList{};
    // The digits before the letter are not used: the expected line says 0, not 12.
    QTest::newRow("numer, ktory nie jest liczba, zapisany jako 0")
        << "12a" << maj26 << ""
        << "" << QStringList{} << karta(5, "26-05-14", "", "")
        << QStringList{"Numer karty: zapisano 0, na karcie 5"};
    // Six digits drop the century, so 1999-05-01 is compared as 99-05-01.
    QTest::newRow("data innego stulecia w szesciu cyfrach")
        << "1" << QDate(1999, 5, 1) << ""
        << "" << QStringList{} << karta(1, "99-05-01", "", "") << QStringList{};
    QTest::newRow("data") << "1" << maj26 << ""
                          << "" << QStringList{} << karta(1, "36-05-14", "", "")
                          << QStringList{"Data ważności: zapisano 26-05-14, na karcie 36-05-14"};
    QTest::newRow("blanki na koncu nazwy wracaja obciete")
        << "1" << maj26 << "JAN  "
        << "" << QStringList{} << karta(1, "26-05-14", "JAN", "") << QStringList{};
    QTest::newRow("znak, ktory odczyt zamienia na litere")
        << "1" << maj26 << "A©"
        << "" << QStringList{} << karta(1, "26-05-14", "Aę", "") << QStringList{};
    // 36 characters on the page; the last four never reach the comparison.
    QTest::newRow("nazwa ucieta do 32 znakow")
        << "1" << maj26 << QString(32, u'a') + "bbbb"
        << "" << QStringList{} << karta(1, "26-05-14", QString(32, u'a'), "") << QStringList{};
    QTest::newRow("nazwa") << "1" << maj26 << "JAN"
                           << "" << QStringList{} << karta(1, "26-05-14", "KAN", "")
                           << QStringList{"Nazwa klienta: zapisano „JAN”, na karcie „KAN”"};
    // An empty text on the card is still compared and shown as empty quotes.
    QTest::newRow("pusta nazwa na karcie")
        << "1" << maj26 << "Ł"
        << "" << QStringList{} << karta(1, "26-05-14", "", "")
        << QStringList{"Nazwa klienta: zapisano „Ł”, na karcie „”"};
    QTest::newRow("NIP uciety do 13 znakow")
        << "1" << maj26 << ""
        << "12345678901234" << QStringList{} << karta(1, "26-05-14", "", "1234567890123")
        << QStringList{};
    QTest::newRow("NIP") << "1" << maj26 << ""
                         << "1234567890" << QStringList{} << karta(1, "26-05-14", "", "1234567891")
                         << QStringList{"NIP: zapisano „1234567890”, na karcie „1234567891”"};
    // The card's nines would give eight lines if the records took part.
    QTest::newRow("rekordy niezapisane nie sa porownywane")
        << "1" << maj26 << ""
        << "" << QStringList{} << karta(1, "26-05-14", "", "", {9, 9, 9, 9, 9, 9, 9, 9})
        << QStringList{};
    // Records are numbered from 0 in the lines, so the fourth value is "Rekord 3".
    QTest::newRow("rekord 3") << "1" << maj26 << ""
                              << "" << punkty
                              << karta(1, "26-05-14", "", "", {0, 0, 0, 100, 0, 0, 0, 0})
                              << QStringList{"Rekord 3: zapisano 120, na karcie 100"};
    // -1 wraps to 2^32 - 1, and "x" in the last place counts as 0, which is what the card holds
    // there.
    QTest::newRow("rekord -1 zapisany jako 4294967295")
        << "1" << maj26 << ""
        << "" << QStringList{"-1", "0", "0", "0", "0", "0", "0", "x"}
        << karta(1, "26-05-14", "", "", {4294967295u, 0, 0, 0, 0, 0, 0, 0}) << QStringList{};
    // The four page fields and the last record differ, which fixes the order of the lines; records
    // 0 to 6 match and add none.
    QTest::newRow("kolejnosc pol karty")
        << "7" << maj26 << "A"
        << "B" << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}
        << karta(8, "26-05-15", "C", "D", {1, 2, 3, 4, 5, 6, 7, 0})
        << QStringList{"Numer karty: zapisano 7, na karcie 8",
                       "Data ważności: zapisano 26-05-14, na karcie 26-05-15",
                       "Nazwa klienta: zapisano „A”, na karcie „C”",
                       "NIP: zapisano „B”, na karcie „D”", "Rekord 7: zapisano 8, na karcie 0"};
}

void TestPorownanieKlienta::porownanie()
{
    QFETCH(QString, numer);
    QFETCH(QDate, data);
    QFETCH(QString, nazwa);
    QFETCH(QString, nip);
    QFETCH(QStringList, punkty);
    QFETCH(OdczytKlienta, naKarcie);
    ZawartoscStronyKlienta z = stronaKlienta(numer, data, nazwa, nip);
    // A list that is not empty must have eight entries, since the loop indexes all of them.
    if (!punkty.isEmpty()) {
        for (int k = 0; k < 8; ++k)
            z.lvRekordyPunktowe[k] = punkty[k];
        // Without this switch the records would count as not written and be left out of the
        // comparison.
        z.cbNadpisywanie = true;
    }
    // The page is first turned into its written form, then compared with the card, and only then
    // are the differences worded; kZapisano gives the "zapisano" in each line.
    QTEST(opisyRoznic(roznicePoZapisie(postacZapisu(z), naKarcie), kZapisano), "roznice");
}

// Against a data file the same fields, the expected value named as the file's.
void TestPorownanieKlienta::wPliku()
{
    // The file's content has the same type as a card read, so karta() builds both sides. They
    // differ only in record 0, 5 against 6.
    const OdczytKlienta plik = karta(1234, "26-05-14", "JAN", "1", {5, 0, 0, 0, 0, 0, 0, 0});
    const OdczytKlienta naKarcie = karta(1234, "26-05-14", "JAN", "1", {6, 0, 0, 0, 0, 0, 0, 0});
    // The last argument decides whether the records are compared: false hides the one difference,
    // true reports it.
    QVERIFY(porownajKlienta(plik, naKarcie, false).isEmpty());
    const Roznice roznice = porownajKlienta(plik, naKarcie, true);
    // A failed QCOMPARE leaves the slot, so roznice[0] below is not reached on an empty list.
    QCOMPARE(roznice.size(), 1);
    QCOMPARE(opisRoznicy(roznice[0], kWPliku), "Rekord 0: w pliku 5, na karcie 6");
}

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPorownanieKlienta)
#include "tst_porownanieklienta.moc"
