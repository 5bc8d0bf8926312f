/*
 * Converts dates and times to and from text under one shared set of conventions: field order,
 * separator and the window for two-digit years. Parsing moves a Scanner along the text: scanDate()
 * reads the date, and for StrToDateTime() scanTime() goes on from where it stopped. Both public
 * parsers refuse text with anything left over and report failure as nullopt, while the formatters
 * give an empty string for an invalid value. The conventions live in one static object that
 * callers can change, so a change affects later conversions in both directions.
 */
#include "dates.h"

namespace {

enum class DateOrder
{
    MDY,
    DMY,
    YMD
};

// The order of year, month and day follows the first of those letters in the short format.
DateOrder dateOrder(const QString& format)
{
    for (const QChar c : format) {
        switch (c.toUpper().unicode()) {
        case u'Y':
            return DateOrder::YMD;
        case u'M':
            return DateOrder::MDY;
        case u'D':
            return DateOrder::DMY;
        default:
            break;
        }
    }
    // Reached when the format holds none of the three letters, as an empty one does.
    return DateOrder::MDY;
}

// A cursor over the text being converted; blanks (only ' ') may precede any number or
// separator.
struct Scanner
{
    // Held by reference, so the text must outlive the scanner.
    const QString& s;
    qsizetype pos = 0;

    void skipBlanks()
    {
        while (pos < s.size() && s.at(pos) == u' ')
            ++pos;
    }

    // On a mismatch only the blanks are consumed, so the caller can still try something else at
    // the same character.
    bool take(QChar c)
    {
        skipBlanks();
        if (pos < s.size() && s.at(pos) == c) {
            ++pos;
            return true;
        }
        return false;
    }

    // Digits up to a value of four figures; leading zeros count towards the length.
    bool number(int& n, int& length)
    {
        skipBlanks();
        const qsizetype start = pos;
        n = 0;
        // The limit is tested before each digit, so n never exceeds 9999 and cannot overflow:
        // "12345" gives 1234 and leaves the 5 unread.
        while (pos < s.size() && s.at(pos) >= u'0' && s.at(pos) <= u'9' && n < 1000) {
            n = n * 10 + (s.at(pos).unicode() - u'0');
            ++pos;
        }
        length = static_cast<int>(pos - start);
        return length > 0;
    }

    [[nodiscard]] bool atEnd() const { return pos >= s.size(); }
};

std::optional<QDate> scanDate(Scanner& sc)
{
    const DateConventions& conv = dateConventions();
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!(sc.number(n1, l1) && sc.take(conv.DateSeparator) && sc.number(n2, l2)))
        return std::nullopt;
    int y = 0, m = 0, d = 0;
    const int thisYear = QDate::currentDate().year();
    // The third number is optional, but once its separator is there the number must follow: "1-2-"
    // is refused where "-" is the separator.
    if (sc.take(conv.DateSeparator)) {
        if (!sc.number(n3, l3))
            return std::nullopt;
        int yearLength = 0;
        switch (dateOrder(conv.ShortDateFormat)) {
        case DateOrder::MDY:
            y = n3, yearLength = l3, m = n1, d = n2;
            break;
        case DateOrder::DMY:
            y = n3, yearLength = l3, d = n1, m = n2;
            break;
        case DateOrder::YMD:
            y = n1, yearLength = l1, m = n2, d = n3;
            break;
        }
        // The digits typed decide, not the value: "05" gets a century, "005" is the year 5.
        if (yearLength <= 2) {
            // With a window of 50 in 2025 the pivot is 1975: 80 becomes 1980, while 30 first
            // becomes 1930, falls below the pivot and moves to 2030. A window of 0 keeps the
            // current century.
            const int pivot = thisYear - conv.TwoDigitYearCenturyWindow;
            y += pivot / 100 * 100;
            if (conv.TwoDigitYearCenturyWindow > 0 && y < pivot)
                y += 100;
        }
    } else {
        y = thisYear;
        // Without a year, YMD reads the pair like MDY, month first.
        if (dateOrder(conv.ShortDateFormat) == DateOrder::DMY)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    // Trailing blanks are consumed here so that the callers' atEnd() tests accept them.
    sc.skipBlanks();
    if (y < 1 || y > 9999 || !QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

std::optional<QTime> scanTime(Scanner& sc)
{
    int h = 0, n = 0, s = 0, ms = 0, length = 0;
    // The hour alone is enough; each later part is read only after its separator, and parts left
    // out stay 0.
    if (!sc.number(h, length))
        return std::nullopt;
    if (sc.take(u':')) {
        if (!sc.number(n, length))
            return std::nullopt;
        if (sc.take(u':')) {
            if (!sc.number(s, length))
                return std::nullopt;
            // The digits after the point are a whole number of milliseconds, so "1.5" is 1 s and 5
            // ms.
            if (sc.take(u'.') && !sc.number(ms, length))
                return std::nullopt;
        }
    }
    sc.skipBlanks();
    if (h > 23 || n > 59 || s > 59 || ms > 999)
        return std::nullopt;
    return QTime(h, n, s, ms);
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

DateConventions& dateConventions()
{
    static DateConventions conventions;
    return conventions;
}

void resetDateConventions()
{
    // Assigns into the existing object, so references already handed out stay valid and see the
    // defaults.
    dateConventions() = DateConventions{};
}

QString DateToStr(const QDate& d)
{
    if (!d.isValid())
        return {};
    const DateConventions& conv = dateConventions();
    const QString& f = conv.ShortDateFormat;
    QString out;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f.at(i);
        const char16_t u = c.toUpper().unicode();
        if (u == u'Y' || u == u'M' || u == u'D') {
            // A run of one letter, in either case, forms one field, and its length picks the
            // style: for 2025 "yy" gives 25 and "yyyy" gives 2025.
            qsizetype n = 1;
            while (i + n < f.size() && f.at(i + n).toUpper() == c.toUpper())
                ++n;
            i += n;
            if (u == u'Y')
                out += n <= 2 ? twoDigits(qAbs(d.year()) % 100)
                              : QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            else {
                const int v = u == u'M' ? d.month() : d.day();
                // For the 5th, "d" gives 5 and "dd" gives 05; longer runs also give two digits,
                // not names.
                out += n >= 2 ? twoDigits(v) : QString::number(v);
            }
            continue;
        }
        // '/' stands for the date separator in the format, as on the original platform.
        out += c == u'/' ? conv.DateSeparator : c;
        ++i;
    }
    return out;
}

QString DateTimeToStr(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    QString out = DateToStr(dt.date());
    const QTime t = dt.time();
    // Midnight is left out, and StrToDateTime() reads a bare date back as midnight. Milliseconds
    // are neither tested nor printed.
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        out += u' ' + t.toString(QStringLiteral("HH:mm:ss"));
    return out;
}

std::optional<QDate> StrToDate(const QString& text)
{
    Scanner sc{text};
    const auto d = scanDate(sc);
    if (!d || !sc.atEnd())
        return std::nullopt;
    return d;
}

std::optional<QDateTime> StrToDateTime(const QString& text)
{
    Scanner sc{text};
    const auto d = scanDate(sc);
    if (!d)
        return std::nullopt;
    QTime t(0, 0);
    if (!sc.atEnd()) {
        const auto time = scanTime(sc);
        // The whole text must be used: trailing characters make it no date.
        if (!time || !sc.atEnd())
            return std::nullopt;
        t = *time;
    }
    return QDateTime(*d, t);
}

// A valid value at midnight, so DateTimeToStr() prints its date rather than an empty string.
QDateTime zeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QString invalidDateMessage(const QString& text)
{
    return QStringLiteral("'%1' nie jest poprawną datą").arg(text);
}
