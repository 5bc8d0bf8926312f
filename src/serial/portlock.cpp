/*
 * Finds the lock file that belongs to a serial device and removes it when it is an empty leftover.
 * removeEmptyStaleLock() takes its path from serialLockPath(), then works on one open descriptor,
 * so its checks and its lock concern the same file.
 */
#include "portlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString serialLockPath(const QString& device)
{
    // The folders in Qt's order (qserialport_unix.cpp), the temporary folder last.
    static const QStringList kFolders{
        QStringLiteral("/var/lock"),
        QStringLiteral("/etc/locks"),
        QStringLiteral("/var/spool/locks"),
        QStringLiteral("/var/spool/uucp"),
        QStringLiteral("/tmp"),
        QStringLiteral("/var/tmp"),
        QStringLiteral("/var/lock/lockdev"),
        QStringLiteral("/run/lock"),
        QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(u'/', u'_');
    // The name carries its own slash for joining to a folder: /dev/ttyUSB0 becomes /LCK..ttyUSB0,
    // and a slash left inside the device name becomes an underscore.
    name.prepend(QLatin1String("/LCK.."));
    for (const QString& folder : kFolders) {
        const QFileInfo info(folder);
        const QString path = folder + name;
        // A readable folder that cannot be written still counts when the lock already exists
        // there.
        if (info.isReadable() && (QFile::exists(path) || info.isWritable()))
            return path;
    }
    return {};
}

bool removeEmptyStaleLock(const QString& device, std::chrono::seconds age)
{
    const QString path = serialLockPath(device);
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps the
    // open from waiting on a FIFO.
    const int fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat st = {};
    struct stat now = {};
    // Checked again once it is ours: a program that made it holds it locked while it writes.
    const auto emptyAndOld = [&] {
        return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
               std::time(nullptr) - st.st_mtime >= age.count();
    };
    // The order matters: the non-blocking lock gives up if another process holds it, and the
    // second look catches a write made before it was taken. Comparing device and inode then shows
    // whether the path still names the locked file and not a replacement.
    if (emptyAndOld() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && emptyAndOld() &&
        ::lstat(name.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
        removed = ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}
