// The card tool's batch (mervo-karta seria) over a pseudo-terminal to mervo-sim pacing its line
// at 19200 baud: a 20-row list, the operator putting each blank card in and taking it out as
// soon as the tool asks. The program's time per card against the line time of that card's
// exchanges (bytes on the line x 10 bits / 19200): what the tool adds to the line is its own
// cost, port openings and status polls included.
//
// usage: bench_batch [path/to/mervo-sim]   (default: found next to this build, or $MERVO_SIM)
#include "cardtool.h"

#include "card/commands.h"
#include "link/wrappers/forwardinglink.h"
#include "linkbench.h"
#include "serial/portmap.h"
#include "serial/protocol.h"
#include "serial/seriallink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int kBaud = linkbench::kBaud;
constexpr int kRows = 20;

// Counts the bytes every exchange puts on the line, once counting is on.
class CountingLink : public ForwardingLink
{
public:
    using ForwardingLink::ForwardingLink;

    [[nodiscard]] KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                           std::uint8_t sendLen, std::uint8_t reply2Len,
                                           Buffer& reply, Buffer& reply2,
                                           const Buffer& send) override
    {
        const commands::Command* known = commands::find(command);
        if (counting && known != nullptr)
            bytes += protocol::exchangeBytes(command, sendLen, known->answerBytes());
        return inner().RSSequenceMervo(command, replyLen, sendLen, reply2Len, reply, reply2, send);
    }

    bool counting = false;
    long long bytes = 0;
};

// One line the simulator answers with.
QByteArray answer(QProcess& sim)
{
    while (!sim.canReadLine() && sim.waitForReadyRead(2000)) {
    }
    return sim.readLine().trimmed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString simPath = linkbench::findSimulator(app.arguments());
    if (!QFileInfo(simPath).isExecutable()) {
        std::printf("skipped: no mervo-sim at %s (pass its path as the argument)\n",
                    qPrintable(simPath));
        return 0;
    }
    QProcess sim;
    sim.start(simPath, {QStringLiteral("--pace"), QString::number(kBaud),
                        QStringLiteral("--insert"), QStringLiteral("none")});
    const QByteArray first = sim.waitForStarted(5000) ? answer(sim) : QByteArray();
    if (!first.startsWith("PORT ")) {
        std::printf("skipped: mervo-sim did not start\n");
        return 0;
    }
    QTemporaryDir folder;
    const QString list = folder.filePath(QStringLiteral("karty.csv"));
    {
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("numer;nazwa;nip;data_wazn\r\n");
        for (int r = 1; r <= kRows; ++r)
            f.write(QStringLiteral("%1;KLIENT NR %2;526-000-12-46;2040-01-31\r\n")
                        .arg(200000 + r)
                        .arg(r)
                        .toUtf8());
    }

    PortMap ports;
    ports.bind(1, QString::fromLocal8Bit(first.mid(5)));
    SerialLink serial(ports);
    CountingLink link(serial);
    QElapsedTimer clock;
    cardtool::Environment env;
    env.link = &link;
    env.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    env.err = [](const QString& text) { std::printf("%s\n", qPrintable(text)); };
    // The operator: a blank card in, the card out, as soon as the tool asks.
    env.out = [&](const QString& text) {
        if (text.endsWith(QStringLiteral("włóż czystą kartę."))) {
            if (!link.counting) {
                link.counting = true;
                clock.start();
            }
            sim.write("insert blank\n");
            answer(sim);
        } else if (text.endsWith(QStringLiteral("wyjmij kartę."))) {
            sim.write("remove\n");
            answer(sim);
        }
    };
    const int code = cardtool::run(
        {QStringLiteral("seria"), list, QStringLiteral("--port"), QStringLiteral("1")}, env);
    const double total = double(clock.nsecsElapsed()) / 1e9;
    sim.write("quit\n");
    sim.closeWriteChannel();
    if (!sim.waitForFinished(2000))
        sim.kill();
    if (code != 0) {
        std::printf("failed: mervo-karta seria ended with %d\n", code);
        return 1;
    }
    const double line = double(link.bytes) * 10.0 / kBaud;
    std::printf("batch of %d cards over the pty, mervo-sim --pace %d, cards put in and taken out "
                "as soon as asked\n",
                kRows, kBaud);
    std::printf("    per card: program %.3f s, line time %.3f s (%lld bytes on the line); "
                "ratio %.2fx (goal <= 1.25x)\n",
                total / kRows, line / kRows, link.bytes / kRows, total / line);
    // The machine's load: the figure holds for a machine to itself.
    std::printf("    load average after: %s\n", linkbench::loadAverage().constData());
    return 0;
}
