#pragma once

#include "platform/files/fileproblem.h"

#include <QByteArray>
#include <QString>

#include <deque>

#include <sys/stat.h>

// The place of a file the programs write, found by walking its path one component at a time
// from folder descriptors (openat with O_NOFOLLOW), as the kernel would walk it, with one rule
// of the program's own for symbolic links, at every depth of the path and whatever the
// kernel's fs.protected_symlinks says: a link in a sticky world-writable folder is followed
// only when it belongs to the user running the program or to the owner of that folder (the
// kernel's protected-symlink rule); any other is UnsafeLink. Links to links likewise, 40 at
// most (the kernel's own limit).
//
// The walk ends in the folder the file lies in, held open, and the file's name in it, so that
// whatever is done there afterwards (the temporary file of a save, its rename, the opening of
// a file written in place) happens relative to that descriptor: nothing on the way can be
// swapped between the check and the write.
class FileSpot
{
public:
    FileSpot() = default;
    ~FileSpot();
    FileSpot(const FileSpot&) = delete;
    FileSpot& operator=(const FileSpot&) = delete;

    // Walks `path` (relative to the working folder unless absolute). Fails with
    // - NoName for an empty name, BadName for one that cannot reach the system as it stands
    //   (a byte that was no UTF-8, NUL);
    // - UnsafeLink for a link the rule does not follow, ELOOP's problem for too many links;
    // - FolderMissing when a folder on the way does not exist or is no folder;
    // - NotRegularFile when the path names a folder ("/", "..", a trailing "/");
    // - the system's reason for anything else (a folder that may not be searched).
    // A last component that does not exist is no failure: a new file (exists() false).
    [[nodiscard]] FileProblem walk(const QString& path);

    // The folder holding the file (an O_PATH descriptor) and the file's name in it.
    [[nodiscard]] int folder() const { return m_folder; }
    [[nodiscard]] const QByteArray& name() const { return m_name; }
    // The absolute path reached, the links followed resolved: what a message names.
    [[nodiscard]] QString path() const;
    // Whether a file of that name is there, and its status (never a link's).
    [[nodiscard]] bool exists() const { return m_exists; }
    [[nodiscard]] const struct stat& status() const { return m_status; }

private:
    // What is left of the walk: the components still to go, the links followed so far, and
    // whether the last component must be a folder (the path or a link ends in "/").
    struct Walk
    {
        std::deque<QByteArray> pending;
        int links = 0;
        bool folderOnly = false;
    };

    void enter(int folder, QByteArray path);
    // A link met on the way, open as `link`: followed by the rule (its components put before
    // those still to go) or refused.
    [[nodiscard]] FileProblem follow(int link, const struct stat& st, bool last, Walk& w);

    int m_folder = -1;
    QByteArray m_folderPath; // absolute, as bytes
    QByteArray m_name;
    bool m_exists = false;
    struct stat m_status = {};
};

// Flushes the folder open as `folder` (a walk's O_PATH descriptor will do) to disk, so that a
// file made, renamed or removed in it stays so after a crash. False, errno set, when it fails.
[[nodiscard]] bool syncFolder(int folder);

// A file or folder that nobody may write counts as write-protected, also for root, who would
// otherwise pass every permission check.
[[nodiscard]] bool writeProtected(const struct stat& st);
