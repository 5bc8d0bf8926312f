#pragma once

#include "datafiles.h"
#include "environment.h"
#include "options.h"

#include "customer/karta/kartaklienta.h"
#include "link/readerlink.h"
#include "reader/karta.h"

#include <QString>

namespace cardtool {

struct Session;

// The commands, each returning the exit code. The three single-card commands find the reader,
// settle the card's kind (czytaj: the card's; zapisz, porownaj: the file's, or the card's when
// the file holds both kinds) and hand over to that kind's routine.
[[nodiscard]] int runRead(const Session& session);
[[nodiscard]] int runWrite(const Session& session);
[[nodiscard]] int runCompare(const Session& session);
// formatuj: finds the reader (any card will do, a blank one has no format), refuses a card
// already formatted unless --nadpisz, formats the card and checks the header it then has.
[[nodiscard]] int runFormat(const Session& session);
// info: finds the reader and says what the card in it is (ReaderLink::readCardInfo: family,
// size, format, network, and for a card whose writes need a code its identity, whether the
// station's key fits, the tries left and the locked bytes); for a reader that cannot tell,
// what the status command tells. Writes nothing, presents no code.
[[nodiscard]] int runInfo(const Session& session);

// klucz: makes the station's key file named (createKeyFile of platform/files) and says what it
// made and how to keep it; asks no reader anything and shows nothing of the key.
[[nodiscard]] int runKey(const Options& options, const Environment& env);

// Not a reader's code: the tool's own, for a reader command that a second signal kept from going
// out (the run is to end at once).
inline constexpr KodBledu kCodeStopped = 240;

// Why a card routine did not get through, `what` naming it ("zapis karty klienta"): the card
// check refused the card (the text of its box, empty when it shows none), or a reader command
// failed (`inRecords`: on a points record).
[[nodiscard]] QString refusal(const QString& what, const QString& checkText);
[[nodiscard]] QString interrupted(const QString& what, KodBledu code, bool inRecords = false);
// An interrupted write's `failure` with what it leaves on the card: "…; karta mogła zostać
// zapisana tylko częściowo – zapisz ją ponownie".
[[nodiscard]] QString halfWritten(const QString& failure);
// Whether a write that failed with `code` stopped before its first write reached the card: the
// codes of a card whose writes need a code (kCodeWrongKey to kCodeCardNotProtected) are answered
// before the session's first write, whose code is presented once, so a write they stop has
// written nothing.
[[nodiscard]] bool stoppedBeforeWriting(KodBledu code);

// Each kind's routines, for a card of that kind in a reader already found.
namespace customer {
// `kind`: what the card check will find; the messages name a customer card only when it is one.
[[nodiscard]] int read(const Session& session, TRodzajKarty kind);
[[nodiscard]] int write(const Session& session);
[[nodiscard]] int compare(const Session& session);
// zapisz --punkty, before the reader: true when every points record of the file's section
// "punkty" is digits only, 0 to kMaksPunktow (a missing key or an empty value is 0); otherwise
// false, each bad record told by its key. A customer file without the section is told here; a
// file of both kinds may still go to a service card, and passes.
[[nodiscard]] bool checkPoints(const Session& session, FileKind kind);

// Why a read or write of a card did not get through; `what` names it ("zapis karty klienta").
[[nodiscard]] QString failure(const WynikKartyKlienta& outcome, const QString& what);
} // namespace customer

namespace service {
[[nodiscard]] int read(const Session& session);
[[nodiscard]] int write(const Session& session);
[[nodiscard]] int compare(const Session& session);
} // namespace service

} // namespace cardtool
