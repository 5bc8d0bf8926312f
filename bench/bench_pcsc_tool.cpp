// mervo-karta czytaj of a full service card over PC/SC, as a user runs it: one card session
// for the command (the search and the read share it). The APDUs, every PC/SC call the run made
// (counted behind the link's PcscApi, on pcscd's virtual reader with the card mervo-sim --pcsc
// plays), and the run's time against the same czytaj over the serial link to mervo-sim pacing
// its pseudo-terminal at 19200 baud (goal: at most 0.005).
//
// usage: bench_pcsc_tool [path/to/mervo-sim]   (default: found next to this build, or
// $MERVO_SIM). It starts its own PC/SC rig (tests/support/pcsc-rig.sh, as root) and runs itself
// inside.
#include "cardtool.h"

#include "linkbench.h"
#include "pcsc/systempcsc.h"
#include "pcscbench.h"
#include "pcsccardsim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 7;

// The system's pcscd, every call counted.
class CountingPcsc final : public PcscApi
{
public:
    LONG establishContext(SCARDCONTEXT& c) override { return n(0), sys().establishContext(c); }
    LONG releaseContext(SCARDCONTEXT c) override { return n(1), sys().releaseContext(c); }
    LONG isValidContext(SCARDCONTEXT c) override { return n(2), sys().isValidContext(c); }
    LONG listReaders(SCARDCONTEXT c, QStringList& r) override
    {
        return n(3), sys().listReaders(c, r);
    }
    LONG getStatusChange(SCARDCONTEXT c, DWORD t, SCARD_READERSTATE& s) override
    {
        return n(4), sys().getStatusChange(c, t, s);
    }
    LONG connect(SCARDCONTEXT c, const char* r, DWORD sh, DWORD pr, SCARDHANDLE& h,
                 DWORD& p) override
    {
        return n(5), sys().connect(c, r, sh, pr, h, p);
    }
    LONG reconnect(SCARDHANDLE h, DWORD sh, DWORD pr, DWORD i, DWORD& p) override
    {
        return n(6), sys().reconnect(h, sh, pr, i, p);
    }
    LONG disconnect(SCARDHANDLE h, DWORD d) override { return n(7), sys().disconnect(h, d); }
    LONG status(SCARDHANDLE h, DWORD& s, DWORD& p, QByteArray& atr) override
    {
        return n(8), sys().status(h, s, p, atr);
    }
    LONG transmit(SCARDHANDLE h, DWORD p, const QByteArray& c, QByteArray& a) override
    {
        return n(9), sys().transmit(h, p, c, a);
    }

    static constexpr std::array<const char*, 10> kNames{
        "SCardEstablishContext", "SCardReleaseContext", "SCardIsValidContext", "SCardListReaders",
        "SCardGetStatusChange",  "SCardConnect",        "SCardReconnect",      "SCardDisconnect",
        "SCardStatus",           "SCardTransmit"};
    std::array<int, 10> counts{};

private:
    static SystemPcsc& sys() { return SystemPcsc::instance(); }
    void n(std::size_t call) { ++counts.at(call); }
};

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0.0 : times[times.size() / 2];
}

// The median time of `kRounds` runs of czytaj with `port`, in ms; 0 when one failed.
double timedRead(const QString& port, PcscApi* pcsc, const QString& file)
{
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        cardtool::Environment env;
        env.out = [](const QString&) {};
        env.err = [](const QString& text) { std::printf("    %s\n", qPrintable(text)); };
        env.pcsc = pcsc;
        QElapsedTimer clock;
        clock.start();
        if (cardtool::run({"czytaj", "--cicho", file, "--port", port}, env) != 0)
            return 0;
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    // Into a PC/SC rig of our own, this program again inside it.
    if (pcscbench::intoRig(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    const QString simPath = linkbench::findSimulator(app.arguments());
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("serwis.txt"));

    QProcess serialSim;
    const QString pty = linkbench::startSimulator(serialSim, simPath, "serial");
    const double serialMs = pty.isEmpty() ? 0 : timedRead("1=" + pty, nullptr, file);
    quitSimulator(serialSim);

    PcscCardSim sim(simPath, {QStringLiteral("--insert"), QStringLiteral("service")});
    CountingPcsc counting;
    const QString port = "1=pcsc:" + PcscCardSim::readerName();
    if (!sim.ready() || timedRead(port, &counting, file) == 0) {
        std::printf("failed: mervo-karta czytaj over PC/SC did not succeed\n");
        return 1;
    }
    // One run counted on its own.
    counting.counts = {};
    const double pcscMs = timedRead(port, &counting, file);
    int calls = 0;
    QStringList each;
    for (std::size_t i = 0; i < counting.counts.size(); ++i) {
        const int made = counting.counts.at(i) / kRounds;
        calls += made;
        if (made > 0)
            each
                << QStringLiteral("%1 %2").arg(QLatin1String(CountingPcsc::kNames.at(i))).arg(made);
    }
    std::printf("mervo-karta czytaj, a full service card, %d rounds\n", kRounds);
    std::printf("    PC/SC: %d APDUs (goal <= 10), %d PC/SC calls in all (%s), median %.2f ms\n",
                counting.counts.at(9) / kRounds, calls, qPrintable(each.join(", ")), pcscMs);
    if (serialMs > 0)
        std::printf("    serial link, mervo-sim --pace %d: median %.1f ms; PC/SC / serial %.4f "
                    "(goal <= 0.005)\n",
                    linkbench::kBaud, serialMs, pcscMs / serialMs);
    std::printf("    load average: %s\n", linkbench::loadAverage().constData());
    return 0;
}
