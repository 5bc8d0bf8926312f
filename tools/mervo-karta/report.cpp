/*
 * Appends one CSV line for each row handled and rebuilds from the same file what earlier runs did.
 * open must come first: it sets the separator and encoding, replays the lines already there and
 * leaves the file open for adding. Replayed lines and new ones from add go through the same learn,
 * so the sets a caller reads are filled by one set of rules.
 */
#include "report.h"

#include "batchlist.h"

#include "platform/core/cp1250.h"
#include "platform/core/fileproblem.h"

#include <QDateTime>
#include <QStringList>

#include <cerrno>

#include <unistd.h>

namespace cardtool {

// These words are stored in the file and compared again by learn when it is read back. With a
// changed word, rows in existing reports would be taken for something else: an unknown outcome
// counts as a failure.
const QString Report::kWritten = QStringLiteral("zapisano");
const QString Report::kDiffers = QStringLiteral("różnice");
const QString Report::kFailed = QStringLiteral("błąd");
const QString Report::kInvalid = QStringLiteral("niepoprawny");

namespace {

// Positions of the fields in a record, in the order of kColumns and of the list built in add; the
// three must change together. ColumnCount comes last and so equals 8, the fields a full line has.
enum Column : std::uint8_t
{
    Row,
    Number,
    Name,
    Outcome,
    Details,
    PreviousNumber,
    PreviousName,
    Time,
    ColumnCount,
};
// The header written to a new report, and the one a report must match name by name and in order to
// be accepted.
const QStringList kColumns{QStringLiteral("wiersz"),
                           QStringLiteral("numer"),
                           QStringLiteral("nazwa"),
                           QStringLiteral("wynik"),
                           QStringLiteral("roznice"),
                           QStringLiteral("poprzedni_numer"),
                           QStringLiteral("poprzednia_nazwa"),
                           QStringLiteral("czas")};

// Reads errno, so it has to be called before anything else can change it after the failing
// operation.
QString systemReason(bool writing)
{
    return FileProblem::fromErrno(errno, writing).reason();
}

} // namespace

// The old content is read and accepted before the file is opened for writing, so a report with a
// foreign header is refused without being changed.
bool Report::open(const QString& path, QChar separator, bool utf8, bool byteOrderMark,
                  QString& error)
{
    m_separator = separator;
    m_utf8 = utf8;
    m_file.setFileName(path);
    if (m_file.exists()) {
        if (!m_file.open(QIODevice::ReadOnly)) {
            error =
                QStringLiteral("nie można odczytać raportu %1: %2").arg(path, systemReason(false));
            return false;
        }
        const QByteArray bytes = m_file.readAll();
        m_file.close();
        if (!readLines(bytes, error)) {
            error = QStringLiteral("raport %1: %2").arg(path, error);
            return false;
        }
    }
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = QStringLiteral("nie można zapisać raportu %1: %2").arg(path, systemReason(true));
        return false;
    }
    // Covers a new file and an existing empty one. The byte order mark goes only before UTF-8
    // text, and the flush brings a write failure out here, before any card is handled.
    if (m_file.size() == 0) {
        QByteArray header = utf8 && byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        header += encode(kColumns.join(separator) + QStringLiteral("\r\n"));
        if (m_file.write(header) != header.size() || !m_file.flush()) {
            error =
                QStringLiteral("nie można zapisać raportu %1: %2").arg(path, systemReason(true));
            return false;
        }
    }
    return true;
}

bool Report::add(const ReportLine& line)
{
    const QStringList fields{
        QString::number(line.row),
        line.number,
        line.name,
        line.outcome,
        line.details,
        line.previousNumber,
        line.previousName,
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
    QStringList quoted;
    for (const QString& f : fields)
        quoted << csvField(f, m_separator);
    const QByteArray bytes = encode(quoted.join(m_separator) + QStringLiteral("\r\n"));
    // Learned before the write, so the outcome is known to this run even when add returns false.
    learn(line.row, line.number, line.outcome);
    const bool ok = m_file.write(bytes) == bytes.size() && m_file.flush();
    // On disk before the next card, so that a run cut short knows what it did.
    return ok && ::fsync(m_file.handle()) == 0;
}

// Number and row must both match: with 120 written for row 7, row 7 gives true and row 8 with the
// same number gives false.
bool Report::isWritten(int row, std::uint64_t number) const
{
    const auto done = written.constFind(number);
    return done != written.cend() && done.value() == row;
}

QByteArray Report::encode(const QString& text) const
{
    return m_utf8 ? text.toUtf8() : toCp1250(text);
}

// The latest outcome counts. Row 7 with "błąd" enters failed; a later "zapisano" with number 120
// puts 120 with row 7 into written and takes row 7 out of failed. A number that does not parse is
// left out of written, but the row still leaves failed.
void Report::learn(int row, const QString& number, const QString& outcome)
{
    if (outcome == kInvalid) {
        invalid.insert(row);
        return;
    }
    if (outcome != kWritten) {
        failed.insert(row, outcome);
        return;
    }
    bool ok = false;
    const std::uint64_t n = number.toULongLong(&ok);
    if (ok)
        written.insert(n, row);
    failed.remove(row);
}

bool Report::readLines(const QByteArray& bytes, QString& error)
{
    bool utf8 = true;
    bool bom = false;
    const QString text = decodeList(bytes, utf8, bom);
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    // The separator comes from the header line itself, not from m_separator; no column name holds
    // a semicolon or a comma.
    const QList<QStringList> records = splitRecords(text, firstLine.contains(u';') ? u';' : u',');
    if (records.isEmpty())
        return true;
    if (records.first() != kColumns) {
        error = QStringLiteral("nagłówek „%1” nie jest nagłówkiem raportu tej wersji programu "
                               "(%2); podaj inny plik opcją --raport")
                    .arg(records.first().join(u' '), kColumns.join(u' '));
        return false;
    }
    // Starts after the header and goes in file order, so later runs override earlier ones. A line
    // with fewer than eight fields, such as one cut short, or with a row that is no number is
    // passed over.
    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList& f = records.at(r);
        if (f.size() < ColumnCount)
            continue;
        bool ok = false;
        const int row = f.at(Row).toInt(&ok);
        if (ok)
            learn(row, f.at(Number), f.at(Outcome));
    }
    return true;
}

} // namespace cardtool
