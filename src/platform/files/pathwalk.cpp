#include "pathwalk.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <deque>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The kernel's own limit of links followed in one path.
constexpr int kMaxLinks = 40;

// The bytes the system uses for U+FFFD: what a name holds where its own bytes were no UTF-8
// (or where a text held half of a surrogate pair), and so not the name that was given.
const QByteArray kReplacement("\xEF\xBF\xBD");

// The protected-symlink rule: a link in a sticky world-writable folder is followed only by its
// owner, or when it belongs to the folder's owner.
bool mayFollow(const struct stat& link, const struct stat& folder)
{
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

std::deque<QByteArray> componentsOf(const QByteArray& path)
{
    std::deque<QByteArray> out;
    for (const QByteArray& part : path.split('/')) {
        if (!part.isEmpty())
            out.push_back(part);
    }
    return out;
}

QByteArray parentOf(const QByteArray& folder)
{
    const qsizetype slash = folder.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : folder.left(slash);
}

QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The text of the link open as `link` (O_PATH | O_NOFOLLOW), `length` bytes long by its
// status (0 where a file system does not say); empty, errno set, on failure.
QByteArray linkText(int link, off_t length)
{
    std::array<char, PATH_MAX> text{};
    const std::size_t room =
        length > 0 ? std::min(text.size(), std::size_t(length) + 1) : text.size();
    const ssize_t n = ::readlinkat(link, "", text.data(), room);
    if (n < 0)
        return {};
    if (std::size_t(n) >= room) {
        errno = ENAMETOOLONG;
        return {};
    }
    if (n == 0)
        errno = ENOENT;
    return {text.data(), qsizetype(n)};
}

// One descriptor, closed when it goes out of scope unless taken.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] int take() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

FileProblem lastProblem()
{
    return FileProblem::fromErrno(errno, true);
}

} // namespace

bool writeProtected(const struct stat& st)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool syncFolder(int folder)
{
    const int dir = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool synced = ::fsync(dir) == 0;
    const int error = errno;
    ::close(dir);
    errno = error;
    return synced;
}

FileSpot::~FileSpot()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

void FileSpot::enter(int folder, QByteArray path)
{
    if (m_folder >= 0)
        ::close(m_folder);
    m_folder = folder;
    m_folderPath = std::move(path);
}

QString FileSpot::path() const
{
    return QFile::decodeName(m_name.isEmpty() ? m_folderPath : joined(m_folderPath, m_name));
}

FileProblem FileSpot::walk(const QString& path)
{
    enter(-1, {});
    m_name.clear();
    m_exists = false;
    m_status = {};
    if (path.isEmpty())
        return FileProblem(FileProblem::Kind::NoName);
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.contains(kReplacement) || bytes.contains('\0'))
        return FileProblem(FileProblem::Kind::BadName);
    if (bytes.startsWith('/')) {
        enter(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), "/");
    } else {
        enter(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC),
              QFile::encodeName(QDir::currentPath()));
    }
    if (m_folder < 0)
        return lastProblem();
    Walk w{componentsOf(bytes), 0, bytes.endsWith('/')};
    while (!w.pending.empty()) {
        const QByteArray part = w.pending.front();
        w.pending.pop_front();
        const bool last = w.pending.empty();
        if (part == "." || part == "..") {
            if (part == "..") {
                const int up = ::openat(m_folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (up < 0)
                    return lastProblem();
                enter(up, parentOf(m_folderPath));
            }
            if (last)
                return FileProblem(FileProblem::Kind::NotRegularFile);
            continue;
        }
        // The component itself, a link not followed: what is checked is what is used.
        Fd item(::openat(m_folder, part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (item.get() < 0) {
            if (errno == ENOENT && last && !w.folderOnly) {
                m_name = part; // a new file
                return {};
            }
            return FileProblem::fromErrno(errno == ENOENT ? ENOTDIR : errno, true);
        }
        struct stat st = {};
        if (::fstat(item.get(), &st) != 0)
            return lastProblem();
        if (S_ISLNK(st.st_mode)) {
            if (FileProblem p = follow(item.get(), st, last, w); !p.ok())
                return p;
        } else if (!last) {
            if (!S_ISDIR(st.st_mode))
                return FileProblem::fromErrno(ENOTDIR, true);
            enter(item.take(), joined(m_folderPath, part));
        } else if (w.folderOnly && !S_ISDIR(st.st_mode)) {
            return FileProblem::fromErrno(ENOTDIR, true);
        } else if (S_ISDIR(st.st_mode)) {
            return FileProblem(FileProblem::Kind::NotRegularFile);
        } else {
            m_name = part;
            m_exists = true;
            m_status = st;
        }
    }
    // Nothing named but the folder of the start ("/").
    return m_name.isEmpty() ? FileProblem(FileProblem::Kind::NotRegularFile) : FileProblem();
}

FileProblem FileSpot::follow(int link, const struct stat& st, bool last, Walk& w)
{
    struct stat here = {};
    if (::fstat(m_folder, &here) != 0)
        return lastProblem();
    if (!mayFollow(st, here))
        return FileProblem(FileProblem::Kind::UnsafeLink);
    if (++w.links > kMaxLinks)
        return FileProblem::fromErrno(ELOOP, true);
    const QByteArray text = linkText(link, st.st_size);
    if (text.isEmpty())
        return lastProblem();
    if (last && text.endsWith('/'))
        w.folderOnly = true;
    const std::deque<QByteArray> through = componentsOf(text);
    w.pending.insert(w.pending.begin(), through.begin(), through.end());
    if (text.startsWith('/')) {
        enter(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), "/");
        if (m_folder < 0)
            return lastProblem();
    }
    return {};
}
