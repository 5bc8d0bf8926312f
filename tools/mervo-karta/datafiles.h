#pragma once

#include <QString>

#include <functional>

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

// True when `path` is a regular file the tool may read; otherwise false, the reason told.
[[nodiscard]] bool checkReadable(const Session& session, const QString& path);

// Puts a data file in place in one step: `save` writes it into a fresh empty file in the
// target's folder (as the editor's saves write a new file), which then replaces `target`
// (keeping its permission bits) or, with `replace` false, takes its name only when no file
// has it. False, the reason told, when the file could not be written or placed; `target` is
// then as it was.
[[nodiscard]] bool placeDataFile(const Session& session, const QString& target, bool replace,
                                 const std::function<bool(const QString&)>& save);

} // namespace cardtool
