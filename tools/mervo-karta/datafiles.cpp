#include "datafiles.h"

#include "session.h"

#include "customer/karta/plikklienta.h"
#include "platform/core/atomicsave.h"
#include "platform/core/profilefile.h"
#include "service/karta/plikserwisowy.h"

#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace cardtool {

namespace {

const QString kNoOverwrite = QStringLiteral("plik %1 już istnieje (--bez-nadpisywania)");

// Nobody may write it: write-protected, also for root, whom the permission check lets by.
bool writeProtected(const QFileInfo& fi)
{
    return !(fi.permissions() &
             (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

// Whether the process itself may do `mode` to `path`; the system's reason when not.
FileProblem mayDo(const QString& path, int mode)
{
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0)
        return {};
    return FileProblem::fromErrno(errno, true);
}

} // namespace

FileProblem checkWritable(const QString& target)
{
    const QFileInfo file(target);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return FileProblem(FileProblem::Kind::FolderMissing);
    // The save puts a new file in the folder and renames it over the old one: both the folder
    // and a file already there must be writable.
    if (writeProtected(folder) || (file.exists() && writeProtected(file)))
        return FileProblem(FileProblem::Kind::WriteDenied);
    if (FileProblem p = mayDo(folder.absoluteFilePath(), W_OK | X_OK); !p.ok())
        return p;
    return file.exists() ? mayDo(target, W_OK) : FileProblem();
}

FileKind fileKind(const QString& path)
{
    const bool customer = jestPlikiemKlienta(path);
    const bool service = jestPlikiemSerwisowym(path);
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
    if (!result.note.isEmpty())
        session.warning(QStringLiteral("plik %1: %2").arg(path, result.note));
    return true;
}

} // namespace cardtool
