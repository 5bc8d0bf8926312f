#pragma once

// A program run with its arguments given as bytes, for the tests of names that are no UTF-8:
// QProcess takes its arguments as text, which cannot hold such bytes.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

struct RawRun
{
    int exit = -1; // -1: it did not end by itself
    QByteArray err;
};

// `program` run in `folder` with `arguments`, its standard output dropped, to its end (killed
// after 30 s): the exit code and standard error.
[[nodiscard]] inline RawRun runWithBytes(const QByteArray& program,
                                         const QList<QByteArray>& arguments, const QString& folder)
{
    RawRun r;
    int pipeFds[2] = {-1, -1};
    if (::pipe(pipeFds) != 0)
        return r;
    const QByteArray where = QFile::encodeName(folder);
    std::vector<QByteArray> kept{program};
    kept.insert(kept.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (QByteArray& a : kept)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(STDOUT_FILENO);
        (void)::open("/dev/null", O_WRONLY); // standard output again
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::alarm(30);
        if (::chdir(where.constData()) == 0)
            ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        r.err.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        r.exit = WEXITSTATUS(status);
    return r;
}
