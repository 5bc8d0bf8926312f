#pragma once

#include "batchlist.h"
#include "environment.h"
#include "report.h"

#include "reader/karta.h"

#include <QList>
#include <QString>

namespace cardtool {

struct Session;

// The cards of a batch: the reader polled for each card to come and go, each card checked
// (a batch writes blank cards only, unless --nadpisuj-wydane), written, read back and reported.
class BatchCards
{
public:
    BatchCards(const Session& session, const BatchList& list, Report& report)
        : s(session), m_list(list), m_report(report)
    {
    }

    // Writes the rows in order; the exit code. `newlyInvalid`: bad rows this run added to the
    // report.
    [[nodiscard]] int run(const QList<const BatchRow*>& rows, int newlyInvalid);

    // The end of a run that handled all it was to: the summary and the exit code.
    [[nodiscard]] int finish(int writtenRows, qsizetype rowCount, int newlyInvalid) const;

private:
    enum class WaitEnd
    {
        Done,
        Interrupted,
        TimedOut,
        ReaderGone,
    };
    // What an issued card held before it was written over; or that it is the row's own card.
    struct Previous
    {
        QString number;
        QString name;
        // The card holds the row's number: written by a run cut short before its line reached
        // the report (or written in part), compared with the row before anything is written.
        bool ownCard = false;
    };

    // Polls the reader until a card lies in it (ForCard) or none does (ForRemoval).
    [[nodiscard]] WaitEnd waitFor(Waiting what, TRodzajKarty& kind);
    // Between two polls, `waitedMs` into the wait: pcscd's word on the card where the reader
    // tells its card events (Capability::CardEvents), else a pause that grows with the wait
    // up to --odstep.
    void pause(Waiting what, int waitedMs) const;
    // Waits for a card this row may be written on. Done when one lies in the reader.
    [[nodiscard]] WaitEnd waitForCard(const BatchRow& row, Previous& previous);
    // Why the card in the reader must not take the row; empty when it may.
    [[nodiscard]] QString refusal(const BatchRow& row, TRodzajKarty kind, Previous& previous);
    // Writes the row and reads the card back: the report's line.
    [[nodiscard]] ReportLine write(const BatchRow& row, const Previous& previous);
    // The row's own card (Previous::ownCard) read and compared with the row field by field:
    // equal in every one, it is recorded as written and not written again; otherwise written.
    [[nodiscard]] ReportLine ownCard(const BatchRow& row, const Previous& previous);
    // Tells the row's outcome and adds it to the report. False, told, when the report could
    // not take it: the run is to stop before another card.
    [[nodiscard]] bool record(const BatchRow& row, const ReportLine& line) const;
    // The end of a run that cannot go on with row `next`: the exit code.
    [[nodiscard]] int stop(WaitEnd end, Waiting what, int next) const;
    // How to go on: the command resuming at the first row not written (never past a failed
    // one) and the failed rows by name.
    [[nodiscard]] QString resumeHint(int next) const;
    // The rows of the list with no "zapisano" yet (bad rows aside).
    [[nodiscard]] QList<const BatchRow*> unwritten() const;
    [[nodiscard]] QString prompt(const BatchRow& row) const;

    const Session& s;
    const BatchList& m_list;
    Report& m_report;
    KodBledu m_lastCode = 0; // of the last failing poll
    bool m_polled = false;   // the run has polled the reader (its first poll opens the port)
};

// "Wiersz 3 (numer 200003, Anna Nowak)": a row as the output names it.
[[nodiscard]] QString rowLabel(const BatchRow& row);

} // namespace cardtool
