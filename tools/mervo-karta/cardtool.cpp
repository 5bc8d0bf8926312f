/*
 * Runs one command from the command line against a reader. `run` answers help, version and bad
 * arguments first, then picks a base link (the caller's, the demo reader's or a serial one) and
 * may wrap it in a tracing link and then a progress link. The outermost link goes into the
 * Session, which `dispatch` hands to the routine of the command.
 */
#include "cardtool.h"

#include "batch.h"
#include "cardcommands.h"
#include "demoreader.h"
#include "options.h"
#include "progresslink.h"
#include "session.h"

#include "link/portmap.h"
#include "link/seriallink.h"
#include "link/tracinglink.h"
#include "platform/core/dates.h"
#include "reader/karta.h"

#include <QFile>

#include <memory>
#include <optional>

namespace cardtool {

namespace {

int dispatch(const Session& session)
{
    switch (session.options.command) {
    case Command::Read:
        return runRead(session);
    case Command::Write:
        return runWrite(session);
    case Command::Compare:
        return runCompare(session);
    case Command::Batch:
        return runBatch(session);
    }
    // The switch has no default, so a compiler can warn when a new Command lacks a case; this line
    // serves a value outside the enum.
    return kExitError;
}

} // namespace

int run(const QStringList& arguments, const Environment& environment)
{
    // A copy, because the demo reader sets `waiting` and `sleep` for this run and the caller's
    // environment is const.
    Environment env = environment;
    const ParsedArguments parsed = parseArguments(arguments);
    if (parsed.help) {
        // The help text ends with a newline and `out` ends its line itself, so one is dropped.
        env.out(helpText().chopped(1));
        return kExitOk;
    }
    if (parsed.version) {
        env.out(versionText());
        return kExitOk;
    }
    if (!parsed.options) {
        env.err(QStringLiteral("mervo-karta: ") + parsed.error);
        env.err(QStringLiteral("Pomoc: mervo-karta --help"));
        return kExitError;
    }
    const Options& o = *parsed.options;
    resetDateConventions();
    // The port given is used straight away; without one the reader is searched for.
    NumerPortu = o.port;

    // The reader link: the tests' link, the demo reader, or the serial link.
    std::optional<DemoReader> demo;
    // Declared outside the branch that fills it, since `link` is a plain pointer to it. Locals die
    // in reverse order, so the wrappers below go before the links they wrap.
    std::unique_ptr<SerialLink> serial;
    ReaderLink* link = env.link;
    if (link == nullptr && o.demo) {
        demo.emplace(o.serviceCard, o.command == Command::Batch);
        QString error;
        if (!demo->execute(o.demoCommands, error)) {
            env.err(QStringLiteral("mervo-karta: czytnik demonstracyjny odrzucił polecenie ") +
                    error);
            return kExitError;
        }
        link = &demo->link();
        // The demo operator acts at once: no waiting for anybody.
        if (!env.waiting)
            env.waiting = [&demo](Waiting what) { demo->act(what); };
        env.sleep = nullptr;
    } else if (link == nullptr) {
        PortMap ports;
        if (!o.device.isEmpty())
            ports.bind(o.port, o.device);
        serial = std::make_unique<SerialLink>(ports);
        link = serial.get();
    }

    // --slad: every exchange goes to the trace file as well.
    QFile traceFile;
    std::unique_ptr<TracingLink> tracing;
    if (!o.trace.isEmpty()) {
        traceFile.setFileName(o.trace);
        if (!traceFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
            env.err(QStringLiteral("mervo-karta: nie można otworzyć pliku śladu %1: %2")
                        .arg(o.trace, traceFile.errorString()));
            return kExitError;
        }
        // Wraps the base link before the progress link does, so the trace sits next to the reader.
        tracing = std::make_unique<TracingLink>(*link, traceFile,
                                                [](KodBledu code) { return OpisBledu(code); });
        link = tracing.get();
    }

    // The progress line, on a terminal only.
    std::unique_ptr<ProgressLink> progress;
    if (env.progress && !o.quiet) {
        progress = std::make_unique<ProgressLink>(*link, env.progress);
        link = progress.get();
    }

    const Session session{o, env, *link};
    const int code = dispatch(session);
    session.progress({});
    return code;
}

} // namespace cardtool
