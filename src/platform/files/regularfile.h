#pragma once

#include "platform/files/fileproblem.h"

#include <QByteArray>
#include <QString>

// Reads all of a regular file of at most `maxBytes` into `bytes`. The file is opened without
// waiting (a FIFO with no writer does not block the open, a terminal does not become the
// program's) and looked at as opened: a folder, a FIFO, a device or a socket is NotRegularFile
// before anything is read, a file larger than `maxBytes` TooLarge before anything is read, and
// the read stops past `maxBytes` should the file grow meanwhile (TooLarge too). The system's
// errors in Polish (FileProblem::fromErrno); `bytes` empty unless the file was read.
[[nodiscard]] FileProblem readRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes);
