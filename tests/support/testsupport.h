#pragma once

#include "card/commands.h"
#include "link/readerlink.h"

#include <QByteArray>
#include <QProcess>

#include <cstdint>
#include <initializer_list>

// Helpers shared by the test programs.

// A command number the reader does not know, for the tests of what such a command meets: no
// line of the command table has it.
inline constexpr std::uint8_t kUnknownCommand = 22;
static_assert(commands::find(kUnknownCommand) == nullptr);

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
