/*
 * Hands each single-card command to the customer or service routine, makes the station's key file
 * and words the failure messages that card routines share. A command checks its data file first,
 * then has findReader report the card's kind, and only then picks a routine, so a bad file ends
 * the run before the reader is touched. Failures met on the way are told at once and give
 * kExitError; after that the chosen routine's exit code is the command's own.
 */
#include "cardcommands.h"

#include "datafiles.h"
#include "session.h"

#include "platform/files/keyfile.h"
#include "reader/karta.h"

#include <QFileInfo>

namespace cardtool {

namespace {

// rkBlednaSiec is a flag bit laid over the kind. Masking it out matches rkSerwisowa with or
// without the flag.
bool serviceCardIn(TRodzajKarty kind)
{
    return (kind & ~rkBlednaSiec) == rkSerwisowa;
}

// zapisz and porownaj: a readable data file (and what `fileChecked` asks of it), the reader, then
// the routine of the file's kind (of the card's kind when the file holds both).
int runWithFile(const Session& session, int (*customerRoutine)(const Session&),
                int (*serviceRoutine)(const Session&),
                bool (*fileChecked)(const Session&, FileKind) = nullptr)
{
    const QString& file = session.options.file;
    if (!checkLoadable(session, file))
        return kExitError;
    const FileKind kindOfFile = fileKind(file);
    if (kindOfFile == FileKind::None) {
        session.error(
            QStringLiteral("plik %1 nie jest plikiem danych karty klienta ani karty serwisowej")
                .arg(file));
        return kExitError;
    }
    if (fileChecked && !fileChecked(session, kindOfFile))
        return kExitError;
    TRodzajKarty kind = rkBrakKarty;
    if (!session.findReader(kind))
        return kExitError;
    // The card decides only for a file of both kinds, and then any card but a service card goes to
    // the customer routine. A file of one kind goes to its own routine whatever card is in the
    // reader.
    const bool service =
        kindOfFile == FileKind::Service || (kindOfFile == FileKind::Both && serviceCardIn(kind));
    return service ? serviceRoutine(session) : customerRoutine(session);
}

} // namespace

QString refusal(const QString& what, const QString& checkText)
{
    return QStringLiteral("%1: %2").arg(what, opisOdmowy(checkText));
}

QString interrupted(const QString& what, KodBledu code, bool inRecords)
{
    // Must come before readerError, since this code is the tool's own and not a reader's.
    if (code == kCodeStopped)
        return QStringLiteral("%1 przerwany drugim sygnałem").arg(what);
    return QStringLiteral("%1 przerwany%2: %3")
        .arg(what, inRecords ? QStringLiteral(" na rekordach punktów") : QString(),
             readerError(code));
}

QString halfWritten(const QString& failure)
{
    return failure +
           QStringLiteral("; karta mogła zostać zapisana tylko częściowo – zapisz ją ponownie");
}

bool stoppedBeforeWriting(KodBledu code)
{
    // A range test with both ends included, so it holds only while the codes between them keep
    // this one meaning. customer::write relies on it to leave out the halfWritten warning.
    return code >= kCodeWrongKey && code <= kCodeCardNotProtected;
}

int runRead(const Session& session)
{
    // Refused before the card is asked for.
    if (!checkTarget(session, session.options.file))
        return kExitError;
    TRodzajKarty kind = rkBrakKarty;
    if (!session.findReader(kind))
        return kExitError;
    // Any card but a service card goes to the customer read, whose card check names it.
    return serviceCardIn(kind) ? service::read(session) : customer::read(session, kind);
}

int runWrite(const Session& session)
{
    return runWithFile(session, customer::write, service::write, customer::checkPoints);
}

int runCompare(const Session& session)
{
    return runWithFile(session, customer::compare, service::compare);
}

int runKey(const Options& options, const Environment& env)
{
    QString reason;
    if (!createKeyFile(options.file, reason)) {
        env.err(QStringLiteral("mervo-karta: ") + reason);
        return kExitError;
    }
    env.out(QStringLiteral("Utworzono plik klucza stanowiska %1 (%2 losowe bajty, uprawnienia "
                           "0600) – zachowaj go i przechowuj jego kopię osobno: każde "
                           "stanowisko sieci używa tego samego pliku klucza, a kart "
                           "sformatowanych kluczem, który zaginie, nie da się już zapisać.")
                .arg(QFileInfo(options.file).absoluteFilePath())
                .arg(StationKey::kSize));
    return kExitOk;
}

} // namespace cardtool
