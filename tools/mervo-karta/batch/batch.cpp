/*
 * Prepares the issuing of customer cards from a list and leaves the work with the cards to
 * BatchCards. The list is loaded and checked as a whole, then the report is opened, bad rows are
 * recorded in it and rows it shows as written are dropped; the reader is sought last, and only
 * when rows remain. The helpers that can fail tell the reason themselves and return false, so
 * runBatch only turns that into an exit code. The rows handed on are pointers into the list, which
 * must not change while they are in use.
 */
#include "batch.h"

#include "batchcards.h"
#include "batchlist.h"
#include "datafiles.h"
#include "report.h"
#include "session.h"

#include "platform/files/fileproblem.h"
#include "platform/files/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace cardtool {

namespace {

// The list read and checked; false, told, when there is nothing to issue from it.
bool loadList(const Session& s, BatchList& list)
{
    const QString& file = s.options.file;
    QByteArray bytes;
    // The read is limited to kMaxListBytes. Only a file over that limit gets its own wording,
    // which states the limit in whole MiB; other problems are told with their own reason.
    if (const FileProblem problem = readRegularFile(file, kMaxListBytes, bytes); !problem.ok()) {
        const QString reason = problem.kind() == FileProblem::Kind::TooLarge
                                   ? QStringLiteral("plik jest za duży (lista ma najwyżej %1 MiB)")
                                         .arg(kMaxListBytes / (1024 * 1024))
                                   : problem.reason();
        s.error(QStringLiteral("nie można odczytać pliku %1: %2").arg(file, reason));
        return false;
    }
    QString error;
    const RowRules rules{!s.options.noNipCheck, QDate::currentDate(), s.options.allowExpired,
                         s.options.allowFormulas};
    if (!readBatchList(bytes, rules, list, error)) {
        s.error(QStringLiteral("lista %1: %2").arg(file, error));
        return false;
    }
    if (list.rows.isEmpty()) {
        s.error(QStringLiteral("lista %1 nie ma wierszy z danymi").arg(file));
        return false;
    }
    // last() is valid here because an empty list has been refused above.
    if (s.options.fromRow > list.rows.last().row) {
        s.error(QStringLiteral("--od %1: lista %2 kończy się na wierszu %3")
                    .arg(s.options.fromRow)
                    .arg(file)
                    .arg(list.rows.last().row));
        return false;
    }
    return true;
}

// Says nothing for a row without problems, so checkOnly can call it for each row untested.
void tellProblems(const Session& s, const BatchRow& row)
{
    for (const QString& problem : row.problems)
        s.error(QStringLiteral("wiersz %1, %2").arg(row.row).arg(problem));
}

// --sprawdz-tylko: every row's problems told; the exit code.
int checkOnly(const Session& s, const BatchList& list)
{
    // Counts the whole list, including rows before --od, which rowsToWrite leaves out.
    int bad = 0;
    for (const BatchRow& row : list.rows) {
        tellProblems(s, row);
        bad += row.problems.isEmpty() ? 0 : 1;
    }
    s.info(QStringLiteral("Lista %1: wierszy poprawnych %2, błędnych %3.")
               .arg(s.options.file, QString::number(list.rows.size() - bad), QString::number(bad)));
    return bad == 0 ? kExitOk : kExitBadRows;
}

// The report opened (beside the list unless --raport says); false, told, when it cannot be.
bool openReport(const Session& s, const BatchList& list, Report& report)
{
    const QString& file = s.options.file;
    const QString path = s.options.report.isEmpty() ? defaultReportPath(file) : s.options.report;
    struct stat listFile = {};
    struct stat reportFile = {};
    // Different paths can lead to one file through a symbolic or hard link, so device and inode
    // are compared as well. For a report that does not exist yet stat fails and the path
    // comparison alone decides. The test must come before report.open, which works on that file.
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(file).absoluteFilePath() ||
        (::stat(QFile::encodeName(file).constData(), &listFile) == 0 &&
         ::stat(QFile::encodeName(path).constData(), &reportFile) == 0 &&
         listFile.st_dev == reportFile.st_dev && listFile.st_ino == reportFile.st_ino)) {
        s.error(QStringLiteral("raport nie może zastąpić listy %1").arg(file));
        return false;
    }
    QString error;
    if (!report.open(path, list, error)) {
        s.error(error);
        return false;
    }
    s.info(QStringLiteral("Raport: %1").arg(path));
    if (!report.fragment.isEmpty()) {
        // Path and fragment go into one arg() call, so a percent sign with a digit in the path is
        // not taken for a place to fill.
        QString what = QStringLiteral("raport %1 kończył się niepełnym wierszem „%2” (zapis "
                                      "przerwany); usunięto go")
                           .arg(path, report.fragment);
        // The warning about the card is added only when the broken line still gave a row number;
        // otherwise there is no row to name.
        if (report.fragmentRow > 0)
            what += QStringLiteral(". Karta wiersza %1 mogła zostać zapisana: jeśli w czytniku "
                                   "będzie karta z numerem tego wiersza, zostanie porównana z "
                                   "wierszem, zanim cokolwiek zostanie zapisane")
                        .arg(report.fragmentRow);
        s.warning(what + u'.');
    }
    return true;
}

// The bad rows told and added to the report, once per report: those it has already are only
// named. False, told, when the report could not take one: the run stops there.
bool reportInvalid(const Session& s, const BatchList& list, Report& report, int& added)
{
    // Counts only the bad rows new to the report. On a resumed run where row 7 is already there as
    // invalid and row 9 is not, row 7 is just named and added ends at 1. Rows before --od are
    // included.
    added = 0;
    QStringList known;
    for (const BatchRow& row : list.rows) {
        if (row.problems.isEmpty())
            continue;
        if (report.invalid.contains(row.row)) {
            known << QString::number(row.row);
            continue;
        }
        tellProblems(s, row);
        ++added;
        // Bad rows are recorded before BatchCards starts, so a report that cannot be written to is
        // noticed while no card has been touched.
        const FileProblem problem = report.add({row.row,
                                                row.number,
                                                row.name,
                                                Report::kInvalid,
                                                row.problems.join(QStringLiteral("; ")),
                                                {},
                                                {}});
        if (!problem.ok()) {
            s.error(QStringLiteral("nie można dopisać wiersza %1 do raportu %2: %3; seria "
                                   "zatrzymana, zanim zapisano jakąkolwiek kartę")
                        .arg(row.row)
                        .arg(report.path(), problem.reason()));
            return false;
        }
    }
    if (!known.isEmpty())
        s.info(QStringLiteral("Wiersze błędne, zgłoszone już w raporcie: %1.")
                   .arg(known.join(QStringLiteral(", "))));
    return true;
}

// The good rows from --od on that the report does not show written.
QList<const BatchRow*> rowsToWrite(const Session& s, const BatchList& list, const Report& report)
{
    QList<const BatchRow*> rows;
    QStringList done;
    for (const BatchRow& row : list.rows) {
        // Bad rows are passed over silently, as reportInvalid has dealt with them already.
        if (row.row < s.options.fromRow || !row.problems.isEmpty())
            continue;
        if (report.isWritten(row.row, row.cardNumber))
            done << QString::number(row.row);
        else
            rows << &row;
    }
    if (!done.isEmpty())
        s.info(QStringLiteral("Wiersze zapisane wcześniej według raportu, pomijam: %1.")
                   .arg(done.join(QStringLiteral(", "))));
    return rows;
}

} // namespace

QString defaultReportPath(const QString& list)
{
    const QFileInfo info(list);
    // completeBaseName cuts only the last suffix, so "karty.maj.csv" gives "karty.maj-raport.csv".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-raport.csv"));
}

// The order matters: the check-only run returns before a report is opened, and the report must be
// open before rowsToWrite can ask it which rows are done.
int runBatch(const Session& s)
{
    BatchList list;
    if (!loadList(s, list))
        return kExitError;
    // Every row is checked before any card is asked for.
    if (s.options.checkOnly)
        return checkOnly(s, list);
    Report report;
    if (!openReport(s, list, report))
        return kExitError;
    int newlyInvalid = 0;
    if (!reportInvalid(s, list, report, newlyInvalid))
        return kExitError;
    const QList<const BatchRow*> rows = rowsToWrite(s, list, report);
    BatchCards cards(s, list, report);
    // With nothing left to write the run still ends through finish(), which gets the count of
    // newly found bad rows, and no reader is needed.
    if (rows.isEmpty())
        return cards.finish(0, 0, newlyInvalid);
    TRodzajKarty kind = rkBrakKarty;
    if (!s.findReader(kind))
        return kExitError;
    return cards.run(rows, newlyInvalid);
}

} // namespace cardtool
