#pragma once

#include "environment.h"
#include "options.h"

#include "link/readerlink.h"
#include "reader/karta.h"
#include "reader/roznice.h"

#include <QString>

#include <functional>

namespace cardtool {

// A reader error in words: OpisBledu's text, with the code's number for one it has no text
// of its own for ("NIEZNANY BŁĄD (kod 77)").
[[nodiscard]] QString readerError(KodBledu code);

// A stopping signal as the output names it: "Ctrl+C" for SIGINT, "sygnał SIGTERM",
// "sygnał SIGHUP".
[[nodiscard]] QString signalName(int signal);

// A warning as standard error shows it: "mervo-karta: uwaga: " and the text.
[[nodiscard]] QString warningLine(const QString& text);

// One run of a command: the options, the world around it and the reader link, with the
// tool's ways of talking to the operator.
struct Session
{
    const Options& options;
    Environment& env;
    ReaderLink& link;
    // A line into the trace (--slad); unset or without a trace: nothing.
    std::function<void(const QString&)> traceNote = {};
    // After a search that found no reader: a line more, or empty (the PC/SC readers no port is
    // bound to, LaczeCzytnika::podpowiedzPcsc); unset: none.
    std::function<QString()> searchHint = {};

    // A message about how the run goes (standard output; none with --cicho).
    void info(const QString& text) const;
    // A result line (standard output, also with --cicho).
    void result(const QString& text) const;
    // A warning or an error (standard error, after the program's name).
    void warning(const QString& text) const;
    void error(const QString& text) const;

    // A line of the run's own in the trace: where a piece of work begins.
    void mark(const QString& text) const;

    // The signal that asked the run to stop (0: none), and whether a second one asked it to
    // end at once.
    [[nodiscard]] int stopSignal() const;
    [[nodiscard]] bool stopNow() const;

    // The progress line; empty clears it.
    void progress(const QString& text) const;
    // Why the card routine `what` ("zapis karty klienta") did not get through: `failure`, or,
    // once a second signal has kept the reader commands from going out, that it was cut short.
    [[nodiscard]] QString whyNot(const QString& what, const QString& failure) const;

    // The end of a card routine: the progress line cleared; false, with `failure` told, when
    // the routine did not get through.
    [[nodiscard]] bool gotThrough(bool done, const QString& failure) const;

    // Finds the reader (the port given, or a search of every port) and the kind of card in it.
    // False, with the reason told, when no reader answers.
    [[nodiscard]] bool findReader(TRodzajKarty& kind) const;

    // The end of zapisz: the read-back matches what was written (kExitOk), or each difference
    // is told (kExitDiffers).
    [[nodiscard]] int writeVerified(const Roznice& differences) const;
    // The end of porownaj: each difference on standard output (nothing when there is none);
    // kExitOk for none, else kExitDiffers.
    [[nodiscard]] int compared(const Roznice& differences) const;
};

} // namespace cardtool
