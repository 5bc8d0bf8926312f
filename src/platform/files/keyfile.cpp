#include "keyfile.h"

#include "fileproblem.h"
#include "inplacefile.h"
#include "pathwalk.h"

#include <QByteArray>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = FileProblem::Kind;

// The mode bits of other users: a key file has none, its folder none of their write bits.
constexpr mode_t kOthersBits = 077;
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

// Bytes that hold a key for a while: wiped when they go.
template <std::size_t N> struct SecretBytes
{
    std::array<char, N> bytes{};

    SecretBytes() = default;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() { ::explicit_bzero(bytes.data(), N); }
};

// "1 bajt", "3 bajty", "12 bajtów", "22 bajty": a count of bytes as Polish says it.
QString byteCount(qint64 n)
{
    const qint64 units = n % 10;
    const qint64 tens = n % 100;
    const bool few = units >= 2 && units <= 4 && (tens < 12 || tens > 14);
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? QStringLiteral("bajt")
                                              : few  ? QStringLiteral("bajty")
                                                     : QStringLiteral("bajtów"));
}

// A path as a shell takes it back: as it is when it holds nothing the shell would read
// otherwise, else in single quotes.
QString shellWord(const QString& path)
{
    static const QRegularExpression kPlain(QStringLiteral("^[A-Za-z0-9_./+,:=@%-]+$"));
    if (kPlain.match(path).hasMatch())
        return path;
    QString quoted = path;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString modeText(mode_t mode)
{
    return QStringLiteral("%1").arg(uint(mode & 07777), 4, 8, QLatin1Char('0'));
}

// The name a message gives a file the walk did not reach: the path made absolute.
QString givenName(const QString& path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

// "nie można zapisać pliku klucza NAME: REASON" (`what`: the verb), without NAME when none
// was given.
QString cannot(const QString& what, const QString& name, const FileProblem& problem)
{
    return QStringLiteral("nie można %1 pliku klucza%2: %3")
        .arg(what, name.isEmpty() ? name : u' ' + name, problem.reason());
}

QString cannotWrite(const QString& name, const FileProblem& problem)
{
    return cannot(QStringLiteral("zapisać"), name, problem);
}

QString cannotRead(const QString& name, const FileProblem& problem)
{
    return cannot(QStringLiteral("odczytać"), name, problem);
}

QString existing(const QString& name)
{
    return QStringLiteral("plik %1 już istnieje – program nie zapisze klucza na istniejącym pliku")
        .arg(name);
}

// Why a walk to a key file that is to be read failed: the walk's problems are those of a
// write, so a folder that may not be searched and a link not followed are told as a read's.
QString walkRefusal(const QString& name, const FileProblem& problem)
{
    if (problem.kind() == Kind::WriteDenied)
        return cannotRead(name, FileProblem(Kind::ReadDenied));
    if (problem.kind() == Kind::UnsafeLink)
        return QStringLiteral("nie można odczytać pliku klucza %1: dowiązanie symboliczne innego "
                              "użytkownika w folderze, do którego każdy może pisać – program nie "
                              "czyta przez nie klucza")
            .arg(name);
    return cannotRead(name, problem);
}

// `size` random bytes from the system (getrandom: the kernel's pool, once it is ready).
bool randomBytes(char* out, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::getrandom(out + done, size - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// Why no key file may be made in the folder open as `folder`; empty when one may.
QString folderRefusal(int folder, const QString& name)
{
    struct stat st = {};
    if (::fstat(folder, &st) != 0)
        return cannotWrite(name, FileProblem::fromErrno(errno, true));
    if (writeProtected(st))
        return cannotWrite(name, FileProblem(Kind::WriteDenied));
    if ((st.st_mode & kOthersWrite) != 0)
        return QStringLiteral("nie można zapisać pliku klucza %1: do jego folderu mogą pisać inni "
                              "użytkownicy (uprawnienia folderu %2) – wybierz folder, do którego "
                              "możesz pisać tylko ty")
            .arg(name, modeText(st.st_mode));
    return {};
}

// The key's bytes into the file `name` made afresh in `folder`: mode 0600, written whole,
// flushed with the folder; removed again when any of it fails. The system's error on failure.
int writeKeyFile(int folder, const QByteArray& name, const QByteArray& key, bool& existed)
{
    existed = false;
    const int fd = ::openat(folder, name.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        // A file or a link put there since the walk.
        existed = errno == EEXIST || errno == ELOOP;
        return errno;
    }
    // The umask may have taken the owner's bits too.
    bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, key) && ::fsync(fd) == 0;
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && !syncFolder(folder)) {
        written = false;
        error = errno;
    }
    if (!written)
        ::unlinkat(folder, name.constData(), 0);
    return error;
}

// The key file opened for reading through `spot`, without following a link or blocking on a
// FIFO; -1, with the reason, when it cannot be. Walked anew when the name changed between the
// walk and the open.
int openKeyFile(FileSpot& spot, const QString& path, QString& reason)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (FileProblem p = spot.walk(path); !p.ok()) {
            reason = walkRefusal(givenName(path), p);
            return -1;
        }
        const QString name = spot.path();
        if (!spot.exists() || !S_ISREG(spot.status().st_mode)) {
            // Nothing else is opened: a device is never touched.
            reason =
                cannotRead(name, FileProblem(spot.exists() ? Kind::NotRegularFile : Kind::Missing));
            return -1;
        }
        const int fd = ::openat(spot.folder(), spot.name().constData(),
                                O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0)
            return fd;
        const int error = errno;
        reason = cannotRead(name, FileProblem::fromErrno(error, false));
        if (error != ELOOP && error != ENOENT)
            return -1;
    }
    return -1;
}

// Why the key file open as `fd` in the folder open as `folder` is not taken; empty when it is.
QString keyRefusal(int fd, int folder, const QString& name)
{
    struct stat st = {};
    struct stat dir = {};
    if (::fstat(fd, &st) != 0 || ::fstat(folder, &dir) != 0)
        return cannotRead(name, FileProblem::fromErrno(errno, false));
    if (!S_ISREG(st.st_mode))
        return cannotRead(name, FileProblem(Kind::NotRegularFile));
    if (st.st_uid != ::geteuid())
        return QStringLiteral("plik klucza %1 należy do innego użytkownika – klucz stanowiska musi "
                              "należeć do użytkownika, który uruchamia program")
            .arg(name);
    if ((st.st_mode & kOthersBits) != 0)
        return QStringLiteral("plik klucza %1 mogą czytać lub zmieniać inni użytkownicy "
                              "(uprawnienia %2) – ustaw: chmod 600 %3")
            .arg(name, modeText(st.st_mode), shellWord(name));
    if ((dir.st_mode & kOthersWrite) != 0)
        return QStringLiteral("plik klucza %1 leży w folderze, do którego mogą pisać inni "
                              "użytkownicy (uprawnienia folderu %2) – przenieś go do folderu, do "
                              "którego możesz pisać tylko ty")
            .arg(name, modeText(dir.st_mode));
    if (st.st_size != qint64(StationKey::kSize))
        return QStringLiteral("plik klucza %1 ma %2, a klucz stanowiska ma dokładnie %3")
            .arg(name, byteCount(st.st_size), byteCount(StationKey::kSize));
    return {};
}

// Up to `size` bytes of `fd` from where it stands; the count read, -1 (errno set) on an error.
ssize_t readUpTo(int fd, char* out, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return ssize_t(done);
}

} // namespace

bool createKeyFile(const QString& path, QString& reason)
{
    FileSpot spot;
    if (FileProblem p = spot.walk(path); !p.ok()) {
        reason = cannotWrite(givenName(path), p);
        return false;
    }
    const QString name = spot.path();
    if (spot.exists()) {
        reason = existing(name);
        return false;
    }
    if (QString why = folderRefusal(spot.folder(), name); !why.isEmpty()) {
        reason = why;
        return false;
    }
    SecretBytes<StationKey::kSize> key;
    if (!randomBytes(key.bytes.data(), key.bytes.size())) {
        reason = QStringLiteral("nie można zapisać pliku klucza %1: systemowe źródło liczb "
                                "losowych zawiodło (%2)")
                     .arg(name, FileProblem::fromErrno(errno, false).reason());
        return false;
    }
    bool existed = false;
    const int error = writeKeyFile(
        spot.folder(), spot.name(),
        QByteArray::fromRawData(key.bytes.data(), qsizetype(key.bytes.size())), existed);
    if (error == 0)
        return true;
    reason = existed ? existing(name) : cannotWrite(name, FileProblem::fromErrno(error, true));
    return false;
}

bool readKeyFile(const QString& path, StationKey& key, QString& reason)
{
    key = StationKey();
    FileSpot spot;
    const int fd = openKeyFile(spot, path, reason);
    if (fd < 0)
        return false;
    const QString name = spot.path();
    reason = keyRefusal(fd, spot.folder(), name);
    // One byte more than a key tells a file that grew since it was looked at.
    SecretBytes<StationKey::kSize + 1> read;
    const ssize_t n = reason.isEmpty() ? readUpTo(fd, read.bytes.data(), read.bytes.size()) : 0;
    const int error = errno;
    ::close(fd);
    if (!reason.isEmpty())
        return false;
    if (n < 0) {
        reason = cannotRead(name, FileProblem::fromErrno(error, false));
        return false;
    }
    if (std::size_t(n) != StationKey::kSize) {
        reason = std::size_t(n) < StationKey::kSize
                     ? QStringLiteral("pliku klucza %1 nie udało się odczytać w całości "
                                      "(odczytano %2 z %3 bajtów)")
                           .arg(name, QString::number(n), QString::number(StationKey::kSize))
                     : QStringLiteral("plik klucza %1 ma więcej niż %2, a klucz stanowiska ma "
                                      "dokładnie %2")
                           .arg(name, byteCount(StationKey::kSize));
        return false;
    }
    key.assign(QByteArrayView(read.bytes.data(), qsizetype(StationKey::kSize)));
    return true;
}
