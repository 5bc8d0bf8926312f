#pragma once

#include <QString>

#include <functional>

class PcscApi;
class ReaderLink;

namespace cardtool {

// Exit codes of mervo-karta (its --help and man page list them).
inline constexpr int kExitOk = 0;      // done; the card matches; every row of a batch written
inline constexpr int kExitDiffers = 1; // the card differs; a batch card failed or a row unwritten
inline constexpr int kExitError = 2;   // bad call, file, list, reader or card
inline constexpr int kExitBadRows = 3; // a batch: every good row written, bad list rows found
inline constexpr int kExitInterrupted = 130; // a batch ended by Ctrl+C after the current card

// The exit code of a batch that a signal stopped: 128 and the signal's number (SIGINT, Ctrl+C:
// 130; SIGTERM 143; SIGHUP 129), as a shell reports a program the signal ended.
[[nodiscard]] constexpr int signalExit(int signal)
{
    return 128 + signal;
}

// What a batch waits for while it polls the reader.
enum class Waiting
{
    ForCard,    // a card to be put in
    ForRemoval, // the card to be taken out
};

// Everything the tool needs from the world around it. main() fills it for a real run; the
// tests put a simulated reader and their own operator here.
struct Environment
{
    std::function<void(const QString&)> out; // a line for standard output
    std::function<void(const QString&)> err; // a line for standard error
    // The progress line shown in place (a terminal only); an empty text clears it. Unset: no
    // progress line.
    std::function<void(const QString&)> progress;
    std::function<void(int milliseconds)> sleep;
    // The signal that asked the run to stop after the current card (SIGINT: Ctrl+C, SIGTERM,
    // SIGHUP); 0 while none has. Unset: never.
    std::function<int()> stopSignal;
    // True once a second signal has asked the run to end at once: no reader command goes out
    // after it. Unset: never.
    std::function<bool()> stopNow;
    // Called each time a batch is about to wait for the operator, before it sleeps.
    std::function<void(Waiting)> waiting;
    // The reader link to use instead of what --demo or --port would make (tests).
    ReaderLink* link = nullptr;
    // The pcscd that ports bound to PC/SC readers reach, in place of the system's (the tests'
    // scripted one, a benchmark's counting one).
    PcscApi* pcsc = nullptr;
};

} // namespace cardtool
