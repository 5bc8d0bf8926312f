// mervo-karta: the MERVO cards from the command line (czytaj, zapisz, porownaj, seria).
#include "cardtool.h"
#include "environment.h"

#include "platform/core/commandline.h"

#include <QCoreApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

// A volatile sig_atomic_t is a type the signal handler may write while the main code reads it.
volatile std::sig_atomic_t gInterrupts = 0;

// The first Ctrl+C asks the run to stop after the current card; a second one ends it at once.
void onInterrupt(int)
{
    gInterrupts = gInterrupts + 1;
    if (gInterrupts == 1) {
        static const char kNote[] = "\nmervo-karta: przerywam po bieżącej karcie (Ctrl+C jeszcze "
                                    "raz kończy natychmiast)\n";
        // Nothing to be done here when standard error is gone.
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
        return;
    }
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
}

bool gProgressShown = false;

void clearProgress()
{
    if (gProgressShown) {
        // Back to the start of the line, then erase to its end.
        std::fputs("\r\033[K", stderr);
        gProgressShown = false;
    }
}

void line(std::FILE* stream, const QString& text)
{
    // Done for stdout as well, since both streams may share one terminal.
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

    struct sigaction action
    {
    };
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);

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
    env.interrupted = [] { return gInterrupts > 0; };

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const int code = cardtool::run(arguments, env);
    clearProgress();
    return code;
}
