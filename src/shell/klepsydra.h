#pragma once

// The hourglass for the length of one card or file operation, and the program deaf to the
// operator meanwhile: mouse and key input given while the hourglass shows is dropped, not kept
// and replayed when the operation ends. A box the operation shows still takes its answer, and
// everything that is not input (painting the progress bar, timers) goes on as usual.
// Operations nest (a card write reads back and saves), so each one pushes and pops its own
// override cursor; when the outermost one ends, the input that has queued up meanwhile is
// delivered to the filter and dropped, and only then is the input let through again.
class Klepsydra
{
public:
    Klepsydra();
    ~Klepsydra();
    Klepsydra(const Klepsydra&) = delete;
    Klepsydra& operator=(const Klepsydra&) = delete;

    // Whether an operation holds the hourglass now. Safe to ask from a signal handler.
    [[nodiscard]] static bool trwa();
};
