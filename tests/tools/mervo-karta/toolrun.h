#pragma once

#include "cardtool.h"

#include "link/readerlink.h"

#include <QStringList>

#include <csignal>
#include <functional>

// One run of mervo-karta inside the test program, on the reader link given: what it printed
// and its exit code. The operator is the test's `onWait`; sleeping is only counted.
struct ToolRun
{
    int run(const QStringList& arguments, ReaderLink& link) { return start(arguments, &link); }
    // The same on the reader link the tool builds itself (--demo, or --port over `pcsc` when
    // set: a pcscd of the test's).
    int run(const QStringList& arguments) { return start(arguments, nullptr); }
    PcscApi* pcsc = nullptr;
    [[nodiscard]] QString errors() const { return err.join(QLatin1Char('\n')); }

    std::function<void(cardtool::Waiting)> onWait;
    // Ctrl+C asked the run to stop (SIGINT); `stopSignal`, when set, says which signal did
    // instead, and `stopNow` that a second one came.
    std::function<bool()> interrupted;
    std::function<int()> stopSignal;
    std::function<bool()> stopNow;
    QStringList out;
    QStringList err;
    int sleeps = 0;

private:
    int start(const QStringList& arguments, ReaderLink* link)
    {
        cardtool::Environment env;
        env.out = [this](const QString& text) { out << text; };
        env.err = [this](const QString& text) { err << text; };
        env.sleep = [this](int) { ++sleeps; };
        env.waiting = onWait;
        env.stopSignal = [this] {
            if (stopSignal)
                return stopSignal();
            return interrupted && interrupted() ? SIGINT : 0;
        };
        env.stopNow = stopNow;
        env.link = link;
        env.pcsc = pcsc;
        return cardtool::run(arguments, env);
    }
};
