#include "plainuser.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <cstring>

#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// nobody and nogroup on Debian, where the password file lacks them.
constexpr uid_t kNobody = 65534;

QString why(const QString& what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// This thread's effective capabilities: none, or every permitted one again. Taking a user id
// other than 0 clears them already, unless the process was told to keep them
// (SECBIT_NO_SETUID_FIXUP): then this does.
bool setEffectiveCapabilities(bool permitted)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (__user_cap_data_struct& d : data)
        d.effective = permitted ? d.permitted : 0;
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

PlainUser::PlainUser(const QStringList& ownFiles)
{
    if (::geteuid() == 0)
        become(ownFiles);
}

void PlainUser::become(const QStringList& ownFiles)
{
    const passwd* pw = ::getpwnam("nobody");
    const uid_t uid = pw ? pw->pw_uid : kNobody;
    const gid_t gid = pw ? pw->pw_gid : kNobody;
    for (const QString& file : ownFiles) {
        const QByteArray path = QFile::encodeName(file);
        struct stat st = {};
        if (::lstat(path.constData(), &st) != 0)
            continue;
        if (::lchown(path.constData(), uid, gid) != 0) {
            m_problem = why(QStringLiteral("lchown ") + file);
            return;
        }
        m_given.push_back({path, st.st_uid, st.st_gid});
    }
    const int count = ::getgroups(0, nullptr);
    m_groups.resize(std::size_t(count > 0 ? count : 0));
    if (count < 0 || ::getgroups(count, m_groups.data()) != count ||
        ::getresuid(&m_uids[0], &m_uids[1], &m_uids[2]) != 0 ||
        ::getresgid(&m_gids[0], &m_gids[1], &m_gids[2]) != 0) {
        m_problem = why(QStringLiteral("getgroups, getresuid, getresgid"));
        return;
    }
    // The saved user id stays 0, the way back.
    m_dropped = true;
    if (::setgroups(1, &gid) != 0 || ::setresgid(gid, gid, gid) != 0 ||
        ::setresuid(uid, uid, 0) != 0 || !setEffectiveCapabilities(false)) {
        m_problem = why(QStringLiteral("setgroups, setresgid, setresuid, capset"));
        return;
    }
    for (const QString& file : ownFiles) {
        if (::access(QFile::encodeName(file).constData(), F_OK) != 0 && errno != ENOENT) {
            m_problem = why(QStringLiteral("nobody cannot reach ") + file);
            return;
        }
    }
}

PlainUser::~PlainUser()
{
    // A test that could not become root again would go on as nobody: it stops here.
    if (m_dropped &&
        (::setresuid(m_uids[0], m_uids[1], m_uids[2]) != 0 || !setEffectiveCapabilities(true) ||
         ::setresgid(m_gids[0], m_gids[1], m_gids[2]) != 0 ||
         ::setgroups(m_groups.size(), m_groups.data()) != 0))
        qFatal("PlainUser: %s", qPrintable(why(QStringLiteral("back to root"))));
    for (const Given& g : m_given) {
        if (::lchown(g.path.constData(), g.uid, g.gid) != 0)
            qWarning("PlainUser: %s", qPrintable(why(QStringLiteral("lchown back"))));
    }
}
