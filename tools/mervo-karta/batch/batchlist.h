#pragma once

#include "card/commands.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace cardtool {

// The largest batch list read (a list of many thousand cards takes a small part of it); a
// larger file is refused before it is read.
inline constexpr qint64 kMaxListBytes = 16 * 1024 * 1024;

// One row of a batch list (one customer card): its texts as the list holds them, and what the
// check made of them.
struct BatchRow
{
    int row = 0; // 1 for the first row after the header
    QString number;
    QString name;
    QString nip;
    QString expiry;
    std::array<QString, commands::kPointsRecords> points; // with the list's points columns

    // Set by the check; meaningful when `problems` is empty.
    std::uint64_t cardNumber = 0;
    QDate expiryDate;
    QStringList problems; // "field: reason", in the order of the columns
};

// A batch list: the rows, and how its text was written, so that the report can follow it.
struct BatchList
{
    QList<BatchRow> rows; // rows whose fields are all empty are left out
    bool hasPoints = false;
    QChar separator = u';';
    bool utf8 = true; // else Windows-1250
    bool byteOrderMark = false;
};

// What the row check takes from outside.
struct RowRules
{
    bool nipCheckDigit = true;
    QDate today;                // the latest date a card read takes back is reckoned from it
    bool allowExpired = false;  // --pozwol-przeterminowane: a date before today is taken
    bool allowFormulas = false; // --pozwol-formuly: a name or NIP may start as a formula does
};

// Reads and checks a list: UTF-8 (with or without a byte order mark) or, when the bytes are no
// UTF-8, Windows-1250; fields separated by ';' when the header holds one, else by ','; quoted
// fields as in RFC 4180 (splitRecords: a stray quote is a problem of its row, a quote left open
// or a stray one in the header refuses the list); the header names the columns numer, nazwa, nip,
// data_wazn and optionally all of punkty0..punkty7, in any order and letter case. False, with the
// reason in `error`, for a list that cannot be taken at all (no header, a column missing or
// unknown); a bad row is no such reason: its problems are in the row.
[[nodiscard]] bool readBatchList(const QByteArray& bytes, const RowRules& rules, BatchList& list,
                                 QString& error);

// One record of a CSV text: its fields, and those whose quotes break the rules.
struct CsvRecord
{
    QStringList fields;
    QList<qsizetype> badQuotes; // indexes into `fields`
};
struct CsvText
{
    QList<CsvRecord> records;
    bool unclosed = false; // the last record's quoted field has no closing quote
};

// The text in the list's encoding and the list's fields, split into records: a field wholly
// in quotes (blanks before and after them aside) may hold separators, quotes doubled and line
// breaks; a quote anywhere else (inside an unquoted field, or text after the closing quote)
// is kept in the field as it stands and the field named in `badQuotes`, never dropped.
[[nodiscard]] QString decodeList(const QByteArray& bytes, bool& utf8, bool& byteOrderMark);
[[nodiscard]] CsvText splitRecords(const QString& text, QChar separator);

// Whether a field would start a formula in a spreadsheet: it begins with =, +, - or @.
[[nodiscard]] bool startsFormula(const QString& text);

// Adds the problems of one row to it (not the repeats between rows, which readBatchList
// adds), and sets its card number and date when they are good.
void checkRow(BatchRow& row, bool hasPoints, const RowRules& rules);

// True when the ten digits of a NIP carry a valid check digit: the first nine weighted
// 6 5 7 2 3 4 5 6 7, their sum modulo 11 equal to the tenth.
[[nodiscard]] bool validNip(const QString& tenDigits);

// One field of a CSV line: quoted when it holds the separator, a quote or a line break.
[[nodiscard]] QString csvField(const QString& text, QChar separator);

} // namespace cardtool
