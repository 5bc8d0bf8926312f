/*
 * Issues customer cards from a list, one card for each row, and records the outcomes in a report
 * that lets a later run continue. runBatch checks the list, opens the report, leaves out rows
 * already written and gives the rest to Batch, which waits for a card, writes it, reads it back,
 * reports it and waits for its removal. The report's map from card number to row is shared by
 * both: it decides which rows are left out, grows with each written card and makes Batch refuse a
 * card already issued. Rows travel as pointers into the list, so the list must stay alive and
 * unchanged until the run ends.
 */
#include "batch.h"

#include "batchlist.h"
#include "cardcommands.h"
#include "datafiles.h"
#include "report.h"
#include "session.h"

#include "customer/karta/kartaklienta.h"
#include "customer/karta/porownanieklienta.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace cardtool {

namespace {

// Status polls in a row that may fail before the reader counts as gone.
constexpr int kPollFailures = 3;

// Why a wait ended. Done lets the row go on; the other values end the whole run through stop(),
// which turns them into a message and an exit code.
enum class WaitEnd
{
    Done,
    Interrupted,
    TimedOut,
    ReaderGone,
};

// The page a row writes: its card number, date, texts and, when the list has them, its
// points records (cbNadpisywanie checked).
ZawartoscStronyKlienta pageOf(const BatchRow& row, bool withPoints)
{
    ZawartoscStronyKlienta page = pustaStronaKlienta(QDate::currentDate());
    page.seNumerKarty = QString::number(row.cardNumber);
    // The row has only a date while the page takes a date with a time, so midnight is filled in.
    page.dtData = QDateTime(row.expiryDate, QTime(0, 0));
    page.eNazwaUz = row.name;
    page.eNIP = row.nip;
    // Without points in the list the records stay as the empty page has them, and the same flag
    // leaves cbNadpisywanie unchecked. Going through a number normalises the text: "007" becomes
    // "7".
    for (int k = 0; k < commands::kPointsRecords && withPoints; ++k)
        page.lvRekordyPunktowe[k] = QString::number(row.points[k].toULongLong());
    page.cbNadpisywanie = withPoints;
    return page;
}

// One pass over the rows to write. It keeps references to the session, the list and the report, so
// all three must outlive it.
class Batch
{
public:
    Batch(const Session& session, const BatchList& list, Report& report)
        : s(session), m_list(list), m_report(report)
    {
    }

    // Writes the rows; the exit code.
    [[nodiscard]] int run(const QList<const BatchRow*>& rows, int badRows);

private:
    // Polls the reader until a card lies in it (ForCard) or none does (ForRemoval).
    [[nodiscard]] WaitEnd waitFor(Waiting what, TRodzajKarty& kind);
    // Waits for a card this row may be written on. Done when one lies in the reader.
    [[nodiscard]] WaitEnd waitForBlank(const BatchRow& row);
    // Writes the row and reads the card back; its outcome and the differences or the reason.
    void write(const BatchRow& row, QString& outcome, QString& details);
    // The end of a run that cannot go on with row `next`: the exit code.
    [[nodiscard]] int stop(WaitEnd end, int next) const;

    const Session& s;
    const BatchList& m_list;
    Report& m_report;
    KodBledu m_lastCode = 0; // of the last failing poll
};

// Polls at least once before looking at the clock, so a card already in the right state ends the
// wait at once. On Done, kind holds what the last poll found. The clock starts anew with each
// call, so the time limit applies to one wait and not to a row or the run.
WaitEnd Batch::waitFor(Waiting what, TRodzajKarty& kind)
{
    QElapsedTimer clock;
    clock.start();
    int failures = 0;
    for (;;) {
        const KodBledu code = BadajKarte(s.link, kind);
        if (code != 0) {
            // Kept for stop(), which names this error when the reader is given up.
            m_lastCode = code;
            if (++failures >= kPollFailures)
                return WaitEnd::ReaderGone;
        } else {
            // Only failures in a row count: two failures, a good poll and another failure leave
            // the count at 1, and polling goes on.
            failures = 0;
            const bool present = kind != rkBrakKarty;
            // One test serves both waits: ForCard needs present to be true, ForRemoval needs it to
            // be false.
            if (present == (what == Waiting::ForCard))
                return WaitEnd::Done;
        }
        if (s.env.interrupted && s.env.interrupted())
            return WaitEnd::Interrupted;
        // A limit of 0 means waiting without end. The LL makes the product 64-bit, so a large
        // number of seconds cannot overflow int; 30 seconds give 30000 ms.
        if (s.options.waitSeconds > 0 && clock.elapsed() >= s.options.waitSeconds * 1000LL)
            return WaitEnd::TimedOut;
        if (s.env.waiting)
            s.env.waiting(what);
        if (s.env.sleep)
            s.env.sleep(s.options.pollMs);
    }
}

// Takes card after card until one is fit for the row. A refused card has to leave the reader
// before the next is looked at; otherwise the loop would find the same card again and repeat the
// warning without pause.
WaitEnd Batch::waitForBlank(const BatchRow& row)
{
    for (;;) {
        TRodzajKarty kind = rkBrakKarty;
        if (const WaitEnd end = waitFor(Waiting::ForCard, kind); end != WaitEnd::Done)
            return end;
        QString refusal;
        // A card polled as a customer card skips this check. Another kind is not refused for its
        // kind alone: sprawdzKarte decides, and its message becomes the reason.
        if (kind != rkKlienta) {
            const WynikSprawdzenia check = sprawdzKarte(s.link, rkKlienta);
            if (!check.ok)
                refusal = opisOdmowy(check.komunikat);
        }
        if (refusal.isEmpty()) {
            // The number is read even when the kind is accepted, and a card whose number cannot be
            // read is refused, since it could not be compared with the cards already issued.
            std::uint64_t number = 0;
            if (const KodBledu code = CzytajNumerKarty(s.link, number); code != 0) {
                refusal =
                    QStringLiteral("nie można odczytać numeru karty: %1").arg(OpisBledu(code));
            } else if (const auto done = m_report.written.constFind(number);
                       done != m_report.written.cend()) {
                // If row 5 was written with number 1001, a card carrying 1001 is refused here and
                // row 5 is named. This keeps a finished card from being overwritten when it is put
                // back for a later row.
                refusal = QStringLiteral("karta ma już numer %1 z zapisanego wiersza %2")
                              .arg(number)
                              .arg(done.value());
            } else {
                return WaitEnd::Done;
            }
        }
        s.warning(QStringLiteral("wiersz %1: %2; pomijam tę kartę – wyjmij ją.")
                      .arg(row.row)
                      .arg(refusal));
        if (const WaitEnd end = waitFor(Waiting::ForRemoval, kind); end != WaitEnd::Done)
            return end;
        // The prompt is repeated because run() gives it only once, before the first card for the
        // row.
        s.info(
            QStringLiteral("Wiersz %1 (numer %2): włóż kartę.").arg(row.row).arg(row.cardNumber));
    }
}

// A failed outcome does not prove the card is unchanged: it also covers a card whose write
// finished but whose reading back did not. The read-back is compared with the form postacZapisu
// gives the page, not with the row itself.
void Batch::write(const BatchRow& row, QString& outcome, QString& details)
{
    ZawartoscStronyKlienta page = pageOf(row, m_list.hasPoints);
    const ZapisKlienta written = postacZapisu(page);
    const WynikKartyKlienta result = zapiszKarteKlienta(s.link, page);
    s.progress({});
    if (!result.gotowe()) {
        outcome = Report::kFailed;
        details = customer::failure(result, QStringLiteral("zapis karty"));
        return;
    }
    OdczytKlienta card;
    const WynikKartyKlienta readBack = odczytajDaneKlienta(s.link, card);
    s.progress({});
    if (!readBack.gotowe()) {
        outcome = Report::kFailed;
        details = customer::failure(readBack, QStringLiteral("odczyt po zapisie"));
        return;
    }
    const Roznice differences = roznicePoZapisie(written, card);
    outcome = differences.isEmpty() ? Report::kWritten : Report::kDiffers;
    details = opisyRoznic(differences, kZapisano).join(QStringLiteral("; "));
}

// next is the row offered for --od: the current row when its card never came, the following one
// when the current row has been dealt with.
int Batch::stop(WaitEnd end, int next) const
{
    const QString resume = QStringLiteral("dalsze wiersze: mervo-karta seria %1 --od %2")
                               .arg(s.options.file)
                               .arg(next);
    switch (end) {
    // run() does not call stop() with Done; the case completes the switch and falls through to the
    // error code below.
    case WaitEnd::Done:
        break;
    case WaitEnd::Interrupted:
        s.result(QStringLiteral("Seria przerwana (Ctrl+C); %1").arg(resume));
        return kExitInterrupted;
    case WaitEnd::TimedOut:
        s.error(QStringLiteral("nie doczekano się karty w ciągu %1 s; %2")
                    .arg(s.options.waitSeconds)
                    .arg(resume));
        return kExitError;
    case WaitEnd::ReaderGone:
        // Both texts go into one arg() call, so a percent sign with a digit in the first is not
        // taken for a place to fill.
        s.error(QStringLiteral("czytnik przestał odpowiadać: %1; %2")
                    .arg(OpisBledu(m_lastCode), resume));
        return kExitError;
    }
    return kExitError;
}

// A failed or differing card does not end the run; it is reported and the next row follows. The
// result is kExitOk only when each row given was written and the list had no bad ones: 2 of 3
// written gives kExitDiffers.
int Batch::run(const QList<const BatchRow*>& rows, int badRows)
{
    int writtenRows = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const BatchRow& row = *rows.at(i);
        s.info(
            QStringLiteral("Wiersz %1 (numer %2): włóż kartę.").arg(row.row).arg(row.cardNumber));
        if (const WaitEnd end = waitForBlank(row); end != WaitEnd::Done)
            return stop(end, row.row);

        QString outcome;
        QString details;
        write(row, outcome, details);
        if (!m_report.add(row.row, QString::number(row.cardNumber), outcome, details))
            s.error(QStringLiteral("nie można dopisać wiersza %1 do raportu").arg(row.row));
        // Only cards that read back without differences enter the map. A card that failed or
        // differs is therefore not refused by its number and may be used again.
        if (outcome == Report::kWritten) {
            ++writtenRows;
            m_report.written.insert(row.cardNumber, row.row);
            s.result(
                QStringLiteral("Wiersz %1 (numer %2): zapisano.").arg(row.row).arg(row.cardNumber));
        } else {
            s.result(QStringLiteral("Wiersz %1 (numer %2): %3: %4")
                         .arg(row.row)
                         .arg(row.cardNumber)
                         .arg(outcome.toUpper(), details));
        }

        const bool last = i + 1 == rows.size();
        // The next row comes from the rows to write, not by counting: with rows 5 and 8 left to
        // write, a stop after row 5 points to 8.
        const int next = last ? row.row + 1 : rows.at(i + 1)->row;
        // Asked only after the outcome is in the report, so an interruption during writing still
        // lets the current card be finished and recorded.
        if (s.env.interrupted && s.env.interrupted())
            return stop(WaitEnd::Interrupted, next);
        if (last)
            break;
        s.info(QStringLiteral("Wiersz %1: wyjmij kartę.").arg(row.row));
        TRodzajKarty kind = rkBrakKarty;
        // Without this wait the next row would find the card just issued still in the reader.
        if (const WaitEnd end = waitFor(Waiting::ForRemoval, kind); end != WaitEnd::Done)
            return stop(end, next);
    }
    s.info(QStringLiteral("Seria zakończona: zapisano %1 z %2 kart; wiersze błędne: %3.")
               .arg(writtenRows)
               .arg(rows.size())
               .arg(badRows));
    return writtenRows == rows.size() && badRows == 0 ? kExitOk : kExitDiffers;
}

} // namespace

// Only the last suffix is cut: "karty.maj.csv" gives "karty.maj-raport.csv".
QString defaultReportPath(const QString& list)
{
    const QFileInfo info(list);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-raport.csv"));
}

int runBatch(const Session& s)
{
    const QString& file = s.options.file;
    if (!checkReadable(s, file))
        return kExitError;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        s.error(QStringLiteral("nie można odczytać pliku %1: %2").arg(file, input.errorString()));
        return kExitError;
    }
    BatchList list;
    QString error;
    const RowRules rules{!s.options.noNipCheck, QDate::currentDate()};
    if (!readBatchList(input.readAll(), rules, list, error)) {
        s.error(QStringLiteral("lista %1: %2").arg(file, error));
        return kExitError;
    }
    if (list.rows.isEmpty()) {
        s.error(QStringLiteral("lista %1 nie ma wierszy z danymi").arg(file));
        return kExitError;
    }
    // last() needs a list that is not empty, which the check above ensures.
    if (s.options.fromRow > list.rows.last().row) {
        s.error(QStringLiteral("--od %1: lista %2 kończy się na wierszu %3")
                    .arg(s.options.fromRow)
                    .arg(file)
                    .arg(list.rows.last().row));
        return kExitError;
    }

    // Every row is checked before any card is asked for.
    QList<const BatchRow*> rows;
    QList<const BatchRow*> bad;
    // Problems are told for the whole list, but only rows from --od on are sorted into good and
    // bad, so earlier bad rows reach neither the report nor the exit code of a writing run.
    for (const BatchRow& row : list.rows) {
        for (const QString& problem : row.problems)
            s.error(QStringLiteral("wiersz %1, %2").arg(row.row).arg(problem));
        if (row.row < s.options.fromRow)
            continue;
        (row.problems.isEmpty() ? rows : bad) << &row;
    }
    // Here the whole list counts, whatever --od says, and the run ends before a report is opened
    // or a reader sought.
    if (s.options.checkOnly) {
        int badAll = 0;
        for (const BatchRow& row : list.rows)
            badAll += row.problems.isEmpty() ? 0 : 1;
        s.info(QStringLiteral("Lista %1: wierszy poprawnych %2, błędnych %3.")
                   .arg(file)
                   .arg(list.rows.size() - badAll)
                   .arg(badAll));
        return badAll == 0 ? kExitOk : kExitDiffers;
    }

    const QString reportPath =
        s.options.report.isEmpty() ? defaultReportPath(file) : s.options.report;
    // Compared as absolute paths, so a relative and a full spelling of one path are recognised as
    // the same file. This must come before the report is opened.
    if (QFileInfo(reportPath).absoluteFilePath() == QFileInfo(file).absoluteFilePath()) {
        s.error(QStringLiteral("raport nie może zastąpić listy %1").arg(file));
        return kExitError;
    }
    Report report;
    if (!report.open(reportPath, list.separator, list.utf8, list.byteOrderMark, error)) {
        s.error(error);
        return kExitError;
    }
    s.info(QStringLiteral("Raport: %1").arg(reportPath));
    for (const BatchRow* row : bad) {
        if (!report.add(row->row, row->number, Report::kInvalid, row->problems.join("; ")))
            s.error(QStringLiteral("nie można dopisać wiersza %1 do raportu").arg(row->row));
    }
    // A row the report shows written (a resumed run) is not written again.
    QList<const BatchRow*> toWrite;
    for (const BatchRow* row : rows) {
        // Both the number and the row must match. If the report has 1001 for row 5 and the list
        // now has it in row 6, row 6 is still to be written.
        if (const auto done = report.written.constFind(row->cardNumber);
            done != report.written.cend() && done.value() == row->row)
            s.info(QStringLiteral("Wiersz %1 (numer %2): zapisany wcześniej według raportu, "
                                  "pomijam.")
                       .arg(row->row)
                       .arg(row->cardNumber));
        else
            toWrite << row;
    }
    // Returns before the reader is sought, so a run with nothing left to write needs none.
    if (toWrite.isEmpty()) {
        s.info(QStringLiteral("Lista %1: nie ma wierszy do zapisania.").arg(file));
        return bad.isEmpty() ? kExitOk : kExitDiffers;
    }

    TRodzajKarty kind = rkBrakKarty;
    if (!s.findReader(kind))
        return kExitError;
    return Batch(s, list, report).run(toWrite, int(bad.size()));
}

} // namespace cardtool
