#include "inplacefile.h"

#include "pathwalk.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Walks and opens once; `again` set when something changed at the name between the walk and
// the open (a link or a file put there, the file gone), for the caller to walk anew.
FileProblem openOnce(const QString& path, InPlace access, int& fd, QString& target, bool& again)
{
    again = false;
    FileSpot spot;
    if (FileProblem p = spot.walk(path); !p.ok())
        return p;
    if (spot.exists()) {
        if (!S_ISREG(spot.status().st_mode))
            return FileProblem(FileProblem::Kind::NotRegularFile);
        if (writeProtected(spot.status()))
            return FileProblem(FileProblem::Kind::WriteDenied);
    } else {
        struct stat folder = {};
        if (::fstat(spot.folder(), &folder) != 0)
            return FileProblem::fromErrno(errno, true);
        if (writeProtected(folder))
            return FileProblem(FileProblem::Kind::WriteDenied);
    }
    int flags = (access == InPlace::ReadAndAppend ? O_RDWR : O_WRONLY) | O_APPEND | O_CLOEXEC |
                O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    if (!spot.exists())
        flags |= O_CREAT | O_EXCL;
    const int opened = ::openat(spot.folder(), spot.name().constData(), flags, 0666);
    if (opened < 0) {
        const int error = errno;
        again = error == ELOOP || error == EEXIST || error == ENOENT;
        return FileProblem::fromErrno(error, true);
    }
    struct stat st = {};
    if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(opened);
        return FileProblem(FileProblem::Kind::NotRegularFile);
    }
    // O_NONBLOCK only kept a FIFO put there meanwhile from blocking the open.
    (void)::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    fd = opened;
    target = spot.path();
    return {};
}

} // namespace

FileProblem openInPlace(const QString& path, InPlace access, int& fd, QString& target)
{
    fd = -1;
    FileProblem problem;
    bool again = true;
    for (int attempt = 0; again && attempt < 3; ++attempt)
        problem = openOnce(path, access, fd, target, again);
    return problem;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}
