/*
 * Appends batch results to a CSV file and recovers from it which cards earlier runs wrote. open
 * first parses an existing file into the written table, then reopens it for appending and gives an
 * empty file its header; add puts one line at the end and forces it to disk. The separator and
 * encoding passed to open shape the lines of add, so open must succeed first. add leaves the
 * written table alone: a caller that wants this run's rows in it must insert them.
 */
#include "report.h"

#include "batchlist.h"

#include "platform/core/cp1250.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

#include <unistd.h>

namespace cardtool {

// This text is also part of the file format: readWritten compares the outcome column with it, so a
// changed word would make rows of existing reports count as not written.
const QString Report::kWritten = QStringLiteral("zapisano");
const QString Report::kDiffers = QStringLiteral("różnice");
const QString Report::kFailed = QStringLiteral("błąd");
const QString Report::kInvalid = QStringLiteral("niepoprawny");

namespace {

// readWritten looks up the first three by position in this list, and add fills its fields in the
// same order, so the two must change together.
const QStringList kColumns{QStringLiteral("wiersz"), QStringLiteral("numer"),
                           QStringLiteral("wynik"), QStringLiteral("roznice"),
                           QStringLiteral("czas")};

} // namespace

bool Report::open(const QString& path, QChar separator, bool utf8, bool byteOrderMark,
                  QString& error)
{
    m_separator = separator;
    m_utf8 = utf8;
    m_file.setFileName(path);
    if (m_file.exists()) {
        if (!m_file.open(QIODevice::ReadOnly)) {
            error =
                QStringLiteral("nie można odczytać raportu %1: %2").arg(path, m_file.errorString());
            return false;
        }
        readWritten(m_file.readAll());
        m_file.close();
    }
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = QStringLiteral("nie można zapisać raportu %1: %2").arg(path, m_file.errorString());
        return false;
    }
    // The size decides, not whether the file existed: an empty file left by an earlier run still
    // gets its header, and one with content never gets a second header or a byte order mark in its
    // middle.
    if (m_file.size() == 0) {
        QByteArray header = utf8 && byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        header += encode(kColumns.join(separator) + QStringLiteral("\r\n"));
        if (m_file.write(header) != header.size() || !m_file.flush()) {
            error =
                QStringLiteral("nie można zapisać raportu %1: %2").arg(path, m_file.errorString());
            return false;
        }
    }
    return true;
}

bool Report::add(int row, const QString& number, const QString& outcome, const QString& differences)
{
    const QStringList fields{
        QString::number(row), number, outcome, differences,
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
    QStringList quoted;
    for (const QString& f : fields)
        quoted << csvField(f, m_separator);
    const QByteArray line = encode(quoted.join(m_separator) + QStringLiteral("\r\n"));
    // flush moves Qt's buffer to the system; the fsync below can only push out what has got that
    // far.
    const bool ok = m_file.write(line) == line.size() && m_file.flush();
    // On disk before the next card, so that a run cut short knows what it did.
    return ok && ::fsync(m_file.handle()) == 0;
}

QByteArray Report::encode(const QString& text) const
{
    return m_utf8 ? text.toUtf8() : toCp1250(text);
}

void Report::readWritten(const QByteArray& bytes)
{
    // Both flags stay local: appended lines follow m_utf8 as set in open.
    bool utf8 = true;
    bool bom = false;
    const QString text = decodeList(bytes, utf8, bom);
    // The separator is judged from the header alone, since a semicolon or comma inside a later
    // field would mislead: "wiersz;numer;wynik" gives a semicolon.
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    const QList<QStringList> records = splitRecords(text, firstLine.contains(u';') ? u';' : u',');
    if (records.isEmpty())
        return;
    const QStringList& header = records.first();
    // Columns are found by name, so a reordered report still reads; if one of the three is
    // missing, no row counts as written.
    const qsizetype rowColumn = header.indexOf(kColumns.at(0));
    const qsizetype numberColumn = header.indexOf(kColumns.at(1));
    const qsizetype outcomeColumn = header.indexOf(kColumns.at(2));
    if (rowColumn < 0 || numberColumn < 0 || outcomeColumn < 0)
        return;
    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList& f = records.at(r);
        // With the columns at 0, 1 and 2 a record needs at least three fields, which also skips a
        // line cut short before its outcome.
        if (f.size() <= std::max({rowColumn, numberColumn, outcomeColumn}) ||
            f.at(outcomeColumn) != kWritten)
            continue;
        bool ok = false;
        // The key is the numeric value, so "00123" and "123" are the same card; when a number
        // occurs twice, the later row replaces the earlier.
        const std::uint64_t number = f.at(numberColumn).toULongLong(&ok);
        if (ok)
            written.insert(number, f.at(rowColumn).toInt());
    }
}

} // namespace cardtool
