#pragma once

#include "platform/files/fileproblem.h"

#include <QString>

namespace cardtool {

struct Session;

// Which card's data a data file holds, by its sections.
enum class FileKind
{
    None,
    Customer,
    Service,
    Both, // a customer save into a service file keeps both
};

[[nodiscard]] FileKind fileKind(const QString& path);

// zapisz and porownaj, before the reader is asked anything: true when the data file routines
// can read `path`; otherwise false, their reason told.
[[nodiscard]] bool checkLoadable(const Session& session, const QString& path);

// czytaj, before the reader is asked anything: true when a save may go to `path` by the data
// files' rule (checkSaveTarget: a regular file or none yet, a data file of either kind when it
// is not empty, links only where the kernel would follow them), the save could be written there
// (checkWritable) and, with --bez-nadpisywania, no file has the name; otherwise false, the
// reason told.
[[nodiscard]] bool checkTarget(const Session& session, const QString& path);

// Whether a save could write `target` (the file checkSaveTarget names): its folder exists, and
// the save's own check passes (checkSaveAllowed: the folder and the file, when there is one,
// not write-protected, and the process may write them); otherwise why not (FolderMissing,
// WriteDenied, ReadOnlyFileSystem...). What the save itself would find, found before the card
// is read.
[[nodiscard]] FileProblem checkWritable(const QString& target);

// The end of czytaj: how the data file routine's save of `path` went, told. False when it did
// not save; a save that could not keep the old file's owner, group or mode warns of it.
[[nodiscard]] bool saved(const Session& session, const QString& path, const FileResult& result);

} // namespace cardtool
