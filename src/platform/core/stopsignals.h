#pragma once

#include <QString>

#include <array>
#include <csignal>

// The signals that ask a program to stop, which both programs take alike: Ctrl+C (SIGINT),
// SIGTERM and SIGHUP. What each does on them is its own (the card tool finishes the card in
// hand, the editor the card operation under way); which they are, and their names, are here.
inline constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};

// Installs `handler` for every stop signal, with SA_RESTART (a system call it interrupts goes
// on). The handler may call only async-signal-safe functions.
void installStopHandler(void (*handler)(int));

// SIGXFSZ ignored: a write past the file-size limit (ulimit -f) then fails with EFBIG, told and
// handled as any failed write (a full disk), instead of ending the program in the middle of it.
void ignoreFileSizeSignal();

// "SIGINT", "SIGTERM", "SIGHUP"; another signal by its number.
[[nodiscard]] QString stopSignalName(int signal);
