#pragma once

#include "platform/core/secret.h"

#include <QString>

// The station's key is a StationKey (platform/core/secret.h): a secret, wiped when it goes.

// Makes the key file `path`: StationKey::kSize bytes from the system's random source, in a
// file created afresh (O_EXCL, never through a link put there after the walk), mode 0600
// whatever the umask, written whole and flushed to disk with its folder. The path follows the
// rule of every file the programs write (FileSpot: links only where that rule follows them,
// at every depth); an existing file of that name is never touched, nor a folder others may
// write. False, with the reason in Polish in `reason`, when no key file was made; nothing is
// left behind then. The key's bytes go nowhere but into the file.
[[nodiscard]] bool createKeyFile(const QString& path, QString& reason);

// Reads the key file `path` into `key`, walked by the same rule and opened without following
// a link. Refused, with the reason in Polish in `reason` (never a byte of the key) and `key`
// all zeros, unless the file opened is a regular file of exactly StationKey::kSize bytes that
// belongs to the user running the program, that nobody else may read or write (no bit of
// 077), in a folder that nobody else may write (sticky or not); every check is made on the
// file and the folder as opened. Reads at most one byte more than a key.
[[nodiscard]] bool readKeyFile(const QString& path, StationKey& key, QString& reason);
