#include "cardtool.h"

#include "batch.h"
#include "cardcommands.h"
#include "options.h"
#include "session.h"

#include "link/wrappers/forwardinglink.h"
#include "platform/core/dates.h"
#include "reader/karta.h"
#include "reader/laczeczytnika.h"

#include <functional>
#include <memory>
#include <utility>

namespace cardtool {

namespace {

// The reader link as the run sees it: once a second signal has asked the run to end at once,
// no reader command goes out; each is refused with kCodeStopped, so that the routine under way
// ends as after a failing command and tells what it did not finish.
class StoppableLink : public ForwardingLink
{
public:
    StoppableLink(ReaderLink& inner, std::function<bool()> stopNow)
        : ForwardingLink(inner), m_stopNow(std::move(stopNow))
    {
    }
    [[nodiscard]] KodBledu iInitializePort(std::uint8_t port, int baud, int p1, int p2) override
    {
        return stopped() ? kCodeStopped : ForwardingLink::iInitializePort(port, baud, p1, p2);
    }
    [[nodiscard]] KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                           std::uint8_t sendLen, std::uint8_t reply2Len,
                                           Buffer& reply, Buffer& reply2,
                                           const Buffer& send) override
    {
        return stopped() ? kCodeStopped
                         : ForwardingLink::RSSequenceMervo(command, replyLen, sendLen, reply2Len,
                                                           reply, reply2, send);
    }
    [[nodiscard]] KodBledu readCardHeader(std::optional<cardlayout::Header>& header) override
    {
        return stopped() ? kCodeStopped : ForwardingLink::readCardHeader(header);
    }
    [[nodiscard]] KodBledu formatCard(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                      cardlayout::Found& found) override
    {
        found = {};
        return stopped() ? kCodeStopped : ForwardingLink::formatCard(format, overwrite, found);
    }

private:
    [[nodiscard]] bool stopped() const { return m_stopNow && m_stopNow(); }

    std::function<bool()> m_stopNow;
};

// The operator of a demo batch: a fresh blank customer card whenever a card is awaited, the
// card out when asked for.
void demoOperator(CzytnikDemonstracyjny& demo, Waiting waiting)
{
    if (waiting == Waiting::ForCard && !demo.czytnik().hasCard())
        demo.sterowanie().insert(SimulatorControl::Card::Blank);
    else if (waiting == Waiting::ForRemoval)
        demo.sterowanie().remove();
}

// The reader link: the tests', the demo reader or the serial link, with the trace and the
// progress line (on a terminal only) on top.
OpcjeLacza linkOptions(const Options& o, const Environment& env, const QStringList& arguments)
{
    OpcjeLacza link;
    link.naglowekSladu = versionText() + QStringLiteral(", polecenie: ") + arguments.join(u' ');
    link.wlasne = env.link;
    if (o.demo) {
        // A batch starts with the reader empty.
        link.demo = o.command == Command::Batch ? KartaDemo::Brak
                    : o.serviceCard             ? KartaDemo::Serwisowa
                                                : KartaDemo::Klienta;
        link.poleceniaDemo = o.demoCommands;
    }
    link.porty = o.portMap;
    link.siec = o.network;
    link.slad = o.trace;
    // A trace that can no longer be written is a warning: the run goes on without it.
    link.bladSladu = [err = env.err](const QString& text) {
        if (err)
            err(warningLine(text));
    };
    // One card session a run: the search and the work share the card, held until the end.
    link.jednaSesjaKarty = true;
    link.pcsc = env.pcsc;
    if (!o.quiet)
        link.postep = env.progress;
    return link;
}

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
    case Command::Format:
        return runFormat(session);
    case Command::Key: // made in run, before any reader link
        break;
    }
    return kExitError;
}

} // namespace

int run(const QStringList& arguments, const Environment& environment)
{
    Environment env = environment;
    const ParsedArguments parsed = parseArguments(arguments);
    if (parsed.help) {
        env.out(helpText().chopped(1));
        return kExitOk;
    }
    if (parsed.version) {
        env.out(versionText());
        return kExitOk;
    }
    if (parsed.ports) {
        QString error;
        const std::unique_ptr<LaczeCzytnika> link =
            LaczeCzytnika::zbuduj(linkOptions(*parsed.options, env, arguments), error);
        if (!link) {
            env.err(QStringLiteral("mervo-karta: ") + error);
            return kExitError;
        }
        env.out(link->listaPortow().chopped(1));
        return kExitOk;
    }
    if (!parsed.options) {
        env.err(QStringLiteral("mervo-karta: ") + parsed.error);
        env.err(QStringLiteral("Pomoc: mervo-karta --help"));
        return kExitError;
    }
    const Options& o = *parsed.options;
    // klucz makes a file and needs no reader: no link is built for it.
    if (o.command == Command::Key)
        return runKey(o, env);
    resetDateConventions();
    // The port given is used straight away; without one the reader is searched for.
    NumerPortu = o.port;

    QString error;
    const std::unique_ptr<LaczeCzytnika> link =
        LaczeCzytnika::zbuduj(linkOptions(o, env, arguments), error);
    if (!link) {
        env.err(QStringLiteral("mervo-karta: ") + error);
        return kExitError;
    }
    if (CzytnikDemonstracyjny* demo = link->demo()) {
        // The demo operator acts at once: no waiting for anybody.
        if (!env.waiting)
            env.waiting = [demo](Waiting what) { demoOperator(*demo, what); };
        env.sleep = nullptr;
    }

    LaczeCzytnika* links = link.get();
    StoppableLink reader(link->lacze(), env.stopNow);
    const Session session{o, env, reader,
                          [links](const QString& text) { links->notatkaSladu(text); },
                          [links] { return links->podpowiedzPcsc(); }};
    const int code = dispatch(session);
    session.progress({});
    // A run a second signal ended at once ends with that signal's code, whatever it was doing.
    return session.stopNow() ? signalExit(session.stopSignal()) : code;
}

} // namespace cardtool
