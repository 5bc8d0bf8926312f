#include "atomicsave.h"

#include "inplacefile.h"
#include "pathwalk.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileProblem lastError()
{
    return FileProblem::fromErrno(errno, true);
}

// The temporary file of one save: made fresh and locked for the length of the save (so that a
// concurrent save does not take it for a leftover), removed on every way out but the rename.
class TempFile
{
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        if (m_fd < 0)
            return;
        if (!m_renamed)
            ::unlinkat(m_folder, m_name.constData(), 0);
        ::close(m_fd);
    }

    // The temporary file `name` in the folder open as `folder`.
    [[nodiscard]] FileProblem create(int folder, const QByteArray& name)
    {
        m_folder = folder;
        m_name = name;
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Owner only until the content is whole; O_NOFOLLOW and O_EXCL: never through a
            // link or into a file someone else put there.
            const int fd = ::openat(folder, name.constData(),
                                    O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0) {
                if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                    ::unlinkat(folder, name.constData(), 0);
                    ::close(fd);
                    return FileProblem(FileProblem::Kind::Busy);
                }
                m_fd = fd;
                return {};
            }
            if (errno != EEXIST || attempt > 0)
                return lastError();
            if (FileProblem stale = removeLeftover(); !stale.ok())
                return stale;
        }
        return FileProblem(FileProblem::Kind::Busy);
    }

    [[nodiscard]] int fd() const { return m_fd; }
    void renamed() { m_renamed = true; }

private:
    // A file of our temporary name: left by a save that died, unless a running save holds its
    // lock.
    [[nodiscard]] FileProblem removeLeftover() const
    {
        const int old =
            ::openat(m_folder, m_name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (old < 0) {
            if (errno == ENOENT)
                return {};
            if (errno != ELOOP)
                return lastError();
            // A symbolic link of our name: removed, never followed.
        } else if (::flock(old, LOCK_EX | LOCK_NB) != 0) {
            ::close(old);
            return FileProblem(FileProblem::Kind::Busy);
        }
        const int removed = ::unlinkat(m_folder, m_name.constData(), 0);
        const int error = errno;
        if (old >= 0)
            ::close(old);
        return removed == 0 || error == ENOENT ? FileProblem()
                                               : FileProblem::fromErrno(error, true);
    }

    int m_folder = -1;
    QByteArray m_name;
    int m_fd = -1;
    bool m_renamed = false;
};

QString userName(uid_t uid)
{
    const passwd* pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

QString groupName(gid_t gid)
{
    const group* gr = ::getgrgid(gid);
    return gr ? QString::fromLocal8Bit(gr->gr_name) : QString::number(gid);
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a save may replace or create: `spot` walked to it, a regular file or nothing yet,
// with `isDataFile` one of its kind when it is not empty.
FileProblem saveTarget(const QString& path, FileSpot& spot,
                       const std::function<bool(const QString&)>& isDataFile)
{
    if (FileProblem p = spot.walk(path); !p.ok())
        return p;
    if (!spot.exists())
        return {};
    const struct stat& st = spot.status();
    if (!S_ISREG(st.st_mode))
        return FileProblem(FileProblem::Kind::NotRegularFile);
    if (isDataFile && st.st_size > 0 && !isDataFile(spot.path()))
        return FileProblem(FileProblem::Kind::NotDataFile);
    return {};
}

QByteArray tempNameOf(const QByteArray& name)
{
    return '.' + name + ".mervo-tmp";
}

} // namespace

FileProblem checkSaveTarget(const QString& path, QString& target,
                            const std::function<bool(const QString&)>& isDataFile)
{
    FileSpot spot;
    const FileProblem problem = saveTarget(path, spot, isDataFile);
    if (problem.ok())
        target = spot.path();
    return problem;
}

FileProblem checkSaveAllowed(const FileSpot& spot)
{
    struct stat folder = {};
    if (::fstat(spot.folder(), &folder) != 0)
        return lastError();
    if (writeProtected(folder) || (spot.exists() && writeProtected(spot.status())))
        return FileProblem(FileProblem::Kind::WriteDenied);
    // The temporary file goes into the folder and is renamed there.
    if (::faccessat(spot.folder(), ".", W_OK | X_OK, AT_EACCESS) != 0)
        return lastError();
    // Only a file the process may write itself is replaced: a folder it may write would
    // otherwise let the rename get past the file's own permissions.
    if (spot.exists() && ::faccessat(spot.folder(), spot.name().constData(), W_OK, AT_EACCESS) != 0)
        return lastError();
    return {};
}

QString atomicSaveTempPath(const QString& path)
{
    const QFileInfo fi(path);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".mervo-tmp");
}

FileResult saveAtomically(const QString& path, const QByteArray& bytes)
{
    FileSpot spot;
    if (FileProblem p = saveTarget(path, spot, {}); !p.ok())
        return {p, {}};
    if (FileProblem p = checkSaveAllowed(spot); !p.ok())
        return {p, {}};
    const int folder = spot.folder();
    const QByteArray& name = spot.name();
    const bool replacing = spot.exists();
    const struct stat old = spot.status();

    const QByteArray tempName = tempNameOf(name);
    TempFile temp;
    if (FileProblem p = temp.create(folder, tempName); !p.ok())
        return {p, {}};
    const int fd = temp.fd();

    // Owner and group first (a process that may not give the file its owner may still be able
    // to give it its group); changing them clears the set-user and set-group bits, which the
    // mode below puts back, as it does after the write, which clears them too.
    if (replacing)
        (void)(::fchown(fd, old.st_uid, old.st_gid) == 0 ||
               ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0);
    if (!writeAll(fd, bytes))
        return {lastError(), {}};
    struct stat now = {};
    if (::fstat(fd, &now) != 0)
        return {lastError(), {}};
    mode_t mode = newFileMode();
    if (replacing) {
        // The set-user and set-group bits stay only with the owner and the group they stand
        // for: a file that now belongs to the saving user must not run as that user.
        mode = old.st_mode & 07777;
        if (now.st_uid != old.st_uid)
            mode &= ~mode_t(S_ISUID);
        if (now.st_gid != old.st_gid)
            mode &= ~mode_t(S_ISGID);
    }
    (void)::fchmod(fd, mode);
    if (::fsync(fd) != 0 || ::fstat(fd, &now) != 0)
        return {lastError(), {}};

    QStringList lost;
    if (replacing) {
        if (now.st_uid != old.st_uid)
            lost << QStringLiteral("właściciela (%1)").arg(userName(old.st_uid));
        if (now.st_gid != old.st_gid)
            lost << QStringLiteral("grupy (%1)").arg(groupName(old.st_gid));
        if ((now.st_mode & 07777) != (old.st_mode & 07777))
            lost << QStringLiteral("uprawnień (%1)")
                        .arg(uint(old.st_mode & 07777), 4, 8, QLatin1Char('0'));
    }

    // Relative to the folder walked to: the file replaced is the one checked.
    if (::renameat(folder, tempName.constData(), folder, name.constData()) != 0)
        return {lastError(), {}};
    temp.renamed();
    // Make the rename itself durable; the file is saved whether or not the folder flushes.
    (void)syncFolder(folder);
    if (lost.isEmpty())
        return {};
    // "właściciela (root), grupy (root) ani uprawnień (6755)"
    const QString last = lost.takeLast();
    const QString what =
        lost.isEmpty() ? last : lost.join(QStringLiteral(", ")) + QStringLiteral(" ani ") + last;
    return {{}, QStringLiteral("zapisano, lecz nie można było zachować %1").arg(what)};
}
