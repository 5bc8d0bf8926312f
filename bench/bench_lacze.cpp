// The reader link's speed: (a) a full service card read (313 command sequences) over a
// pseudo-terminal to mervo-sim pacing its line at 19200 baud, against the time the
// protocol's bytes need on such a line; (b) the program's own cost per sequence call on the
// in-process simulated link.
//
// usage: bench_lacze [path/to/mervo-sim]   (default: found next to this build, or $MERVO_SIM)
#include "link/bytes.h"
#include "link/commands.h"
#include "link/portmap.h"
#include "link/protocol.h"
#include "link/seriallink.h"
#include "link/simulatedlink.h"
#include "link/virtualreader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Runs one fixed list of command sequences over two links, a SerialLink to a simulator process and
// a link inside this process. The list is built once and handed to both parts, so they time the
// same work. Part (a) divides each round's time by the time the list's bytes need on the line;
// part (b) divides its fastest round by the number of calls. A missing simulator skips only part
// (a). Results are only printed: the exit code is 0 even after a failed part.
constexpr int kBaud = 19200;
constexpr std::uint8_t kCom = 1;

// One sequence to run. The command is pointed to, not owned, and the send buffer starts
// value-initialised, so a call that sends nothing needs no further setup.
struct Call
{
    const commands::Command* command;
    Buffer send{};
};

// The service card read: configuration, transfer selection, 300 gifts, 10 discount rows,
// point value.
std::vector<Call> serviceCardRead()
{
    std::vector<Call> calls;
    calls.push_back({&commands::kReadConfiguration});
    calls.push_back({&commands::kReadTransferSelection});
    for (int k = 1; k <= commands::kGifts; ++k) {
        Call c{&commands::kReadGift};
        // Gift numbers run up to 300, which is 0x012C and too large for one byte, so the number is
        // spread over the command's sendLen bytes.
        bytes::putLe(std::uint64_t(k), c.send.data(), commands::kReadGift.sendLen);
        calls.push_back(c);
    }
    for (int n = 1; n <= commands::kDiscountRows; ++n) {
        Call c{&commands::kReadDiscountRow};
        c.send[0] = std::uint8_t(n);
        calls.push_back(c);
    }
    calls.push_back({&commands::kReadPointValue});
    return calls;
}

// Bytes on the line for one call: our frame, the reader's ACK, its answer frame, our ACK.
int wireBytes(const Call& c)
{
    // The 1 inside each bracket is the command byte going out or the result byte coming back; the
    // two outside are the ACKs. With 5 framing bytes, 2 bytes sent and 10 answered, this gives 8 +
    // 1 + 16 + 1 = 26.
    return (protocol::kFramingBytes + 1 + c.command->sendLen) + 1 +
           (protocol::kFramingBytes + 1 + c.command->answerBytes()) + 1;
}

// Stops at the first nonzero result, so true means the whole list succeeded. The answers go into
// two buffers that all calls reuse, and their contents are not checked.
bool runAll(ReaderLink& link, const std::vector<Call>& calls)
{
    Buffer reply{};
    Buffer reply2{};
    for (const Call& c : calls) {
        const commands::Command& k = *c.command;
        if (link.RSSequenceMervo(k.number, k.replyLen, k.sendLen, k.reply2Len, reply, reply2,
                                 c.send) != 0)
            return false;
    }
    return true;
}

QString findSimulator(const QStringList& args)
{
    // The argument wins over the environment. The path is not tested here; overPty does that
    // before starting it.
    if (args.size() > 1)
        return args.at(1);
    const QByteArray env = qgetenv("MERVO_SIM");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/mervo-sim/mervo-sim");
}

void overPty(const QString& simPath, const std::vector<Call>& calls)
{
    if (!QFileInfo(simPath).isExecutable()) {
        std::printf("(a) skipped: no mervo-sim at %s (pass its path as the argument)\n",
                    qPrintable(simPath));
        return;
    }
    QProcess sim;
    sim.start(simPath, {QStringLiteral("--pace"), QString::number(kBaud),
                        QStringLiteral("--insert"), QStringLiteral("service")});
    QElapsedTimer wait;
    wait.start();
    // Waits in steps of 100 ms for one complete line, for about 5 seconds. waitForStarted returns
    // at once while the process runs and gives false once it is not running, which ends the loop
    // early.
    while (sim.waitForStarted(2000) && !sim.canReadLine() && wait.elapsed() < 5000)
        sim.waitForReadyRead(100);
    const QByteArray first = sim.readLine().trimmed();
    if (!first.startsWith("PORT ")) {
        std::printf("(a) skipped: mervo-sim did not start\n");
        sim.kill();
        sim.waitForFinished(2000);
        return;
    }

    PortMap ports;
    // The first five characters are the "PORT " prefix checked above, so "PORT /dev/pts/3" binds
    // /dev/pts/3 to the port number.
    ports.bind(kCom, QString::fromLocal8Bit(first.mid(5)));
    SerialLink link(ports);
    long long bytes = 0;
    for (const Call& c : calls)
        bytes += wireBytes(c);
    // A byte takes ten bits on the line, eight of data plus a start and a stop bit, so 1920 bytes
    // need 1000 ms at 19200 baud.
    const double lineMs = double(bytes) * 10.0 * 1000.0 / kBaud;

    std::vector<double> ratios;
    // Opening the port stays outside the timed rounds; if it fails, no round runs.
    bool ok = link.iInitializePort(kCom, kBaud, 2, 2) == 0;
    for (int round = 0; ok && round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        ok = runAll(link, calls);
        // A ratio of 1.03 means 3% more than the bare line time. A failed round adds a ratio too,
        // but ok is then false and nothing of it is printed.
        ratios.push_back(double(t.nsecsElapsed()) / 1e6 / lineMs);
    }
    link.UnInitializePort();
    sim.write("quit\n");
    // End of input follows the quit command; a simulator that has not exited within 2 seconds is
    // killed, so none outlives the benchmark.
    sim.closeWriteChannel();
    if (!sim.waitForFinished(2000)) {
        sim.kill();
        sim.waitForFinished(2000);
    }
    if (!ok) {
        std::printf("(a) failed: a command did not succeed\n");
        return;
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("(a) service card read, %zu calls, %lld bytes on the line = %.1f ms at %d baud\n",
                calls.size(), bytes, lineMs, kBaud);
    std::printf("    measured / line time: best %.3f, median %.3f, worst %.3f (goal <= 1.05)\n",
                ratios.front(), ratios[ratios.size() / 2], ratios.back());
    std::printf("    framing bytes per frame: %d + 1 ACK byte (goal <= 5 + 1)\n",
                protocol::kFramingBytes);
}

void inProcess(const std::vector<Call>& calls)
{
    VirtualReader reader;
    reader.insertCard(VirtualReader::sampleServiceCard());
    SimulatedLink link(reader, {kCom}, kCom);
    // This first run is untimed: it proves that every call succeeds and warms the caches before
    // the rounds.
    if (link.iInitializePort(kCom, kBaud, 2, 2) != 0 || !runAll(link, calls)) {
        std::printf("(b) failed\n");
        return;
    }
    constexpr int kRounds = 200;
    double best = 1e18;
    for (int r = 0; r < kRounds; ++r) {
        reader.log.clear(); // the log would grow without bound
        // Cleared before the clock starts, so that emptying the records does not count as link
        // time.
        link.calls.clear();
        const auto start = std::chrono::steady_clock::now();
        if (!runAll(link, calls)) {
            std::printf("(b) failed\n");
            return;
        }
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        // The fastest round is the one least disturbed by other work. With 313 calls, a round of
        // 3130 us counts as 10 us per call.
        best = std::min(best, us / double(calls.size()));
    }
    std::printf("(b) simulated link: %.2f us per sequence call, best of %d rounds (goal < 20 us)\n",
                best, kRounds);
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before findSimulator runs, which needs the application's arguments and folder.
    QCoreApplication app(argc, argv);
    const std::vector<Call> calls = serviceCardRead();
    overPty(findSimulator(app.arguments()), calls);
    inProcess(calls);
    return 0;
}
