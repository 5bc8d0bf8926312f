#pragma once

#include "platform/files/fileproblem.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// How openInPlace opens a file.
enum class InPlace : std::uint8_t
{
    Append,        // lines added at its end only (a trace)
    ReadAndAppend, // also read from the start, and cut back (a batch report)
};

// Opens a file that the programs add to as they go instead of replacing it whole (the trace
// of --slad, the batch report), by the rule every file they write follows (checkSaveTarget):
// the path walked whole from folder descriptors, links followed only where that rule follows
// them; then the last component opened relative to its folder's descriptor without following
// a link (O_NOFOLLOW), an existing file without creating one, a new file created afresh
// (O_EXCL; the mode the umask leaves), so that a link or a file planted after the walk is not
// written through. What it names must be a regular file or nothing yet: a folder, a FIFO, a
// device or a socket is NotRegularFile, told before anything is opened for writing (a FIFO
// never blocks the open). A file or folder without any write permission counts as
// write-protected, also for root (WriteDenied).
//
// `fd` receives the descriptor (close-on-exec, O_APPEND), the caller's to close; `target` the
// absolute path of the file opened. Nothing is read here: a caller that reads the file sets its
// own limit of how much.
[[nodiscard]] FileProblem openInPlace(const QString& path, InPlace access, int& fd,
                                      QString& target);

// Writes all of `bytes` to `fd`, as many writes as it takes; false, errno set, when a write
// fails or writes nothing (EIO then).
[[nodiscard]] bool writeAll(int fd, const QByteArray& bytes);
