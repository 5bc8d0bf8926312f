/*
 * Gives the commands one way to talk to the operator and to turn results into exit codes. Messages
 * go through the functions in the environment, and those for progress and information also depend
 * on the quiet option. The stop state is asked for anew at each call, so a signal that comes
 * during a card routine shows in the message given at its end.
 */
#include "session.h"

#include "cardcommands.h"

#include "platform/core/stopsignals.h"
#include "reader/polaczenie.h"

#include <csignal>

namespace cardtool {

QString readerError(KodBledu code)
{
    // Handled before OpisBledu is asked, so a stopped run is not told as a reader failure.
    if (code == kCodeStopped)
        return QStringLiteral("przerwano drugim sygnałem");
    // Every code without a text of its own gets the one text of an unknown error.
    static const QString kUnknown = OpisBledu(0xFF);
    const QString text = OpisBledu(code);
    return text == kUnknown ? QStringLiteral("%1 (kod %2)").arg(text).arg(code) : text;
}

QString signalName(int signal)
{
    return signal == SIGINT ? QStringLiteral("Ctrl+C")
                            : QStringLiteral("sygnał ") + stopSignalName(signal);
}

// An environment without this function counts as one where no signal has come.
int Session::stopSignal() const
{
    return env.stopSignal ? env.stopSignal() : 0;
}

bool Session::stopNow() const
{
    return env.stopNow && env.stopNow();
}

// The stop is looked up after the routine has ended, and then replaces whatever failure the caller
// worked out.
QString Session::whyNot(const QString& what, const QString& failure) const
{
    return stopNow() ? interrupted(what, kCodeStopped) : failure;
}

void Session::mark(const QString& text) const
{
    if (traceNote)
        traceNote(text);
}

void Session::info(const QString& text) const
{
    if (!options.quiet && env.out)
        env.out(text);
}

void Session::result(const QString& text) const
{
    if (env.out)
        env.out(text);
}

QString warningLine(const QString& text)
{
    return QStringLiteral("mervo-karta: uwaga: ") + text;
}

void Session::warning(const QString& text) const
{
    if (env.err)
        env.err(warningLine(text));
}

void Session::error(const QString& text) const
{
    if (env.err)
        env.err(QStringLiteral("mervo-karta: ") + text);
}

void Session::progress(const QString& text) const
{
    if (!options.quiet && env.progress)
        env.progress(text);
}

bool Session::gotThrough(bool done, const QString& failure) const
{
    // Cleared on success too, and before the error, so that the message does not follow a leftover
    // progress line.
    progress({});
    if (!done)
        error(failure);
    return done;
}

bool Session::findReader(TRodzajKarty& kind) const
{
    // Both values are taken before BadajKarte, so the messages below speak of the port the run
    // started with, whatever the call does to NumerPortu. Zero means that no port was given.
    const bool searched = NumerPortu == 0;
    const std::uint8_t port = NumerPortu;
    const KodBledu code = BadajKarte(link, kind);
    if (code == 0)
        return true;
    if (searched)
        error(QStringLiteral("nie znaleziono czytnika na portach COM1..COM%1: %2")
                  .arg(QString::number(kMaxCom), readerError(code)));
    else
        error(QStringLiteral("czytnik na porcie COM%1 nie odpowiada: %2")
                  .arg(port)
                  .arg(readerError(code)));
    // Why a port would not open, when that is why: the device, permission, another program.
    if (const QString reason = przyczynaBrakuPortu(link, searched, port); !reason.isEmpty())
        error(reason);
    // Asked for only after a search; with a port given, or without searchHint, the text stays
    // empty and nothing is added.
    if (const QString hint = searched && searchHint ? searchHint() : QString(); !hint.isEmpty())
        error(hint);
    return false;
}

int Session::writeVerified(const Roznice& differences) const
{
    if (differences.isEmpty()) {
        info(QStringLiteral("Zapisano kartę z pliku %1; karta po zapisie zgodna z zapisanymi "
                            "danymi.")
                 .arg(options.file));
        return kExitOk;
    }
    error(QStringLiteral("karta po zapisie różni się od danych pliku %1:").arg(options.file));
    // Sent straight to env.err rather than through error, so the lines stand indented under the
    // message above without the program's name.
    for (const Roznica& d : differences)
        env.err(QStringLiteral("  ") + opisRoznicy(d, kZapisano));
    return kExitDiffers;
}

// Goes through result, so the differences appear in quiet mode as well. Equal data prints nothing,
// and the exit code alone tells it.
int Session::compared(const Roznice& differences) const
{
    for (const Roznica& d : differences)
        result(opisRoznicy(d, kWPliku));
    return differences.isEmpty() ? kExitOk : kExitDiffers;
}

} // namespace cardtool
