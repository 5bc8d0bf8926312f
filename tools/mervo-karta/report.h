#pragma once

#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <cstdint>

namespace cardtool {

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
// encoding and separator, lines ending in CR LF. Lines are added to what the file holds, each
// on disk before the next card: it is the memory of the list's runs. A resumed run learns
// from it which rows are written, which failed and which bad rows were reported already.
class Report
{
public:
    // Outcomes of a row.
    static const QString kWritten; // "zapisano": written and read back as written
    static const QString kDiffers; // "różnice": written, but the card differs
    static const QString kFailed;  // "błąd": the reader or the card failed
    static const QString kInvalid; // "niepoprawny": a bad row, not written

    // Opens the report for adding (the header first when the file is new or empty) and reads
    // what it already holds. False with the reason in `error`, also for a report whose header
    // is not this program's.
    [[nodiscard]] bool open(const QString& path, QChar separator, bool utf8, bool byteOrderMark,
                            QString& error);

    // One row's line, with the time now, and what the report knows updated. False when it
    // could not be written.
    [[nodiscard]] bool add(const ReportLine& line);

    // Whether the report has row `row` written with this card number.
    [[nodiscard]] bool isWritten(int row, std::uint64_t number) const;

    // Card numbers of the rows written (this run and earlier ones), with their rows.
    QHash<std::uint64_t, int> written;
    // The last outcome of each row that has one other than "zapisano" and "niepoprawny" and
    // is not written since: the rows that failed.
    QMap<int, QString> failed;
    // Rows reported as bad.
    QSet<int> invalid;

private:
    [[nodiscard]] QByteArray encode(const QString& text) const;
    [[nodiscard]] bool readLines(const QByteArray& bytes, QString& error);
    void learn(int row, const QString& number, const QString& outcome);

    QFile m_file;
    QChar m_separator = u';';
    bool m_utf8 = true;
};

} // namespace cardtool
