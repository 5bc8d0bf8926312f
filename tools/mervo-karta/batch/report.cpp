#include "report.h"

#include "batchlist.h"

#include "platform/core/cp1250.h"
#include "platform/files/inplacefile.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cardtool {

const QString Report::kWritten = QStringLiteral("zapisano");
const QString Report::kDiffers = QStringLiteral("różnice");
const QString Report::kFailed = QStringLiteral("błąd");
const QString Report::kInvalid = QStringLiteral("niepoprawny");

namespace {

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
const QStringList kColumns{QStringLiteral("wiersz"),
                           QStringLiteral("numer"),
                           QStringLiteral("nazwa"),
                           QStringLiteral("wynik"),
                           QStringLiteral("roznice"),
                           QStringLiteral("poprzedni_numer"),
                           QStringLiteral("poprzednia_nazwa"),
                           QStringLiteral("czas")};

// Where the report's last whole line ends: past the last line break outside quotes.
qsizetype endOfWholeLines(const QByteArray& bytes)
{
    bool quoted = false;
    qsizetype end = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '"')
            quoted = !quoted;
        else if (bytes.at(i) == '\n' && !quoted)
            end = i + 1;
    }
    return end;
}

// All of the file open as `fd`, which said it is `size` bytes long; false, errno set, when it
// could not be read or gave less.
bool readAll(int fd, qint64 size, QByteArray& bytes)
{
    bytes.clear();
    bytes.reserve(size);
    std::array<char, 65536> chunk{};
    while (bytes.size() < size) {
        const ssize_t n =
            ::pread(fd, chunk.data(), std::min(chunk.size(), std::size_t(size - bytes.size())),
                    bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes.append(chunk.data(), n);
    }
    return true;
}

const QString kOtherFile = QStringLiteral("podaj inny plik opcją --raport");

QString systemReason(bool writing)
{
    return FileProblem::fromErrno(errno, writing).reason();
}

} // namespace

// A field as the report writes it: one that a spreadsheet would run as a formula after a "'",
// and so one that begins with "'" and then would, that the "'" read off leaves it as it was.
QString guardedField(const QString& field)
{
    qsizetype quotes = 0;
    while (quotes < field.size() && field.at(quotes) == u'\'')
        ++quotes;
    return startsFormula(field.mid(quotes)) ? u'\'' + field : field;
}

// A field as the report read it, the "'" that guardedField added taken off.
QString unguardedField(const QString& field)
{
    if (!field.startsWith(u'\''))
        return field;
    const QString rest = field.mid(1);
    qsizetype quotes = 0;
    while (quotes < rest.size() && rest.at(quotes) == u'\'')
        ++quotes;
    return startsFormula(rest.mid(quotes)) ? rest : field;
}

Report::~Report()
{
    if (m_fd >= 0)
        ::close(m_fd); // its lock with it
}

bool Report::open(const QString& path, const BatchList& list, QString& error)
{
    m_path = path;
    m_separator = list.separator;
    m_utf8 = list.utf8;
    QString target;
    if (const FileProblem p = openInPlace(path, InPlace::ReadAndAppend, m_fd, target); !p.ok()) {
        error = QStringLiteral("nie można zapisać raportu %1: %2").arg(path, p.reason());
        return false;
    }
    // One run at a time writes a report: the lock lasts as long as the descriptor.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK
                    ? QStringLiteral("raport %1 jest w użyciu: pisze do niego inna seria (inne "
                                     "uruchomienie mervo-karta) – poczekaj, aż się skończy, albo "
                                     "%2")
                          .arg(path, kOtherFile)
                    : QStringLiteral("nie można zablokować raportu %1: %2")
                          .arg(path, systemReason(true));
        return false;
    }
    struct stat st = {};
    const qint64 limit = kBaseSize + kSizePerRow * list.rows.size();
    QByteArray bytes;
    if (::fstat(m_fd, &st) == 0 && st.st_size > limit) {
        error = QStringLiteral("raport %1: %2 bajtów, a raport listy o %3 wierszach ma najwyżej "
                               "%4 – to nie jest raport tej listy; %5")
                    .arg(path, QString::number(st.st_size), QString::number(list.rows.size()),
                         QString::number(limit), kOtherFile);
        return false;
    }
    if (!readAll(m_fd, st.st_size, bytes)) {
        error = QStringLiteral("nie można odczytać raportu %1: %2").arg(path, systemReason(false));
        return false;
    }
    m_size = bytes.size();
    const int lastRow = list.rows.isEmpty() ? 0 : list.rows.last().row;
    if (!readLines(bytes, lastRow, error) || !cutFragment(bytes, error)) {
        error = QStringLiteral("raport %1: %2").arg(path, error);
        return false;
    }
    if (m_size > 0)
        return true;
    QByteArray header = m_utf8 && list.byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    header += encode(kColumns.join(m_separator) + QStringLiteral("\r\n"));
    if (const FileProblem p = append(header); !p.ok()) {
        error = QStringLiteral("nie można zapisać raportu %1: %2").arg(path, p.reason());
        return false;
    }
    return true;
}

FileProblem Report::add(const ReportLine& line)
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
        quoted << csvField(guardedField(f), m_separator);
    if (FileProblem p = append(encode(quoted.join(m_separator) + QStringLiteral("\r\n"))); !p.ok())
        return p;
    learn(line.row, line.number, line.outcome);
    return {};
}

FileProblem Report::append(const QByteArray& bytes)
{
    // On disk before the next card, so that a run cut short knows what it did.
    if (writeAll(m_fd, bytes) && ::fsync(m_fd) == 0) {
        m_size += bytes.size();
        return {};
    }
    const FileProblem problem = FileProblem::fromErrno(errno, true);
    // Cut back at once: no run is to take a line cut short for a whole one.
    if (::ftruncate(m_fd, m_size) == 0)
        (void)::fsync(m_fd);
    return problem;
}

bool Report::cutFragment(QByteArray& bytes, QString& error)
{
    const qsizetype end = endOfWholeLines(bytes);
    if (end == bytes.size())
        return true;
    QByteArray cut = bytes.mid(end);
    while (cut.endsWith('\r'))
        cut.chop(1);
    bool utf8 = m_utf8;
    bool bom = false;
    fragment = decodeList(cut, utf8, bom);
    // With no whole line, only the header cut short is taken for this program's: any other
    // text is no report, and stays as it is.
    const QString header = kColumns.join(m_separator);
    if (end == 0 && !header.startsWith(fragment)) {
        error = QStringLiteral("to nie jest raport serii (brak nagłówka %1); %2")
                    .arg(kColumns.join(u' '), kOtherFile);
        return false;
    }
    fragmentRow = end == 0 ? 0 : fragment.section(m_separator, 0, 0).toInt();
    if (::ftruncate(m_fd, end) != 0 || ::fsync(m_fd) != 0) {
        error = QStringLiteral("nie można usunąć niepełnego wiersza „%1” z końca raportu: %2")
                    .arg(fragment, systemReason(true));
        return false;
    }
    bytes.truncate(end);
    m_size = end;
    return true;
}

bool Report::isWritten(int row, std::uint64_t number) const
{
    const auto done = written.constFind(number);
    return done != written.cend() && done.value() == row;
}

QByteArray Report::encode(const QString& text) const
{
    return m_utf8 ? text.toUtf8() : toCp1250(text);
}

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

bool Report::readLines(const QByteArray& bytes, int lastRow, QString& error)
{
    bool utf8 = true;
    bool bom = false;
    const QString text = decodeList(bytes.left(endOfWholeLines(bytes)), utf8, bom);
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    const CsvText csv = splitRecords(text, firstLine.contains(u';') ? u';' : u',');
    if (csv.records.isEmpty())
        return true;
    if (csv.records.first().fields != kColumns) {
        error = QStringLiteral("nagłówek „%1” nie jest nagłówkiem raportu tej wersji programu "
                               "(%2); %3")
                    .arg(csv.records.first().fields.join(u' '), kColumns.join(u' '), kOtherFile);
        return false;
    }
    for (qsizetype r = 1; r < csv.records.size(); ++r) {
        const CsvRecord& record = csv.records.at(r);
        QStringList f;
        for (const QString& field : record.fields)
            f << unguardedField(field);
        if (f.join(QString()).trimmed().isEmpty())
            continue;
        bool ok = false;
        const int row = f.value(Row).toInt(&ok);
        if (f.size() != ColumnCount || !record.badQuotes.isEmpty() || !ok) {
            error = QStringLiteral("wiersz %1 raportu („%2”) nie jest wierszem zapisanym przez "
                                   "ten program; %3")
                        .arg(r)
                        .arg(record.fields.join(m_separator), kOtherFile);
            return false;
        }
        if (row < 1 || row > lastRow) {
            error = QStringLiteral("wiersz %1 raportu dotyczy wiersza %2 listy, a lista kończy się "
                                   "na wierszu %3 – to nie jest raport tej listy; %4")
                        .arg(r)
                        .arg(row)
                        .arg(lastRow)
                        .arg(kOtherFile);
            return false;
        }
        learn(row, f.at(Number), f.at(Outcome));
    }
    return true;
}

} // namespace cardtool
