// The PC/SC link's cost: (a) a full service card read (the 313 command sequences of the
// editor's read) through PcscLink on pcscd's virtual reader, with the card mervo-sim --pcsc
// plays: APDUs and time, against the same read over the serial link to mervo-sim pacing its
// pseudo-terminal at 19200 baud; (b) a full service card write (the editor's 313 write
// sequences) on a card where some fields changed, and on a card where every field changed: the
// write APDUs, the write commands, the bytes written against the bytes that changed.
//
// usage: bench_pcsc [path/to/mervo-sim]   (default: found next to this build, or $MERVO_SIM)
// It starts its own PC/SC rig (tests/support/pcsc-rig.sh, as root) and runs itself inside.
#include "linkbench.h"
#include "pcsc/systempcsc.h"
#include "pcscbench.h"
#include "pcsccardsim.h"
#include "serial/portmap.h"
#include "serial/seriallink.h"
#include "simulator/virtualreader.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <vector>

namespace {

using namespace linkbench;

constexpr int kRounds = 5;

double median(const std::vector<double>& sorted)
{
    return sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
}

// The serial read's median time, in ms; 0 when it could not run.
double serialRead(const QString& simPath, const std::vector<Call>& calls)
{
    QProcess sim;
    const QString pty = startSimulator(sim, simPath, "a");
    if (pty.isEmpty())
        return 0;
    PortMap ports;
    ports.bind(kCom, pty);
    SerialLink link(ports);
    std::vector<double> times;
    if (link.iInitializePort(kCom, kBaud, 2, 2) == 0)
        times = timedRounds(kRounds, [&] { return runAll(link, calls); });
    link.UnInitializePort();
    quitSimulator(sim);
    return median(times);
}

void pcscRead(const QString& simPath, const std::vector<Call>& calls, double serialMs)
{
    PcscCardSim sim(simPath, {QStringLiteral("--insert"), QStringLiteral("service")});
    SystemPcscLink link({{kCom, PcscCardSim::readerName()}});
    int apdus = 0;
    int reads = 0;
    // Each round opens the port afresh, so the card is read in again.
    const std::vector<double> times = timedRounds(kRounds, [&] {
        const bool ok = link.iInitializePort(kCom, kBaud, 2, 2) == 0 && runAll(link, calls);
        apdus = link.counts().apdus;
        reads = link.counts().reads;
        link.UnInitializePort();
        return ok;
    });
    if (!sim.ready() || times.empty()) {
        std::printf("(a) failed: the PC/SC read did not succeed\n");
        return;
    }
    std::printf("(a) full service card read, %zu command sequences, %d rounds\n", calls.size(),
                kRounds);
    std::printf("    PC/SC: %d APDUs (the card type and %d reads of up to 255 bytes; goal <= 10), "
                "median %.1f ms (best %.1f, worst %.1f)\n",
                apdus, reads, median(times), times.front(), times.back());
    if (serialMs > 0)
        std::printf("    serial link, mervo-sim --pace %d: median %.1f ms; PC/SC / serial %.4f "
                    "(goal <= 0.1)\n",
                    kBaud, serialMs, median(times) / serialMs);
}

// One card write on a fresh opening of the port; what went to the card.
void pcscWrite(PcscCardSim& sim, const char* label, const ServiceMemory& target, int changedFields)
{
    SystemPcscLink link({{kCom, PcscCardSim::readerName()}});
    const QByteArray before = sim.dump();
    const std::vector<Call> calls = serviceCardWrite(target);
    bool ok = link.iInitializePort(kCom, kBaud, 2, 2) == 0;
    QByteArray status;
    ok = ok && commands::run(link, commands::kStatus, {}, &status) == 0; // the card read in
    const int readApdus = link.counts().apdus;
    ok = ok && runAll(link, calls);
    const PcscCardMemory::Counts c = link.counts();
    link.UnInitializePort();
    const QByteArray after = sim.dump();
    int changedBytes = 0;
    for (int i = 0; i < std::min(before.size(), after.size()); ++i)
        changedBytes += before.at(i) != after.at(i) ? 1 : 0;
    if (!ok ||
        after != VirtualReader::imageOf({VirtualCard::Format::Service, true, {}, target}, 0)) {
        std::printf("(b) failed: the PC/SC write did not succeed\n");
        return;
    }
    std::printf("    %s: %zu write commands, %d fields changed; %d write APDUs (goal: at most one "
                "per changed field, none for the rest) and %d other (the page size), %d bytes "
                "written for %d bytes that changed\n",
                label, calls.size(), changedFields, c.writes, c.apdus - readApdus - c.writes,
                c.writtenBytes, changedBytes);
}

void pcscWrites(const QString& simPath)
{
    PcscCardSim sim(simPath, {QStringLiteral("--insert"), QStringLiteral("service")});
    if (!sim.ready()) {
        std::printf("(b) failed: mervo-sim --pcsc did not start\n");
        return;
    }
    std::printf("(b) full service card write\n");
    ServiceMemory some = VirtualReader::sampleServiceCard().service;
    for (std::size_t k = 0; k < 300; k += 10)
        some.gifts[k] += 1; // 30 gifts, one byte each
    some.rowEnd[1] += 1000; // a row's range end, two bytes
    some.pointValue = 25;
    pcscWrite(sim, "some fields changed", some, 32);
    // Every field changed: each gift, row and setting gets a value it did not have.
    ServiceMemory all = some;
    for (std::size_t k = 0; k < all.gifts.size(); ++k)
        all.gifts[k] = std::uint32_t(0x100000 + k * 4099);
    for (std::size_t n = 0; n < all.rowEnd.size(); ++n) {
        all.rowEnd[n] = std::uint32_t(1000 * (n + 1) + 7);
        all.percent[n] = std::uint8_t(n + 20);
    }
    all.pointValue = 0x1234;
    all.configuration = {0x5A, 0x5B};
    all.transfer = {0x01, 0x0F};
    pcscWrite(sim, "every field changed", all, 313);
}

} // namespace

int main(int argc, char** argv)
{
    // Into a PC/SC rig of our own, this program again inside it.
    if (pcscbench::intoRig(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    const QString simPath = findSimulator(app.arguments());
    const std::vector<Call> calls = serviceCardRead();
    const double serialMs = serialRead(simPath, calls);
    pcscRead(simPath, calls, serialMs);
    pcscWrites(simPath);
    std::printf("    load average: %s\n", loadAverage().constData());
    return 0;
}
