#pragma once

#include <QString>

#include <chrono>

// The lock file QSerialPort keeps while it holds a serial device: a QLockFile named
// "LCK..<device>" (the device without "/dev/", '/' made '_': /dev/pts/3 gives LCK..pts_3) in the
// first of the lock folders Qt tries (/var/lock, /etc/locks, ... /run/lock, the temporary
// folder) that can be read and either holds the file or can be written. Qt writes the holder's
// process number, name and host into it and judges a lock stale by them; an empty lock, which a
// run killed between making the file and writing it leaves, Qt takes as stale only after 30 s,
// and until then every open of the device fails as if another program held it.

// How old an empty lock must be before it counts as left behind: a younger one may be another
// program's, just made and not yet written.
inline constexpr std::chrono::seconds kEmptyLockAge{5};

// Where Qt keeps the lock file of `device`; empty when no lock folder will do.
[[nodiscard]] QString serialLockPath(const QString& device);

// Removes the lock file of `device` when it is a regular file, empty, at least `age` old and
// locked by nobody (Qt holds a lock file locked with flock() for as long as it holds the
// device, from the moment it makes it). True when it was removed; any other lock file is left
// as it is.
bool removeEmptyStaleLock(const QString& device, std::chrono::seconds age = kEmptyLockAge);
