/*
 * Turns dates and times into text and back under one shared set of conventions: short format, date
 * separator and two-digit-year window. Parsing moves a cursor over the text: the date is scanned
 * first, an optional time continues where it stopped, and the result counts only if the cursor has
 * reached the end. Unreadable text comes back as an empty optional, and formatting an invalid date
 * gives an empty text.
 */
#include "daty.h"

namespace {

enum class Kolejnosc
{
    MDY,
    DMY,
    YMD
};

// The order of year, month and day follows the first of those letters in the short format.
Kolejnosc kolejnoscDat(const QString& format)
{
    // "dd.MM.yyyy" is settled by its first letter as DMY; a format with none of the three letters
    // falls back to MDY.
    for (const QChar c : format) {
        switch (c.toUpper().unicode()) {
        case u'Y':
            return Kolejnosc::YMD;
        case u'M':
            return Kolejnosc::MDY;
        case u'D':
            return Kolejnosc::DMY;
        default:
            break;
        }
    }
    return Kolejnosc::MDY;
}

// A cursor over the text being converted; blanks (only ' ') may precede any number or
// separator.
struct Skaner
{
    // Held by reference, so the scanned text must outlive the scanner.
    const QString& s;
    qsizetype pos = 0;

    void pominSpacje()
    {
        while (pos < s.size() && s.at(pos) == u' ')
            ++pos;
    }

    // On a mismatch only the blanks before the character are consumed, so the caller can go on to
    // try something else at the same place.
    bool znak(QChar c)
    {
        pominSpacje();
        if (pos < s.size() && s.at(pos) == c) {
            ++pos;
            return true;
        }
        return false;
    }

    // Digits up to a value of four figures; leading zeros count towards the length.
    bool liczba(int& n, int& dlugosc)
    {
        pominSpacje();
        const qsizetype start = pos;
        n = 0;
        // Reading stops as soon as the value reaches 1000, which also rules out overflow:
        // "20240105" gives 2024 and leaves "0105" in the text.
        while (pos < s.size() && s.at(pos) >= u'0' && s.at(pos) <= u'9' && n < 1000) {
            n = n * 10 + (s.at(pos).unicode() - u'0');
            ++pos;
        }
        dlugosc = static_cast<int>(pos - start);
        return dlugosc > 0;
    }

    [[nodiscard]] bool koniec() const { return pos >= s.size(); }
};

std::optional<QDate> skanujDate(Skaner& sk)
{
    const KonwencjeDat& k = konwencjeDat();
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!(sk.liczba(n1, l1) && sk.znak(k.DateSeparator) && sk.liczba(n2, l2)))
        return std::nullopt;
    int y = 0, m = 0, d = 0;
    const int biezacyRok = QDate::currentDate().year();
    // The second separator decides between a full date and a short one of two numbers, which takes
    // the current year.
    if (sk.znak(k.DateSeparator)) {
        if (!sk.liczba(n3, l3))
            return std::nullopt;
        int dlugoscRoku = 0;
        switch (kolejnoscDat(k.ShortDateFormat)) {
        case Kolejnosc::MDY:
            y = n3, dlugoscRoku = l3, m = n1, d = n2;
            break;
        case Kolejnosc::DMY:
            y = n3, dlugoscRoku = l3, d = n1, m = n2;
            break;
        case Kolejnosc::YMD:
            y = n1, dlugoscRoku = l1, m = n2, d = n3;
            break;
        }
        // The count of digits decides, not the value: "05" gets a century, "0005" stays year 5.
        // With a window of 50 in 2024 the base is 1974, so 80 becomes 1980, while 30 first becomes
        // 1930, lies below the base and moves on to 2030. A window of 0 keeps the current century.
        if (dlugoscRoku <= 2) {
            const int podstawa = biezacyRok - k.TwoDigitYearCenturyWindow;
            y += podstawa / 100 * 100;
            if (k.TwoDigitYearCenturyWindow > 0 && y < podstawa)
                y += 100;
        }
    } else {
        y = biezacyRok;
        if (kolejnoscDat(k.ShortDateFormat) == Kolejnosc::DMY)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    // Trailing blanks are taken here so that a date alone reaches the end of the text and a
    // following time starts at its first character.
    sk.pominSpacje();
    if (y < 1 || y > 9999 || !QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

// Minutes, seconds and milliseconds may be left out from the right, so "7" reads as 07:00. Once a
// separator is there, a number must follow it.
std::optional<QTime> skanujCzas(Skaner& sk)
{
    int h = 0, n = 0, s = 0, ms = 0, dl = 0;
    if (!sk.liczba(h, dl))
        return std::nullopt;
    if (sk.znak(u':')) {
        if (!sk.liczba(n, dl))
            return std::nullopt;
        if (sk.znak(u':')) {
            if (!sk.liczba(s, dl))
                return std::nullopt;
            if (sk.znak(u'.') && !sk.liczba(ms, dl))
                return std::nullopt;
        }
    }
    sk.pominSpacje();
    if (h > 23 || n > 59 || s > 59 || ms > 999)
        return std::nullopt;
    return QTime(h, n, s, ms);
}

QString dwieCyfry(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

// Callers get the shared object itself; a change made through the reference affects all later
// conversions, in both directions.
KonwencjeDat& konwencjeDat()
{
    static KonwencjeDat k;
    return k;
}

void UstawKonwencjeDat()
{
    konwencjeDat() = KonwencjeDat{};
}

QString DateToStr(const QDate& d)
{
    if (!d.isValid())
        return {};
    const KonwencjeDat& k = konwencjeDat();
    const QString& f = k.ShortDateFormat;
    QString out;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f.at(i);
        const char16_t u = c.toUpper().unicode();
        // A run of the same letter, in either case, is one field and its length sets the width.
        // With "d/MM/yy" and '-' as separator, 5 March 2024 becomes "5-03-24".
        if (u == u'Y' || u == u'M' || u == u'D') {
            qsizetype n = 1;
            while (i + n < f.size() && f.at(i + n).toUpper() == c.toUpper())
                ++n;
            i += n;
            if (u == u'Y')
                out += n <= 2 ? dwieCyfry(qAbs(d.year()) % 100)
                              : QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            else {
                const int v = u == u'M' ? d.month() : d.day();
                out += n >= 2 ? dwieCyfry(v) : QString::number(v);
            }
            continue;
        }
        // '/' stands for the date separator in the format, as on the original platform.
        out += c == u'/' ? k.DateSeparator : c;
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
    // Midnight is left out, and StrToDateTime reads a date without a time as midnight, so the two
    // agree. Milliseconds are not written.
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        out += u' ' + t.toString(QStringLiteral("HH:mm:ss"));
    return out;
}

std::optional<QDate> StrToDate(const QString& text)
{
    Skaner sk{text};
    const auto d = skanujDate(sk);
    if (!d || !sk.koniec())
        return std::nullopt;
    return d;
}

std::optional<QDateTime> StrToDateTime(const QString& text)
{
    Skaner sk{text};
    const auto d = skanujDate(sk);
    if (!d)
        return std::nullopt;
    QTime t(0, 0);
    if (!sk.koniec()) {
        const auto czas = skanujCzas(sk);
        // The whole text must be used: trailing characters make it no date.
        if (!czas || !sk.koniec())
            return std::nullopt;
        t = *czas;
    }
    return QDateTime(*d, t);
}

QDateTime zeroDateTime()
{
    // The day from which OLE Automation dates are counted.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QString bladDaty(const QString& text)
{
    return QStringLiteral("'%1' nie jest poprawną datą").arg(text);
}
