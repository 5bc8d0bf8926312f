#pragma once

#include <QString>

namespace cardtool {

struct Session;

// seria LISTA.csv: customer cards issued one a row. Every row is checked first (bad rows told
// and skipped, never written); rows the report shows written by an earlier run are skipped;
// then for each row from --od on: a line naming the row, the
// reader polled every --odstep ms until a customer card lies in it (a card of another kind,
// or one carrying the number of a row written already, is refused with a warning and must be
// taken out), the row written and read back, its outcome told and added to the report, the
// reader polled until the card is out. Ctrl+C ends the run after the current card. The exit
// code.
[[nodiscard]] int runBatch(const Session& session);

// Where the report goes unless --raport says: beside the list, "karty.csv" giving
// "karty-raport.csv".
[[nodiscard]] QString defaultReportPath(const QString& list);

} // namespace cardtool
