// The batch list: its encodings and separators, quoted fields, the header, and the check of
// every row (which field, why), so that no bad row reaches a card.
#include "batchlist.h"

#include "platform/core/cp1250.h"

#include <QTest>

using cardtool::BatchList;
using cardtool::BatchRow;
using cardtool::RowRules;

namespace {

// The day the checks take as today; a card read takes dates up to 18250 days later.
const QDate kToday(2026, 12, 15);
// Only the check-digit switch and the day are given here. Tests that need to set the fields for
// expired dates or formulas build their own RowRules, so a change to this constant does not reach
// them.
const RowRules kRules{true, kToday};

// Reads under kRules and hands back an empty list on refusal, so nothing filled in before the
// failure reaches a test. The error is written only on failure: a caller's fresh string stays
// empty on success, which the error.isEmpty() checks rely on. A caller that passes no error sees a
// refusal as a row count of 0.
BatchList read(const QByteArray& bytes, QString* error = nullptr)
{
    BatchList list;
    QString e;
    if (!cardtool::readBatchList(bytes, kRules, list, e)) {
        if (error)
            *error = e;
        return {};
    }
    return list;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named with the suffix _data fills the table
// for the slot without it, which then runs once for each table row. QFETCH and QTEST find a column
// by its name and type, so renaming or retyping one means changing both slots.
class TestBatchList : public QObject
{
    Q_OBJECT

private slots:
    // The problems column is compared as a whole list, so the wording, the number and the order of
    // the messages are all fixed by these rows.
    void rowCheck_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nip");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("points"); // punkty0..7 joined by '|'; empty: no columns
        QTest::addColumn<bool>("nipCheck");
        QTest::addColumn<QStringList>("problems");

        const QString good = QStringLiteral("2027-05-14");
        // Ten digits and three hyphens make exactly the 13 characters a card holds, so this value
        // also covers the length limit from the good side.
        const QString nip = QStringLiteral("526-000-12-46");
        QTest::newRow("poprawny") << "1234"
                                  << "JAN KOWALSKI ŁÓDŹ" << nip << good << "" << true
                                  << QStringList{};
        // 1099511627775 is 2^40 - 1, the largest number that fits. An empty name and an empty NIP
        // are no problem. For the two-digit year the test asks only that a valid date comes out,
        // not which century it got.
        QTest::newRow("rok dwucyfrowy, NIP pusty") << "1099511627775"
                                                   << ""
                                                   << ""
                                                   << "27-05-14"
                                                   << "" << true << QStringList{};
        QTest::newRow("numer z literą")
            << "12a"
            << "A" << nip << good << "" << true
            << QStringList{"numer: „12a” nie jest liczbą całkowitą bez znaku"};
        QTest::newRow("numer ujemny") << "-5"
                                      << "A" << nip << good << "" << true
                                      << QStringList{"numer: „-5” nie jest liczbą całkowitą bez "
                                                     "znaku"};
        QTest::newRow("brak numeru")
            << ""
            << "A" << nip << good << "" << true << QStringList{"numer: brak numeru"};
        // 2^40, one above the accepted maximum. It is still a well-formed number, so it must get
        // the range message and not the one given for "12a".
        QTest::newRow("numer ponad 40 bitów")
            << "1099511627776"
            << "A" << nip << good << "" << true
            << QStringList{"numer: 1099511627776 nie mieści się w 40 bitach karty (najwyżej "
                           "1099511627775)"};
        // Zero parses and fits in 40 bits, so neither of those checks catches it; it needs a
        // refusal of its own.
        QTest::newRow("numer 0") << "0"
                                 << "A" << nip << good << "" << true
                                 << QStringList{"numer: 0 to numer czystej karty"};
        // Too long by one character. Only the length is told, with no second message about the
        // check digit.
        QTest::newRow("NIP za długi") << "1"
                                      << "A"
                                      << "12345678901234" << good << "" << true
                                      << QStringList{"nip: 14 znaków, karta mieści 13"};
        QTest::newRow("NIP ze spacją")
            << "1"
            << "A"
            << "12 34" << good << "" << true
            << QStringList{"nip: „12 34” zawiera znaki inne niż cyfry i „-”"};
        // The length and the characters are right, so only the check digit can refuse it: the
        // weighted sum is 230, which leaves 10 modulo 11, and no single digit equals 10.
        QTest::newRow("NIP z błędną cyfrą kontrolną")
            << "1"
            << "A"
            << "123-456-78-90" << good << "" << true
            << QStringList{"nip: 123-456-78-90 ma błędną cyfrę kontrolną"};
        // The same NIP as in the row above, accepted once nipCheck is false.
        QTest::newRow("NIP bez kontroli")
            << "1"
            << "A"
            << "123-456-78-90" << good << "" << false << QStringList{};
        // validNip refuses nine digits, as nipCheckDigit shows, yet the row passes with the check
        // switched on. The row check therefore must not demand validNip of every NIP that is
        // filled in.
        QTest::newRow("NIP z dziewięcioma cyframi")
            << "1"
            << "A"
            << "123456789" << good << "" << true << QStringList{};
        // The limit counts bytes in code page 852, where Ż takes one byte. Counted in UTF-8 this
        // name would be 66 bytes, and the 32-character name below, at 64, would be refused too.
        QTest::newRow("nazwa 33 bajty")
            << "1" << QString(33, u'Ż') << nip << good << "" << true
            << QStringList{"nazwa: 33 bajtów w stronie kodowej 852, karta mieści 32"};
        QTest::newRow("nazwa 32 bajty")
            << "1" << QString(32, u'Ż') << nip << good << "" << true << QStringList{};
        // Ω stands twice in the name but is listed once, and the characters come in order of first
        // appearance. The euro sign is not listed, so it must pass.
        QTest::newRow("znaki, których karta nie przechowa")
            << "1"
            << "Ωmega © Ω €" << nip << good << "" << true
            << QStringList{"nazwa: karta nie przechowa znaków „Ω”, „©”"};
        // Characters that would not show inside quotes are named by their code.
        QTest::newRow("znaki sterujące nazwane")
            << "1"
            << QStringLiteral("A\tB") + QChar(0) +
                   QStringLiteral("C\x1B"
                                  "D\u2003E")
            << nip << good << "" << true
            << QStringList{"nazwa: karta nie przechowa znaków U+0009 (tabulator), U+0000 (NUL), "
                           "U+001B, U+2003"};
        // The dates a card takes: the current century, up to 18250 days after today.
        const QString cardRange =
            QStringLiteral("(od %1 do %2)")
                .arg(QStringLiteral("%1-01-01").arg(QDate::currentDate().year() / 100 * 100),
                     kToday.addDays(18250).toString(Qt::ISODate));
        // In the same century as kToday but past the upper bound: 18250 days after 2026-12-15 is
        // 2076-12-02, thirteen leap days short of fifty years.
        QTest::newRow("data za późna")
            << "1"
            << "A" << nip << "2099-12-31"
            << "" << true
            << QStringList{"data_wazn: 2099-12-31 poza datami, które karta przechowa i odczyt "
                           "przyjmie " +
                           cardRange};
        // This date is also before kToday, but only the range message is expected; the message
        // about an expired date must not be added to it.
        QTest::newRow("inne stulecie")
            << "1"
            << "A" << nip << "1999-05-01"
            << "" << true
            << QStringList{"data_wazn: 1999-05-01 poza datami, które karta przechowa i odczyt "
                           "przyjmie " +
                           cardRange};
        // The shape is right but February has no 30th day, so the check has to go by the calendar
        // and not by the pattern alone.
        QTest::newRow("nie data") << "1"
                                  << "A" << nip << "2027-02-30"
                                  << "" << true
                                  << QStringList{"data_wazn: „2027-02-30” nie jest datą (rr-mm-dd "
                                                 "lub rrrr-mm-dd)"};
        QTest::newRow("brak daty") << "1"
                                   << "A" << nip << ""
                                   << "" << true << QStringList{"data_wazn: brak daty"};
        // The third part is empty and counts as 0, and 999999999 is the largest value accepted.
        QTest::newRow("punkty poprawne, puste to 0")
            << "1"
            << "A" << nip << good << "0|1||999999999|5|6|7|8" << true << QStringList{};
        // Good columns between the bad ones add no message, and each message carries its own
        // column number. 4294967296 is 2^32: cut to 32 bits it would become 0 and pass, so it must
        // be compared before any narrowing.
        QTest::newRow("punkty złe")
            << "1"
            << "A" << nip << good << "x|0|1000000000|0|0|0|0|4294967296" << true
            << QStringList{"punkty0: „x” nie jest liczbą całkowitą bez znaku",
                           "punkty2: 1000000000 to więcej niż 999999999, najwięcej punktów, jakie "
                           "przyjmuje edytor kart",
                           "punkty7: 4294967296 to więcej niż 999999999, najwięcej punktów, jakie "
                           "przyjmuje edytor kart"};
        // Checking goes on after the first bad field, and the messages follow the order number,
        // NIP, date. The empty name adds nothing.
        QTest::newRow("kilka pól naraz")
            << "x"
            << ""
            << "1-2-3-4-5-6-7-8"
            << ""
            << "" << true
            << QStringList{"numer: „x” nie jest liczbą całkowitą bez znaku",
                           "nip: 15 znaków, karta mieści 13", "data_wazn: brak daty"};
    }
    // A date before today is refused unless --pozwol-przeterminowane allows it; today is
    // good.
    void expiredDates_data()
    {
        QTest::addColumn<QDate>("expiry");
        QTest::addColumn<bool>("allowExpired");
        QTest::addColumn<QStringList>("problems");
        const QDate yesterday = kToday.addDays(-1);
        QTest::newRow("dziś") << kToday << false << QStringList{};
        // One day before kToday is the nearest date that counts as expired, so this row and the
        // one above pin both sides of the limit.
        QTest::newRow("wczoraj")
            << yesterday << false
            << QStringList{QStringLiteral("data_wazn: %1 już minęła (dziś %2; opcja "
                                          "--pozwol-przeterminowane pozwala ją zapisać)")
                               .arg(yesterday.toString(Qt::ISODate), kToday.toString(Qt::ISODate))};
        QTest::newRow("wczoraj, pozwolono") << yesterday << true << QStringList{};
    }
    void expiredDates()
    {
        QFETCH(QDate, expiry);
        QFETCH(bool, allowExpired);
        BatchRow row;
        row.number = QStringLiteral("1");
        row.name = QStringLiteral("A");
        row.expiry = expiry.toString(Qt::ISODate);
        // The row has no points columns and its NIP stays empty, so the date is the only field
        // that can raise a problem.
        cardtool::checkRow(row, false, {true, kToday, allowExpired});
        QTEST(row.problems, "problems");
        // A refused date must not stay behind in expiryDate: it is valid exactly when the row has
        // no problems.
        QCOMPARE(row.expiryDate.isValid(), row.problems.isEmpty());
    }

    // Builds a row by hand and calls checkRow directly, so these cases do not depend on how a list
    // is decoded or split into fields.
    void rowCheck()
    {
        QFETCH(QString, points);
        QFETCH(bool, nipCheck);
        BatchRow row;
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, nip);
        QFETCH(QString, expiry);
        row.number = number;
        row.name = name;
        row.nip = nip;
        row.expiry = expiry;
        // Splitting keeps empty parts, so "0|1||999999999|5|6|7|8" gives eight parts with the
        // third one empty.
        const QStringList p = points.split(u'|');
        // A points value that is not empty must have eight parts, since p.at(k) has no fallback.
        // An empty one would still split into a single part, which is why the loop tests points
        // itself and not the size of p.
        for (int k = 0; k < 8 && !points.isEmpty(); ++k)
            row.points[k] = p.at(k);
        // The second argument tells whether the list has points columns at all, which is different
        // from having them with empty values.
        cardtool::checkRow(row, !points.isEmpty(), {nipCheck, kToday});
        QTEST(row.problems, "problems");
        if (row.problems.isEmpty()) {
            // Compared as text, so a row expected to pass must give its number without leading
            // zeros; "05" would be read as 5 and fail here.
            QCOMPARE(QString::number(row.cardNumber), number);
            QVERIFY(row.expiryDate.isValid());
        }
    }

    // The first nine digits are weighted 6, 5, 7, 2, 3, 4, 5, 6, 7, and the sum modulo 11 must
    // equal the tenth digit. validNip gets bare digits here, without hyphens.
    void nipCheckDigit_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("valid");
        // 30 + 10 + 42 + 0 + 0 + 0 + 5 + 12 + 28 = 127, and 127 modulo 11 is 6, the last digit.
        QTest::newRow("5260001246") << "5260001246" << true;
        // 42 + 35 + 49 = 126, which leaves 5.
        QTest::newRow("7770000005") << "7770000005" << true;
        // The first row with its last digit raised by one: the remainder is still 6, so 7 is
        // wrong.
        QTest::newRow("5260001247") << "5260001247" << false;
        // A sum giving 10 modulo 11 has no check digit.
        QTest::newRow("1234567890") << "1234567890" << false;
        QTest::newRow("za krótki") << "526000124" << false;
    }
    void nipCheckDigit()
    {
        QFETCH(QString, digits);
        QTEST(cardtool::validNip(digits), "valid");
    }

    // The list's encoding and separator, as the report is to follow them.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<QString>("separator");
        const QString header = QStringLiteral("numer;nazwa;nip;data_wazn\r\n");
        // The Polish letters make the encodings differ; a plain ASCII row would have the same
        // bytes in UTF-8 and Windows-1250.
        const QString row = QStringLiteral("7;Łódź Żółć;;2027-01-02\r\n");
        QTest::newRow("UTF-8") << (header + row).toUtf8() << true << false << ";";
        // The mark must be stripped before the header is matched, or the first column would not be
        // known as numer.
        QTest::newRow("UTF-8 ze znacznikiem")
            << QByteArray("\xEF\xBB\xBF") + (header + row).toUtf8() << true << true << ";";
        // In Windows-1250 Ł is the byte A3, which cannot begin a character in UTF-8, so these
        // bytes are not valid UTF-8.
        QTest::newRow("Windows-1250") << toCp1250(header + row) << false << false << ";";
        QTest::newRow("przecinki")
            << QString(header + row).replace(u';', u',').toUtf8() << true << false << ",";
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QString error;
        const BatchList list = read(bytes, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QTEST(list.utf8, "utf8");
        QTEST(list.byteOrderMark, "bom");
        // QTEST needs the type of the column, so the separator is turned into a QString first.
        QTEST(QString(list.separator), "separator");
        QCOMPARE(list.rows.size(), 1);
        QCOMPARE(list.rows[0].name, QStringLiteral("Łódź Żółć"));
        QCOMPARE(list.rows[0].problems, QStringList{});
    }

    // Quoted fields hold separators, quotes and line breaks; columns in any order and case;
    // blank rows count but are left out; a short row is told.
    void fieldsAndRows()
    {
        // The header reverses the usual column order and mixes case. The first name holds the
        // separator and doubled quotes, the third record has a line break inside quotes, and the
        // last record lacks its fourth field.
        const QByteArray bytes = "Data_Wazn;NIP;Nazwa;Numer\n"
                                 "2027-01-02;;\"KOWALSKI; \"\"JAN\"\"\";11\n"
                                 ";;;\n"
                                 "2027-01-02;;\"DWA\nWIERSZE\";12\n"
                                 "2027-01-02;;X\n";
        QString error;
        const BatchList list = read(bytes, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(list.rows.size(), 3);
        QCOMPARE(list.rows[0].row, 1);
        QCOMPARE(list.rows[0].name, QStringLiteral("KOWALSKI; \"JAN\""));
        QCOMPARE(list.rows[0].cardNumber, 11u);
        // The blank record was number 2, so the second row kept is number 3.
        QCOMPARE(list.rows[1].row, 3);
        QCOMPARE(list.rows[1].name, QStringLiteral("DWA\nWIERSZE"));
        // The quoted line break is read correctly as part of the name; it is the card that cannot
        // store it.
        QCOMPARE(list.rows[1].problems,
                 QStringList{"nazwa: karta nie przechowa znaków U+000A (nowy wiersz)"});
        // Numbers count records, not lines of text: the two-line name before this row raises the
        // count by one only.
        QCOMPARE(list.rows[2].row, 4);
        // Only the first message is compared, because the field that is cut off is the number, and
        // its absence may be told as well.
        QCOMPARE(list.rows[2].problems.first(), QStringLiteral("wiersz ma 3 pól, nagłówek 4"));
    }

    // Numbers are compared by value, so "05" repeats "5". The complaint goes to the later row and
    // names the earlier one; the row between them stays without problems.
    void repeatedNumber()
    {
        const BatchList list = read("numer,nazwa,nip,data_wazn\n5,A,,2027-01-01\n6,B,,2027-01-01\n"
                                    "05,C,,2027-01-01\n");
        QCOMPARE(list.rows.size(), 3);
        QCOMPARE(list.rows[1].problems, QStringList{});
        QCOMPARE(list.rows[2].problems, QStringList{"numer: 5 powtórzony z wiersza 1"});
    }

    void badHeader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // No bytes at all is an error, not a list with zero rows.
        QTest::newRow("pusta") << QByteArray() << "lista nie ma wiersza nagłówka";
        QTest::newRow("brak kolumny")
            << QByteArray("numer;nazwa;nip\n1;A;\n") << "brak kolumny data_wazn";
        QTest::newRow("nieznana kolumna")
            << QByteArray("numer;nazwa;nip;data_wazn;telefon\n")
            << "nieznana kolumna „telefon” (znane: numer, nazwa, nip, data_wazn, punkty0, "
               "punkty1, punkty2, punkty3, punkty4, punkty5, punkty6, punkty7)";
        QTest::newRow("część kolumn punktów")
            << QByteArray("numer;nazwa;nip;data_wazn;punkty0\n")
            << "kolumny punktów: potrzeba wszystkich od punkty0 do punkty7 albo żadnej";
        // NUMER repeats numer because column names are matched without regard to case.
        QTest::newRow("powtórzona kolumna") << QByteArray("numer;nazwa;nip;data_wazn;NUMER\n")
                                            << "kolumna numer powtórzona w nagłówku";
        // A list in another encoding is named so, not read as a header of garbage.
        const QString text = QStringLiteral("numer;nazwa;nip;data_wazn\r\n7;Łódź;;2027-01-02\r\n");
        // Writes each 16-bit unit byte by byte, so the result does not depend on the byte order of
        // the machine running the test.
        const auto utf16 = [&text](QSysInfo::Endian order, bool bom) {
            QByteArray out = bom ? (order == QSysInfo::LittleEndian ? QByteArray("\xFF\xFE")
                                                                    : QByteArray("\xFE\xFF"))
                                 : QByteArray();
            for (const QChar c : text) {
                const char lo = char(c.unicode() & 0xFF);
                const char hi = char(c.unicode() >> 8);
                out += order == QSysInfo::LittleEndian ? lo : hi;
                out += order == QSysInfo::LittleEndian ? hi : lo;
            }
            return out;
        };
        const auto named = [](const char* encoding) {
            return QStringLiteral("lista jest zapisana w kodowaniu %1 – ma być w UTF-8 albo "
                                  "Windows-1250 (w arkuszu: zapisz jako „CSV UTF-8”)")
                .arg(QLatin1String(encoding));
        };
        QTest::newRow("UTF-16 LE ze znacznikiem")
            << utf16(QSysInfo::LittleEndian, true) << named("UTF-16 LE");
        QTest::newRow("UTF-16 BE ze znacznikiem")
            << utf16(QSysInfo::BigEndian, true) << named("UTF-16 BE");
        // With no mark, the zero bytes are the clue that remains: in the ASCII header they fall at
        // odd offsets here and at even offsets in the big-endian row below.
        QTest::newRow("UTF-16 LE bez znacznika")
            << utf16(QSysInfo::LittleEndian, false) << named("UTF-16 LE");
        QTest::newRow("UTF-16 BE bez znacznika")
            << utf16(QSysInfo::BigEndian, false) << named("UTF-16 BE");
        // This mark begins with FF FE, the whole UTF-16 LE mark, so the longer one must be
        // recognised first. The explicit length keeps its two zero bytes.
        QByteArray utf32("\xFF\xFE\0\0", 4);
        // Two data bytes and two zeros are enough because the characters of the text all lie below
        // U+10000.
        for (const char32_t c : text.toUcs4())
            utf32 += char(c & 0xFF) + QByteArray(1, char((c >> 8) & 0xFF)) + QByteArray(2, '\0');
        QTest::newRow("UTF-32 LE ze znacznikiem") << utf32 << named("UTF-32 LE");
        QTest::newRow("UTF-32 LE bez znacznika") << utf32.mid(4) << named("UTF-32 LE");
        // The header line takes 26 bytes and "7;A" three more, so the zero byte is at offset 29
        // and is told as byte 30, counted from one. The length is passed because the constructor
        // would otherwise stop at that byte.
        QTest::newRow("bajt zerowy w tekście")
            << QByteArray("numer;nazwa;nip;data_wazn\n7;A\0B;;2027-01-02\n", 43)
            << "lista zawiera bajt zerowy (bajt 30) – to nie jest plik tekstowy; lista ma być w "
               "UTF-8 albo Windows-1250";
    }
    void badHeader()
    {
        QFETCH(QByteArray, bytes);
        BatchList list;
        QString error;
        QVERIFY(!cardtool::readBatchList(bytes, kRules, list, error));
        QTEST(error, "error");
    }

    // A quote where a field is not wholly quoted is told, never dropped; a field that would
    // start a formula is refused unless --pozwol-formuly; a quote that does not close, or a
    // stray one in the header, refuses the list.
    void quotesAndFormulas_data()
    {
        QTest::addColumn<QByteArray>("row"); // after the header numer;nazwa;nip;data_wazn
        QTest::addColumn<bool>("allowFormulas");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("problems"); // a one-element list "!…": the list's error
        // The field is quoted back in full in the message, so the expected name below keeps its
        // quotes as they were typed.
        const QString stray = QStringLiteral("nazwa: cudzysłów w polu „%1”, które nie jest całe "
                                             "ujęte w cudzysłów – pole z cudzysłowem trzeba ująć "
                                             "w cudzysłów, a cudzysłów w nim podwoić");
        const QString formula = QStringLiteral("%1: „%2” zaczyna się od „%3”, jak formuła arkusza "
                                               "kalkulacyjnego (opcja --pozwol-formuly pozwala "
                                               "ją zapisać)");
        const QString hyperlink = QStringLiteral("=HYPERLINK(\"x\")");
        // Both complaints are expected, the stray quote first. Allowing formulas, in the next row,
        // removes only the second.
        QTest::newRow("a formula with quotes, unquoted")
            << QByteArray("1;=HYPERLINK(\"x\");;2040-01-01") << false << hyperlink
            << QStringList{stray.arg(hyperlink), formula.arg("nazwa", hyperlink, "=")};
        QTest::newRow("the same, --pozwol-formuly")
            << QByteArray("1;=HYPERLINK(\"x\");;2040-01-01") << true << hyperlink
            << QStringList{stray.arg(hyperlink)};
        // Quoted and doubled properly, the same name comes out with no problem once formulas are
        // allowed.
        QTest::newRow("the same, quoted, --pozwol-formuly")
            << QByteArray("1;\"=HYPERLINK(\"\"x\"\")\";;2040-01-01") << true << hyperlink
            << QStringList{};
        // The field opens with a quote but goes on after the closing one, so it is kept raw: the
        // doubled quotes are not folded into one.
        QTest::newRow("text after the closing quote")
            << QByteArray("1;\"A\"\"B\"C;;2040-01-01") << false << "\"A\"\"B\"C"
            << QStringList{stray.arg("\"A\"\"B\"C")};
        QTest::newRow("a quote inside") << QByteArray("1;AB \"C\";;2040-01-01") << false
                                        << "AB \"C\"" << QStringList{stray.arg("AB \"C\"")};
        // Blanks outside the quotes are dropped, and the separator inside them still belongs to
        // the name.
        QTest::newRow("blanks around a quoted field")
            << QByteArray("1; \"A;B\" ;;2040-01-01") << false << "A;B" << QStringList{};
        // With "=" above, these are the starting characters tested. addRow formats its name like
        // printf, while newRow takes it as it stands.
        for (const char* start : {"+48 600", "-A", "@SUMA(A1)"})
            QTest::addRow("name %s", start)
                << QByteArray("1;") + start + ";;2040-01-01" << false << start
                << QStringList{formula.arg("nazwa", start, QString(QChar::fromLatin1(*start)))};
        // The value has 11 characters, only digits and a hyphen, and its check digit is right, so
        // the leading "-" is the only thing left to complain of.
        QTest::newRow("NIP -526") << QByteArray("1;A;-5260001246;2040-01-01") << false << "A"
                                  << QStringList{formula.arg("nip", "-5260001246", "-")};
        QTest::newRow("name @, --pozwol-formuly")
            << QByteArray("1;@A;;2040-01-01") << true << "@A" << QStringList{};
        // The open quote takes in everything after it, the second row included, so no row can be
        // relied on and the whole list is refused.
        QTest::newRow("a quote that does not close")
            << QByteArray("1;\"ANNA;;2040-01-01\n2;B;;2040-01-01\n") << false << ""
            << QStringList{"!cudzysłów otwarty w wierszu 1 nie jest zamknięty do końca listy"};
    }
    void quotesAndFormulas()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, allowFormulas);
        QFETCH(QStringList, problems);
        BatchList list;
        QString error;
        // The tested row has no line break after it, so the reader must also accept a last row
        // that ends with the input.
        const bool read = cardtool::readBatchList(
            "numer;nazwa;nip;data_wazn\n" + row, {true, kToday, false, allowFormulas}, list, error);
        // A problem that starts with "!" stands for an error of the whole list. The name column is
        // not looked at then, since there are no rows to compare.
        if (problems.size() == 1 && problems.first().startsWith(u'!')) {
            QVERIFY(!read);
            QCOMPARE(u'!' + error, problems.first());
            return;
        }
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(list.rows.size(), 1);
        QTEST(list.rows[0].name, "name");
        QCOMPARE(list.rows[0].problems, problems);
    }

    // The quote must be noticed before the column names are matched; otherwise the message would
    // be about an unknown column.
    void strayQuoteInHeader()
    {
        BatchList list;
        QString error;
        QVERIFY(!cardtool::readBatchList("numer;na\"zwa;nip;data_wazn\n", kRules, list, error));
        QCOMPARE(error, QStringLiteral("nagłówek: cudzysłów w polu „na\"zwa”, które nie jest całe "
                                       "ujęte w cudzysłów – pole z cudzysłowem trzeba ująć w "
                                       "cudzysłów, a cudzysłów w nim podwoić"));
    }

    // A field is quoted only when it holds the separator in use or a straight quote, so "a;b" is
    // quoted for ';' but not for ','. Straight quotes inside are doubled, while the typographic
    // ones are left alone.
    void csvField()
    {
        QCOMPARE(cardtool::csvField("a b", u';'), "a b");
        QCOMPARE(cardtool::csvField("a;b", u';'), "\"a;b\"");
        QCOMPARE(cardtool::csvField("a;b", u','), "a;b");
        QCOMPARE(cardtool::csvField("„x” \"y\"", u','), "\"„x” \"\"y\"\"\"");
    }
};

// Provides a main without a GUI application. The moc output is included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBatchList)
#include "tst_batchlist.moc"
