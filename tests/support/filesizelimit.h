#pragma once

#include <QFile>
#include <QProcess>
#include <QString>

#include <csignal>
#include <functional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// For its lifetime, files written by this process may grow to `bytes` at most: a write beyond
// fails with EFBIG, as a write to a full disk fails, so that a save's failure in the middle of
// its write can be tried out.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous = {};
    void (*m_signal)(int) = nullptr;
};

// In a child process about to run what a test tries: files it writes may grow to `bytes` at
// most, SIGXFSZ as the system leaves it (ending the process at the first write beyond, unless
// what runs ignores it itself), and no core file.
inline void limitFileSizeInChild(rlim_t bytes)
{
    const rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit = {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Runs `save` in a child process that the system kills as soon as a file it writes grows past
// `bytes` (SIGXFSZ, without a core file): a save killed in the middle of its write, as by a
// power cut or a kill -9. True when the child died that way.
[[nodiscard]] inline bool killedWhileWriting(rlim_t bytes, const std::function<void()>& save)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        limitFileSizeInChild(bytes);
        save();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

// `process`, once started, runs under limitFileSizeInChild(`bytes`).
inline void limitFileSizeOf(QProcess& process, rlim_t bytes)
{
    process.setChildProcessModifier([bytes] { limitFileSizeInChild(bytes); });
}

// A file of `bytes` bytes made at `path` (a trace already grown to a file-size limit); false
// when it cannot be.
[[nodiscard]] inline bool fillFile(const QString& path, qint64 bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(qsizetype(bytes), 'x')) == bytes;
}

// A small file system of its own on `folder`, full once it holds `size` ("size=8k"), in a mount
// namespace of this process; false when the process may not make one (no root).
[[nodiscard]] inline bool mountSmallDisk(const QString& folder, const char* size)
{
    const QByteArray where = QFile::encodeName(folder);
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", where.constData(), "tmpfs", 0, size) == 0;
}
