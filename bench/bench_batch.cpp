// The card tool's batch (mervo-karta seria) as a card shop runs it: mervo-karta as its own
// process, with its default options, on a pseudo-terminal to mervo-sim pacing its line at 19200
// baud; this program is the operator, a process of its own that puts each blank card in and
// takes it out as soon as the tool asks (it reads the tool's lines, and tells mervo-sim). A
// 20-row list. The tool's time per card, from its first request for a card to its end, against
// the line time of that card's exchanges (bytes on the line x 10 bits / 19200, from the tool's
// trace: every exchange, the status polls included, and apart from them the card's own work).
//
// usage: bench_batch [path/to/mervo-sim [path/to/mervo-karta]]   (default: found next to this
// build, or $MERVO_SIM and $MERVO_KARTA)
#include "card/commands.h"
#include "linkbench.h"
#include "serial/protocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kBaud = linkbench::kBaud;
constexpr int kRows = 20;

// One line a process wrote, waiting up to `ms` for it.
QByteArray lineOf(QProcess& p, int ms = 5000)
{
    QElapsedTimer wait;
    wait.start();
    while (!p.canReadLine() && wait.elapsed() < ms && p.state() != QProcess::NotRunning)
        p.waitForReadyRead(50);
    return p.readLine().trimmed();
}

QString karta(const QStringList& args)
{
    if (args.size() > 2)
        return args.at(2);
    if (!qEnvironmentVariableIsEmpty("MERVO_KARTA"))
        return qEnvironmentVariable("MERVO_KARTA");
    return QCoreApplication::applicationDirPath() +
           QStringLiteral("/../tools/mervo-karta/mervo-karta");
}

// The bytes on the line of the exchanges of a trace: all, and the status commands alone.
struct LineBytes
{
    long long all = 0;
    long long status = 0;
};

LineBytes lineBytes(const QString& trace)
{
    QFile f(trace);
    LineBytes b;
    if (!f.open(QIODevice::ReadOnly))
        return b;
    static const QRegularExpression kCall(
        QStringLiteral("RSSequenceMervo\\((\\d+), \\d+, (\\d+),"));
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QRegularExpressionMatch m = kCall.match(line);
        const commands::Command* c =
            m.hasMatch() ? commands::find(std::uint8_t(m.captured(1).toInt())) : nullptr;
        if (c == nullptr)
            continue;
        const int bytes =
            protocol::exchangeBytes(c->number, m.captured(2).toInt(), c->answerBytes());
        b.all += bytes;
        if (c->number == commands::kStatus.number)
            b.status += bytes;
    }
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString simPath = linkbench::findSimulator(app.arguments());
    const QString tool = karta(app.arguments());
    if (!QFileInfo(simPath).isExecutable() || !QFileInfo(tool).isExecutable()) {
        std::printf("skipped: no mervo-sim at %s or no mervo-karta at %s (pass their paths)\n",
                    qPrintable(simPath), qPrintable(tool));
        return 0;
    }
    QProcess sim;
    sim.start(simPath, {QStringLiteral("--pace"), QString::number(kBaud),
                        QStringLiteral("--insert"), QStringLiteral("none")});
    const QByteArray first = sim.waitForStarted(5000) ? lineOf(sim) : QByteArray();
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
    const QString trace = folder.filePath(QStringLiteral("slad.txt"));
    QProcess batch;
    batch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    batch.start(tool, {QStringLiteral("seria"), list, QStringLiteral("--port"),
                       QStringLiteral("1=") + QString::fromLocal8Bit(first.mid(5)),
                       QStringLiteral("--slad"), trace});
    QElapsedTimer clock;
    bool started = false;
    // The operator: a blank card in, the card out, as soon as the tool asks.
    while (batch.state() != QProcess::NotRunning || batch.canReadLine()) {
        const QByteArray line = lineOf(batch, 60000);
        if (line.endsWith("włóż czystą kartę.")) {
            if (!started) {
                started = true;
                clock.start();
            }
            sim.write("insert blank\n");
            (void)lineOf(sim);
        } else if (line.endsWith("wyjmij kartę.")) {
            sim.write("remove\n");
            (void)lineOf(sim);
        } else if (line.isEmpty() && batch.state() == QProcess::NotRunning) {
            break;
        }
    }
    batch.waitForFinished(60000);
    const double total = double(clock.nsecsElapsed()) / 1e9;
    sim.write("quit\n");
    sim.closeWriteChannel();
    if (!sim.waitForFinished(2000))
        sim.kill();
    if (batch.exitCode() != 0) {
        std::printf("failed: mervo-karta seria ended with %d\n", batch.exitCode());
        return 1;
    }
    const LineBytes bytes = lineBytes(trace);
    const double line = double(bytes.all) * 10.0 / kBaud;
    const double work = double(bytes.all - bytes.status) * 10.0 / kBaud;
    std::printf("batch of %d cards, mervo-karta seria as its own process with its default "
                "options, over the pty to mervo-sim --pace %d; the operator a process of its "
                "own, putting cards in and taking them out as soon as asked\n",
                kRows, kBaud);
    std::printf("    per card: program %.3f s, line time %.3f s (%lld bytes on the line, of them "
                "%lld of status polls); ratio %.2fx (goal <= 1.25x); against the card's own "
                "exchanges alone (%.3f s) %.2fx\n",
                total / kRows, line / kRows, bytes.all / kRows, bytes.status / kRows, total / line,
                work / kRows, total / work);
    // The machine's load: the figure holds for a machine to itself.
    std::printf("    load average after: %s\n", linkbench::loadAverage().constData());
    return 0;
}
