/*
 * Opens the path once and makes every check and read on that one descriptor, so the object that
 * passed the type and size tests is the one whose bytes are returned. The bytes gather in a local
 * array and reach the caller only after the last check.
 */
#include "regularfile.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileProblem readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return FileProblem::fromErrno(errno, false);
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return FileProblem::fromErrno(errno, false);
    if (!S_ISREG(st.st_mode))
        return FileProblem(FileProblem::Kind::NotRegularFile);
    if (st.st_size > maxBytes)
        return FileProblem(FileProblem::Kind::TooLarge);
    QByteArray read;
    // Only a size hint: the loop below reads to the end of the file, whatever st_size said.
    read.reserve(qsizetype(st.st_size));
    char chunk[65536];
    while (read.size() <= maxBytes) {
        // One byte past the limit is asked for, so that growth shows: with maxBytes 10 and 8 bytes
        // read, room is 3, and an 11th byte leads to TooLarge.
        const qint64 room = maxBytes + 1 - read.size();
        const ssize_t n = ::read(fd, chunk, size_t(std::min<qint64>(room, sizeof chunk)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FileProblem::fromErrno(errno, false);
        if (n == 0)
            break;
        read.append(chunk, qsizetype(n));
    }
    if (read.size() > maxBytes)
        return FileProblem(FileProblem::Kind::TooLarge);
    bytes = std::move(read);
    return {};
}
