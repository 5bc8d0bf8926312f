/*
 * Finds which card data a file holds and whether it can be loaded or saved over, and puts the
 * reasons into the session's messages. checkTarget resolves the path to its real target and passes
 * that to checkWritable, while saved reports on a save already done.
 */
#include "datafiles.h"

#include "session.h"

#include "customer/karta/plikklienta.h"
#include "platform/files/atomicsave.h"
#include "platform/files/pathwalk.h"
#include "platform/files/profilefile.h"
#include "service/karta/plikserwisowy.h"

namespace cardtool {

namespace {

const QString kNoOverwrite = QStringLiteral("plik %1 już istnieje (--bez-nadpisywania)");

} // namespace

FileProblem checkWritable(const QString& target)
{
    // The save's own steps, walked the same way, and its own check.
    FileSpot spot;
    // The walk fills `spot`, which checkSaveAllowed then judges, so a failed walk must return
    // here.
    if (FileProblem p = spot.walk(target); !p.ok())
        return p;
    return checkSaveAllowed(spot);
}

FileKind fileKind(const QString& path)
{
    const bool customer = jestPlikiemKlienta(path);
    const bool service = jestPlikiemSerwisowym(path);
    // Tested first, or a file with both kinds of data would pass for a customer file.
    if (customer && service)
        return FileKind::Both;
    if (customer)
        return FileKind::Customer;
    return service ? FileKind::Service : FileKind::None;
}

bool checkLoadable(const Session& session, const QString& path)
{
    const FileProblem problem = ProfileFile(path).readProblem();
    if (!problem.ok())
        session.error(
            QStringLiteral("nie można odczytać pliku %1: %2").arg(path, problem.reason()));
    return problem.ok();
}

bool checkTarget(const Session& session, const QString& path)
{
    if (session.options.noOverwrite && ProfileFile::fileExists(path)) {
        session.error(kNoOverwrite.arg(path));
        return false;
    }
    QString target;
    // Fills `target`, which may differ from `path` when links are followed. The messages keep
    // `path`, the name the user gave.
    FileProblem problem = checkSaveTarget(
        path, target, [](const QString& file) { return fileKind(file) != FileKind::None; });
    if (problem.ok())
        problem = checkWritable(target);
    if (!problem.ok())
        session.error(QStringLiteral("nie można zapisać pliku %1: %2").arg(path, problem.reason()));
    return problem.ok();
}

bool saved(const Session& session, const QString& path, const FileResult& result)
{
    if (!result.ok()) {
        session.error(
            QStringLiteral("nie można zapisać pliku %1: %2").arg(path, result.problem.reason()));
        return false;
    }
    // A note accompanies a save that succeeded, so it is only a warning and the result stays true.
    if (!result.note.isEmpty())
        session.warning(QStringLiteral("plik %1: %2").arg(path, result.note));
    return true;
}

} // namespace cardtool
