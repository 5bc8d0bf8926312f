#pragma once

#include "platform/files/fileproblem.h"

#include <QByteArray>
#include <QString>

#include <functional>

class FileSpot;

// Where a save of the data file `path` writes, and whether it may: the one rule every data file
// save follows, checked before anything else is done.
// - A symbolic link is followed (the file it leads to is saved, the link stays a link) only
//   where the kernel's protected-symlink rule would follow it: the link belongs to the user
//   running the program or to the owner of the folder holding it, or that folder is not
//   world-writable with the sticky bit; otherwise UnsafeLink. Links to links likewise.
// - The name must lead to a regular file or to nothing yet (a new file): a folder, a FIFO, a
//   device or a socket is NotRegularFile.
// - With `isDataFile`, an existing file that is not empty must be a data file by it
//   (NotDataFile otherwise), so that a save never replaces a file of something else.
// `target` receives the absolute path of the file a save replaces or creates.
[[nodiscard]] FileProblem
checkSaveTarget(const QString& path, QString& target,
                const std::function<bool(const QString&)>& isDataFile = {});

// Whether a save may write the file that `spot` was walked to: the folder, and the file when
// there is one, not write-protected (no write bit at all, also for root: WriteDenied), and the
// process may write and search the folder (the save's temporary file goes into it and is
// renamed there) and write the file; otherwise the system's reason (a permission,
// ReadOnlyFileSystem...). The one check of saveAtomically, and of a caller that asks before it
// does anything else (mervo-karta czytaj, before the reader).
[[nodiscard]] FileProblem checkSaveAllowed(const FileSpot& spot);

// Replaces the file at `path` with `bytes` so that the file is at every moment the old one or
// the new one, whole; a new file appears only with its whole content. The bytes go into a
// temporary file beside it (atomicSaveTempPath), which is flushed to disk, given the replaced
// file's owner, group and mode (a new file gets the mode the umask leaves), and renamed over
// the file; the folder is flushed after the rename. What may be replaced, and through which
// links, checkSaveTarget says.
//
// - A temporary file of that name left by a save that died is removed first; one that a
//   running save holds (locked) makes this save fail as Busy.
// - Only a file the process may write is replaced. A file or folder without any write
//   permission counts as write-protected, also for root.
// - Owner and group are kept where the process may set them; where it may not, the file is
//   saved all the same and the result's note says what was not kept. The set-user and
//   set-group bits stay only with the owner and the group they belong to.
// - On every failure the old file stays as it was and no temporary file is left.
[[nodiscard]] FileResult saveAtomically(const QString& path, const QByteArray& bytes);

// ".<name>.mervo-tmp" in the folder of the file that `path` names.
[[nodiscard]] QString atomicSaveTempPath(const QString& path);
