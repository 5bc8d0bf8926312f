#pragma once

#include "platform/files/fileproblem.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <cstdint>

namespace cardtool {

struct BatchList;

// One line of the report: a row of the list and what became of it.
struct ReportLine
{
    int row = 0;
    QString number;
    QString name;
    QString outcome;
    QString details; // the differences, the reason of a failure or of a bad row
    // The card written over (--nadpisuj-wydane): what it held before; empty for a blank card.
    QString previousNumber;
    QString previousName;
};

// The report of a batch, a CSV file beside the list with one line per row handled (wiersz,
// numer, nazwa, wynik, roznice, poprzedni_numer, poprzednia_nazwa, czas), in the list's
// encoding and separator, lines ending in CR LF. It is the memory of the list's runs: a
// resumed run learns from it which rows are written, which failed and which bad rows were
// reported already. So a line is on disk whole (written and synced) before the next card, or
// not at all: a write that fails or falls short is cut back at once to the last whole line.
// A field that a spreadsheet would run as a formula (=, +, -, @ first) is written after a "'",
// which shows it as text; reading takes the "'" off again.
class Report
{
public:
    // Outcomes of a row.
    static const QString kWritten; // "zapisano": written and read back as written
    static const QString kDiffers; // "różnice": written, but the card differs
    static const QString kFailed;  // "błąd": the reader or the card failed
    static const QString kInvalid; // "niepoprawny": a bad row, not written

    // The most a report may hold to be read: 4 MiB, and 4 KiB more for every row of its list.
    static constexpr qint64 kBaseSize = qint64(4) << 20;
    static constexpr qint64 kSizePerRow = qint64(4) << 10;

    Report() = default;
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Opens the report of `list` by the rule of every file the programs write (openInPlace: a
    // regular file or a new one, links only where that rule follows them), locks it for the
    // run (another run holding it is refused), and reads what it holds (the header first when
    // the file is new or empty). A line cut short at its end (a run that died while writing
    // it) is cut off first and kept in `fragment`. False with the reason in `error` (in Polish,
    // naming the file), also for a report too large, of another layout or of another list
    // (a line naming a row the list has not).
    [[nodiscard]] bool open(const QString& path, const BatchList& list, QString& error);

    // One row's line, with the time now: on disk whole and synced, and what the report knows
    // updated; or, when it could not be written, nothing of it left in the file and the
    // problem returned.
    [[nodiscard]] FileProblem add(const ReportLine& line);

    // Whether the report has row `row` written with this card number.
    [[nodiscard]] bool isWritten(int row, std::uint64_t number) const;

    // The file opened, as given.
    [[nodiscard]] const QString& path() const { return m_path; }

    // The line cut short that open took off the report's end, as it stood ("62;62;KLIENT
    // NUM"), and the row it names (0: none); empty when the report ended in a whole line.
    QString fragment;
    int fragmentRow = 0;

    // Card numbers of the rows written (this run and earlier ones), with their rows.
    QHash<std::uint64_t, int> written;
    // The last outcome of each row that has one other than "zapisano" and "niepoprawny" and
    // is not written since: the rows that failed.
    QMap<int, QString> failed;
    // Rows reported as bad.
    QSet<int> invalid;

private:
    [[nodiscard]] QByteArray encode(const QString& text) const;
    [[nodiscard]] bool readLines(const QByteArray& bytes, int lastRow, QString& error);
    [[nodiscard]] bool cutFragment(QByteArray& bytes, QString& error);
    // Appends whole; a failed or short write cut back to what the file held.
    [[nodiscard]] FileProblem append(const QByteArray& bytes);
    void learn(int row, const QString& number, const QString& outcome);

    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0; // the end of the file's last whole line
    QChar m_separator = u';';
    bool m_utf8 = true;
};

// A field as the report writes it: after a "'" when a spreadsheet would run it as a formula
// (startsFormula), or when it begins with "'" and then would; otherwise as it is.
[[nodiscard]] QString guardedField(const QString& field);
// A field as the report read it: the "'" guardedField added taken off.
[[nodiscard]] QString unguardedField(const QString& field);

} // namespace cardtool
