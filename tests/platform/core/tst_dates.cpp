/*
 * Converts dates and date-times to text and back in data-driven tests and compares the results
 * with fixed tables. Each `_data` method fills the table for the test it is named after, and that
 * test runs once per row. Where text is read, an invalid QDate or QDateTime in the expected column
 * means that the conversion returns no value. The conversions depend on shared conventions, the
 * separator and the order of the parts, which one test changes, so they are put back around each
 * run. Expected years for two-digit input are worked out from the current clock.
 */
#include "platform/core/dates.h"

#include <QTest>

namespace {

// Two-digit years lie in the century of the running clock, whatever year the tests run in.
int century()
{
    // Integer division drops the last two digits: 2026 / 100 * 100 is 2000, so a written 99 is
    // expected as 2099.
    return QDate::currentDate().year() / 100 * 100;
}

} // namespace

class TestDates : public QObject
{
    Q_OBJECT

private slots:
    // Qt calls `init()` and `cleanup()` around each test and each data row. A failing QCOMPARE
    // returns from the test at once, so a reset inside a test may not be reached; `cleanup()`
    // still runs.
    void init() { resetDateConventions(); }
    void cleanup() { resetDateConventions(); }
    void strToDate_data();
    void strToDate();
    void strToDateTime_data();
    void strToDateTime();
    void dateToStr_data();
    void dateToStr();
    void dateTimeToStrAddsTimeOnlyOffMidnight_data();
    void dateTimeToStrAddsTimeOnlyOffMidnight();
    void conventionsSteerConversion();
    void zeroDateAndMessage();
};

void TestDates::strToDate_data()
{
    const int c = century();
    const int year = QDate::currentDate().year();
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid: no date
    QTest::newRow("yy-mm-dd") << "26-05-14" << QDate(c + 26, 5, 14);
    QTest::newRow("one-digit parts") << "6-5-4" << QDate(c + 6, 5, 4);
    QTest::newRow("leading zeros count as digits") << "06-05-04" << QDate(c + 6, 5, 4);
    QTest::newRow("99 stays in this century") << "99-12-31" << QDate(c + 99, 12, 31);
    QTest::newRow("year 0") << "0-1-1" << QDate(c, 1, 1);
    QTest::newRow("four-digit year as written") << "1998-07-01" << QDate(1998, 7, 1);
    // Only years of one or two digits get the century added, so 126 is not read as century + 126.
    QTest::newRow("three-digit year as written") << "126-07-01" << QDate(126, 7, 1);
    // The number of digits written decides, not the value: "26" gets the century, "0026" does not.
    QTest::newRow("0026 is the year 26") << "0026-07-01" << QDate(26, 7, 1);
    QTest::newRow("blanks before parts and after") << " 26 - 5 -14  " << QDate(c + 26, 5, 14);
    // Two parts are month and day; the year comes from the clock.
    QTest::newRow("two parts: this year") << "05-14" << QDate(year, 5, 14);
    QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29);
    QTest::newRow("2000 leap") << "2000-02-29" << QDate(2000, 2, 29);
    QTest::newRow("2023 no leap") << "2023-02-29" << QDate();
    // Divisible by 100 but not by 400, unlike 2000 above.
    QTest::newRow("1900 no leap") << "1900-02-29" << QDate();
    // Parts out of range are refused, not carried over into the next month or year.
    QTest::newRow("month 13") << "26-13-45" << QDate();
    QTest::newRow("day 0") << "26-05-00" << QDate();
    QTest::newRow("day 31 in a 30-day month") << "26-04-31" << QDate();
    // Four digits are taken as written, and QDate has no year 0; the one-digit "0" above means the
    // first year of the century.
    QTest::newRow("year 0000") << "0000-01-01" << QDate();
    QTest::newRow("five-digit year") << "10000-01-01" << QDate();
    QTest::newRow("other separator") << "26/05/14" << QDate();
    QTest::newRow("tab is no blank") << "\t26-05-14" << QDate();
    QTest::newRow("trailing text") << "26-05-14x" << QDate();
    QTest::newRow("time is not part of a date") << "26-05-14 12:00" << QDate();
    QTest::newRow("one part") << "26" << QDate();
    QTest::newRow("missing part") << "26--14" << QDate();
    QTest::newRow("sign") << "-26-05-14" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestDates::strToDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const auto result = StrToDate(text);
    // Comparing presence first makes a row fail both when a date is missing and when an unwanted
    // one is returned. After it, a present result implies a valid expected date.
    QCOMPARE(result.has_value(), date.isValid());
    if (result)
        QCOMPARE(*result, date);
}

void TestDates::strToDateTime_data()
{
    const int c = century();
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("dateTime"); // invalid: no date and time
    const QDate d(c + 26, 5, 14);
    // Time parts that are left out count as zero.
    QTest::newRow("date only: midnight") << "26-05-14" << QDateTime(d, QTime(0, 0));
    QTest::newRow("hours") << "26-05-14 7" << QDateTime(d, QTime(7, 0));
    QTest::newRow("hours and minutes") << "26-05-14 12:30" << QDateTime(d, QTime(12, 30));
    QTest::newRow("full") << "26-05-14 23:59:59.999" << QDateTime(d, QTime(23, 59, 59, 999));
    QTest::newRow("long time form") << "26-5-14 01:02:03" << QDateTime(d, QTime(1, 2, 3));
    QTest::newRow("trailing blanks") << "26-05-14 12:30  " << QDateTime(d, QTime(12, 30));
    // Hour 24 is not taken as midnight of the next day.
    QTest::newRow("hour 24") << "26-05-14 24:00" << QDateTime();
    QTest::newRow("minute 60") << "26-05-14 12:60" << QDateTime();
    QTest::newRow("second 60") << "26-05-14 12:00:60" << QDateTime();
    // A colon promises another part, so it may not end the text, though minutes may be left out
    // together with their colon.
    QTest::newRow("missing minutes") << "26-05-14 12:" << QDateTime();
    QTest::newRow("trailing text") << "26-05-14 12:30 x" << QDateTime();
    QTest::newRow("bad date") << "26-13-45 12:00" << QDateTime();
    QTest::newRow("text") << "abc" << QDateTime();
}

void TestDates::strToDateTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, dateTime);
    const auto result = StrToDateTime(text);
    QCOMPARE(result.has_value(), dateTime.isValid());
    if (result)
        QCOMPARE(*result, dateTime);
}

void TestDates::dateToStr_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded") << QDate(2026, 5, 4) << "26-05-04";
    QTest::newRow("year 2005") << QDate(2005, 12, 31) << "05-12-31";
    // Only the last two digits are written, so this text would read back as year 99 of the current
    // century, not as 1899.
    QTest::newRow("other century keeps two digits") << QDate(1899, 12, 30) << "99-12-30";
    QTest::newRow("invalid") << QDate() << "";
}

void TestDates::dateToStr()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(DateToStr(date), text);
}

void TestDates::dateTimeToStrAddsTimeOnlyOffMidnight_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("text");
    const QDate d(2026, 5, 14);
    QTest::newRow("midnight") << QDateTime(d, QTime(0, 0)) << "26-05-14";
    QTest::newRow("afternoon") << QDateTime(d, QTime(14, 5, 9)) << "26-05-14 14:05:09";
    QTest::newRow("one second") << QDateTime(d, QTime(0, 0, 1)) << "26-05-14 00:00:01";
    // The output has no milliseconds, and 00:00:00.500 counts as midnight, so the time is left out
    // altogether.
    QTest::newRow("milliseconds only") << QDateTime(d, QTime(0, 0, 0, 500)) << "26-05-14";
}

// After the text is compared, it is read back where nothing was lost on the way: the row with 500
// ms is skipped, and so are dates outside the running century, whose two-digit year would be read
// differently.
void TestDates::dateTimeToStrAddsTimeOnlyOffMidnight()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, text);
    QCOMPARE(DateTimeToStr(dateTime), text);
    // Read back, a date of this century gives the same date and time.
    if (dateTime.date().year() / 100 * 100 == century() && dateTime.time().msec() == 0)
        QCOMPARE(StrToDateTime(text).value(), dateTime);
}

void TestDates::conventionsSteerConversion()
{
    dateConventions().DateSeparator = u'.';
    // The slash in the format is a placeholder: with the separator set to a full stop,
    // "dd/mm/yyyy" gives 04.05.2026. The same format sets the order in which text is read.
    dateConventions().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QCOMPARE(DateToStr(QDate(2026, 5, 4)), QStringLiteral("04.05.2026"));
    QCOMPARE(StrToDate(QStringLiteral("4.5.2026")).value(), QDate(2026, 5, 4));
    // The default form is refused while the other conventions are in force.
    QVERIFY(!StrToDate(QStringLiteral("26-05-04")));
    resetDateConventions();
    QCOMPARE(DateToStr(QDate(2026, 5, 4)), QStringLiteral("26-05-04"));
    QCOMPARE(StrToDate(QStringLiteral("26-05-04")).value(), QDate(century() + 26, 5, 4));
}

void TestDates::zeroDateAndMessage()
{
    // The zero date is a real, valid date-time, not an invalid QDateTime.
    QCOMPARE(zeroDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    QCOMPARE(invalidDateMessage(QStringLiteral("26-13-45")),
             QStringLiteral("'26-13-45' nie jest poprawną datą"));
}

// The generated main creates a QCoreApplication without a GUI. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
