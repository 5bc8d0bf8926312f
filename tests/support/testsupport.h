#pragma once

#include "card/commands.h"
#include "link/readerlink.h"

#include <QByteArray>
#include <QProcess>

#include <initializer_list>

// Helpers shared by the test programs.

// Bytes written as numbers: rawBytes({0xD2, 0x04, 0, 0, 0}).
[[nodiscard]] QByteArray rawBytes(std::initializer_list<int> values);

// A send buffer whose front holds `data`, the rest zero.
[[nodiscard]] Buffer sendBuffer(const QByteArray& data);

// The first n bytes of a buffer.
[[nodiscard]] QByteArray frontOf(const Buffer& buffer, int n);

// Ends a mervo-sim started with QProcess: "quit" on its input, killed when it has not ended
// within 2 s.
void quitSimulator(QProcess& sim);

// One command sequence with the lengths of the command's line in the table.
[[nodiscard]] KodBledu runSequence(ReaderLink& link, const commands::Command& command,
                                   Buffer& reply, Buffer& reply2, const Buffer& send);
