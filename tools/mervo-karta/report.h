#pragma once

#include <QFile>
#include <QHash>
#include <QString>

#include <cstdint>

namespace cardtool {

// The report of a batch, a CSV file beside the list with one line per row of the run (wiersz,
// numer, wynik, roznice, czas), in the list's encoding and separator, lines ending in CR LF.
// Lines are added to what the file holds, each on disk before the next card: a run that stops
// can be resumed, and the rows written by earlier runs are known from it.
class Report
{
public:
    // Outcomes of a row.
    static const QString kWritten; // "zapisano": written and read back as written
    static const QString kDiffers; // "różnice": written, but the card differs
    static const QString kFailed;  // "błąd": the reader or the card failed
    static const QString kInvalid; // "niepoprawny": a bad row, not written

    // Opens the report for adding (the header first when the file is new or empty) and reads
    // the rows it already holds as written. False with the reason in `error`.
    [[nodiscard]] bool open(const QString& path, QChar separator, bool utf8, bool byteOrderMark,
                            QString& error);

    // One row's line, with the time now. False when it could not be written.
    [[nodiscard]] bool add(int row, const QString& number, const QString& outcome,
                           const QString& differences);

    // Card numbers of the rows written (this run and earlier ones), with their rows.
    QHash<std::uint64_t, int> written;

private:
    [[nodiscard]] QByteArray encode(const QString& text) const;
    void readWritten(const QByteArray& bytes);

    QFile m_file;
    QChar m_separator = u';';
    bool m_utf8 = true;
};

} // namespace cardtool
