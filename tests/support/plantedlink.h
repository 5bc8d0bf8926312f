#pragma once

// Symbolic links planted by another user of the machine, in a folder every user may write, for
// the tests of the one rule of the files the programs write. Root only.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The other user: nobody.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

// Runs `act` in a child process as user `uid` (group `gid`, no other groups), in the folder
// `folder`, entered while still root (so that the way to it need not be open to that user).
// True when `act` returned true there.
template <class Act> [[nodiscard]] bool asUser(const QString& folder, uid_t uid, gid_t gid, Act act)
{
    const QByteArray where = QFile::encodeName(folder);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const bool ok = ::chdir(where.constData()) == 0 && ::setgroups(0, nullptr) == 0 &&
                        ::setgid(gid) == 0 && ::setuid(uid) == 0 && act();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Makes the symbolic link `link` leading to `target` as user `uid`: planted by that user in the
// folder of `link`, which must let it write (a sticky world-writable folder).
[[nodiscard]] inline bool plantLink(const QString& target, const QString& link, uid_t uid = kNobody)
{
    const QFileInfo info(link);
    const QByteArray to = QFile::encodeName(target);
    const QByteArray name = QFile::encodeName(info.fileName());
    return asUser(info.absolutePath(), uid, kNogroup,
                  [&] { return ::symlink(to.constData(), name.constData()) == 0; });
}

// Makes `path` a folder that every user may write, with the sticky bit (as /tmp is): mode 1777.
[[nodiscard]] inline bool makeSharedFolder(const QString& path)
{
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), 01777) == 0;
}
