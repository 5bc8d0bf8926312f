#include "datafiles.h"

#include "session.h"

#include "customer/karta/plikklienta.h"
#include "service/karta/plikserwisowy.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cardtool {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A rename or link is on disk only once the folder is.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace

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

bool checkReadable(const Session& session, const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        session.error(QStringLiteral("plik %1 nie istnieje").arg(path));
        return false;
    }
    if (!info.isFile()) {
        session.error(QStringLiteral("%1 nie jest zwykłym plikiem").arg(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        session.error(
            QStringLiteral("nie można odczytać pliku %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool placeDataFile(const Session& session, const QString& target, bool replace,
                   const std::function<bool(const QString&)>& save)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    QTemporaryFile fresh(folder + QStringLiteral("/.") + info.fileName() +
                         QStringLiteral(".XXXXXX"));
    if (!fresh.open()) {
        session.error(
            QStringLiteral("nie można zapisać pliku %1: %2").arg(target, fresh.errorString()));
        return false;
    }
    fresh.close();
    const QByteArray freshName = QFile::encodeName(fresh.fileName());
    const QByteArray targetName = QFile::encodeName(target);

    if (!save(fresh.fileName())) {
        session.error(QStringLiteral("nie można zapisać pliku %1").arg(target));
        return false;
    }

    // A new file gets the permissions any new file gets; a replaced one keeps its own.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = 0666 & ~mask;
    struct stat old
    {
    };
    if (replace && ::stat(targetName.constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    (void)::chmod(freshName.constData(), mode);

    if (replace) {
        if (::rename(freshName.constData(), targetName.constData()) != 0) {
            session.error(
                QStringLiteral("nie można zapisać pliku %1: %2").arg(target, systemError()));
            return false;
        }
    } else if (::link(freshName.constData(), targetName.constData()) != 0) {
        if (errno == EEXIST)
            session.error(QStringLiteral("plik %1 już istnieje (--bez-nadpisywania)").arg(target));
        else
            session.error(
                QStringLiteral("nie można zapisać pliku %1: %2").arg(target, systemError()));
        return false;
    }
    syncFolder(folder);
    return true;
}

} // namespace cardtool
