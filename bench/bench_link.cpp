// The reader link's speed: (a) a full service card read (313 command sequences) over a
// pseudo-terminal to mervo-sim pacing its line at 19200 baud: the protocol's bytes against the
// payload they carry, the time they need on such a line against the time measured, and the
// same read in the framing the link used before (byte count and line time); (b) the
// program's own cost per sequence call on the in-process simulated link; (c) the editor's own
// "Odczyt z karty" on the service page (reader search, port opening and the whole read, the
// progress bar painted) over the pty to the same paced mervo-sim, against the line time the
// same exchanges needed in the framing used before.
//
// usage: bench_link [path/to/mervo-sim]   (default: found next to this build, or $MERVO_SIM)
#include "card/bytes.h"
#include "card/commands.h"
#include "linkbench.h"
#include "recordingprompts.h"
#include "serial/portmap.h"
#include "serial/protocol.h"
#include "serial/seriallink.h"
#include "servicepagewindow.h"
#include "simulator/simulatedlink.h"
#include "simulator/virtualreader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace linkbench;

// What one call carries: the command, the data sent, the result code and the answer's data.
int payloadBytes(const Call& c)
{
    return 1 + c.command->sendLen + 1 + c.command->answerBytes();
}

// Bytes on the line for one call: our command frame and the reader's answer frame.
int wireBytes(const Call& c)
{
    const commands::Command& k = *c.command;
    return protocol::exchangeBytes(k.number, k.sendLen, k.answerBytes());
}

// The framing the link used before, per call: START, SEQ, LEN and a two-byte CRC around each
// of the two frames, and an acknowledgement byte after each.
constexpr int kOldFramingPerCall = 2 * (5 + 1);

double lineMs(long long bytes)
{
    return double(bytes) * 10.0 * 1000.0 / kBaud;
}

void overPty(const QString& simPath, const std::vector<Call>& calls)
{
    QProcess sim;
    const QString pty = startSimulator(sim, simPath, "a");
    if (pty.isEmpty())
        return;

    PortMap ports;
    ports.bind(kCom, pty);
    SerialLink link(ports);
    long long payload = 0;
    long long wire = 0;
    for (const Call& c : calls) {
        payload += payloadBytes(c);
        wire += wireBytes(c);
    }
    const long long oldWire = payload + kOldFramingPerCall * (long long)calls.size();
    const double line = lineMs(wire);
    const double oldLine = lineMs(oldWire);

    constexpr int kRounds = 7;
    const QByteArray loadBefore = loadAverage();
    std::vector<double> times;
    if (link.iInitializePort(kCom, kBaud, 2, 2) == 0)
        times = timedRounds(kRounds, [&] { return runAll(link, calls); });
    const QByteArray loadAfter = loadAverage();
    link.UnInitializePort();
    quitSimulator(sim);
    if (times.empty()) {
        std::printf("(a) failed: a command did not succeed\n");
        return;
    }
    const double best = times.front();
    const double median = times[times.size() / 2];
    const double worst = times.back();
    std::printf(
        "(a) service card read over the pty, mervo-sim --pace %d, %zu exchanges, %d rounds\n",
        kBaud, calls.size(), kRounds);
    std::printf("    payload %lld bytes, on the wire %lld bytes: %.3f wire bytes per payload byte "
                "(goal <= 1.9)\n",
                payload, wire, double(wire) / double(payload));
    std::printf("    line time %.1f ms; measured best %.1f, median %.1f, worst %.1f ms\n", line,
                best, median, worst);
    std::printf("    measured / line time: best %.3f, median %.3f, worst %.3f (goal <= 1.05)\n",
                best / line, median / line, worst / line);
    std::printf("    beyond the line time, per exchange (the turnaround of host and simulator): "
                "median %.0f us\n",
                (median - line) * 1000.0 / double(calls.size()));
    std::printf("    before (5-byte envelopes and two ACK bytes per exchange): %lld bytes, "
                "%.3f per payload byte, line time %.1f ms\n",
                oldWire, double(oldWire) / double(payload), oldLine);
    std::printf("    line time now / before: %.3f; median measured now / line time before: %.3f\n",
                line / oldLine, median / oldLine);
    std::printf("    load average before: %s\n", loadBefore.constData());
    std::printf("    load average after:  %s\n", loadAfter.constData());
}

void inProcess(const std::vector<Call>& calls)
{
    VirtualReader reader;
    reader.insertCard(VirtualReader::sampleServiceCard());
    SimulatedLink link(reader, {kCom}, kCom);
    if (link.iInitializePort(kCom, kBaud, 2, 2) != 0 || !runAll(link, calls)) {
        std::printf("(b) failed\n");
        return;
    }
    constexpr int kRounds = 200;
    double best = 1e18;
    for (int r = 0; r < kRounds; ++r) {
        reader.log.clear(); // the log would grow without bound
        link.calls.clear();
        const auto start = std::chrono::steady_clock::now();
        if (!runAll(link, calls)) {
            std::printf("(b) failed\n");
            return;
        }
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        best = std::min(best, us / double(calls.size()));
    }
    std::printf("(b) simulated link: %.2f us per sequence call, best of %d rounds (goal < 20 us)\n",
                best, kRounds);
}

void throughEditor(const QString& simPath, const std::vector<Call>& calls)
{
    QProcess sim;
    const QString pty = startSimulator(sim, simPath, "c");
    if (pty.isEmpty())
        return;
    PortMap ports;
    ports.bind(kCom, pty);
    SerialLink link(ports);
    RecordingPrompts prompts;

    ServicePageWindow window(link, prompts);

    long long oldWire = 0;
    for (const Call& c : calls)
        oldWire += payloadBytes(c) + kOldFramingPerCall;
    constexpr int kRounds = 5;
    const QByteArray load = loadAverage();
    const std::vector<double> times = timedRounds(kRounds, [&] {
        return window.page->OdczytKartySerwisowej() == 0 && prompts.boxes.empty();
    });
    quitSimulator(sim);
    if (times.empty()) {
        std::printf("(c) failed: the read did not succeed\n");
        return;
    }
    std::printf("(c) \"Odczyt z karty\" on the service page over the pty, mervo-sim --pace %d, "
                "%d rounds\n",
                kBaud, kRounds);
    std::printf("    now: median %.0f ms (best %.0f, worst %.0f); before: at least %.0f ms, the "
                "line time of the same %zu exchanges in the framing used before\n",
                times[times.size() / 2], times.front(), times.back(), lineMs(oldWire),
                calls.size());
    std::printf("    load average before: %s\n", load.constData());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<Call> calls = serviceCardRead();
    const QString simPath = findSimulator(app.arguments());
    overPty(simPath, calls);
    inProcess(calls);
    throughEditor(simPath, calls);
    return 0;
}
