#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// Process-wide date conventions: short date format "yy-mm-dd", separator '-', and a
// two-digit year always lying in the current century.
struct DateConventions
{
    QString ShortDateFormat = QStringLiteral("yy-mm-dd");
    QChar DateSeparator = u'-';
    int TwoDigitYearCenturyWindow = 0;
};

// The conventions in force. The program sets them at start and before every card read
// and write with resetDateConventions(), which puts the values above in place.
[[nodiscard]] DateConventions& dateConventions();
void resetDateConventions();

// Date to text: "yy-mm-dd".
[[nodiscard]] QString DateToStr(const QDate& d);
// Date and time to text: the date, then " hh:nn:ss" only when the time is not midnight.
[[nodiscard]] QString DateTimeToStr(const QDateTime& dt);
// Text to date: "y-m-d" or "m-d" (current year); blanks before numbers and separators;
// a 1-2 digit year lies in the current century. Empty when the text is no valid date.
[[nodiscard]] std::optional<QDate> StrToDate(const QString& text);
// As StrToDate, optionally followed by a blank and a time H[:N[:S[.ms]]].
[[nodiscard]] std::optional<QDateTime> StrToDateTime(const QString& text);
// The zero date of the platform: 30 December 1899, midnight.
[[nodiscard]] QDateTime zeroDateTime();
// The conversion error naming the text, in Polish.
[[nodiscard]] QString invalidDateMessage(const QString& text);
