// mervo-karta: the MERVO cards from the command line (czytaj, zapisz, porownaj, seria).
#include "cardtool.h"
#include "environment.h"

#include "platform/core/commandline.h"

#include "platform/core/stopsignals.h"

#include <QCoreApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

volatile std::sig_atomic_t gStopSignal = 0; // the first signal that asked the run to stop
volatile std::sig_atomic_t gSignals = 0;    // how many have come

// Nothing to be done here when standard error is gone.
void note(const char* text, std::size_t size)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, size);
}

// Ctrl+C, SIGTERM and SIGHUP alike: the first asks the run to stop after the current card (its
// writes and its read-back, then its report line); the second to end at once, before the next
// reader command; a third ends the program by the signal itself. Only async-signal-safe calls:
// the run reads the two counters where a card ends and before every reader command.
void onSignal(int signal)
{
    gSignals = gSignals + 1;
    if (gSignals == 1) {
        gStopSignal = signal;
        static const char kCtrlC[] = "\nmervo-karta: przerywam po bieżącej karcie (Ctrl+C jeszcze "
                                     "raz kończy natychmiast)\n";
        static const char kTerm[] = "\nmervo-karta: sygnał SIGTERM – przerywam po bieżącej "
                                    "karcie (drugi sygnał kończy natychmiast)\n";
        static const char kHup[] = "\nmervo-karta: sygnał SIGHUP – przerywam po bieżącej karcie "
                                   "(drugi sygnał kończy natychmiast)\n";
        if (signal == SIGINT)
            note(kCtrlC, sizeof kCtrlC - 1);
        else if (signal == SIGTERM)
            note(kTerm, sizeof kTerm - 1);
        else
            note(kHup, sizeof kHup - 1);
        return;
    }
    if (gSignals == 2) {
        static const char kNow[] = "\nmervo-karta: kończę natychmiast, bez dalszych rozkazów dla "
                                   "czytnika\n";
        note(kNow, sizeof kNow - 1);
        return;
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool gProgressShown = false;

void clearProgress()
{
    if (gProgressShown) {
        std::fputs("\r\033[K", stderr);
        gProgressShown = false;
    }
}

void line(std::FILE* stream, const QString& text)
{
    clearProgress();
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[])
{
    // Names as given: an argument Qt could not keep byte for byte is refused before anything.
    if (const QString bad = nonUtf8Argument(argc, argv); !bad.isEmpty()) {
        line(stderr, QStringLiteral("mervo-karta: ") + bad);
        return cardtool::kExitError;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mervo-karta"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MERVO_VERSION));

    installStopHandler(onSignal);
    ignoreFileSizeSignal();

    cardtool::Environment env;
    env.out = [](const QString& text) { line(stdout, text); };
    env.err = [](const QString& text) { line(stderr, text); };
    if (::isatty(STDERR_FILENO)) {
        env.progress = [](const QString& text) {
            if (text.isEmpty()) {
                clearProgress();
                return;
            }
            std::fputs(("\r\033[K" + text).toUtf8().constData(), stderr);
            std::fflush(stderr);
            gProgressShown = true;
        };
    }
    env.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    env.stopSignal = [] { return int(gStopSignal); };
    env.stopNow = [] { return gSignals >= 2; };

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const int code = cardtool::run(arguments, env);
    clearProgress();
    return code;
}
