#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include <sys/types.h>

// For its lifetime the process works as a plain user: root reads and writes any file whatever
// its permissions say, so a test of a file that may not be read or written runs that read or
// save inside one. As root the process takes the user and group of `nobody`, with no
// capabilities, after giving nobody the files named (each as it is, not what it holds), so
// that they are the user's own as a plain user's files are; back to root, the files given
// back, when it goes. As any other user nothing changes: the test runs as that user.
class PlainUser
{
public:
    // `ownFiles`: files and folders the user is to own; those that do not exist are left out.
    // Every folder above them must be open to others (the temporary folder is).
    explicit PlainUser(const QStringList& ownFiles = {});
    ~PlainUser();
    PlainUser(const PlainUser&) = delete;
    PlainUser& operator=(const PlainUser&) = delete;

    // Why the process could not become a plain user; empty when it is one.
    [[nodiscard]] const QString& problem() const { return m_problem; }

private:
    void become(const QStringList& ownFiles);

    struct Given
    {
        QByteArray path;
        uid_t uid;
        gid_t gid;
    };
    std::vector<Given> m_given;
    std::vector<gid_t> m_groups;
    uid_t m_uids[3] = {};
    gid_t m_gids[3] = {};
    bool m_dropped = false;
    QString m_problem;
};
