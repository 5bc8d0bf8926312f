#pragma once

#include <QString>

namespace cardtool {

struct Session;

// seria LISTA.csv: customer cards issued one a row. Every row is checked first (bad rows told
// once per report and never written); the rows to write are the good ones from --od on that
// the report does not show written, failed ones included; then for each: a line naming the
// row and its customer, the reader asked until a card lies in it (a PC/SC reader: pcscd's word
// on the card; else polls ever further apart up to --odstep ms) (only a
// blank customer card is taken, unless --nadpisuj-wydane; any other is refused with what it
// holds and must come out), the row written and read back, its outcome told and added to the
// report, the reader polled until the card is out. Ctrl+C ends the run after the current card,
// with a resume hint that skips no failed row. The exit code.
[[nodiscard]] int runBatch(const Session& session);

// Where the report goes unless --raport says: beside the list, "karty.csv" giving
// "karty-raport.csv".
[[nodiscard]] QString defaultReportPath(const QString& list);

} // namespace cardtool
