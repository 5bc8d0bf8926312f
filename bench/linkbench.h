#pragma once

// What the reader link benchmarks share: the service card's read and write as command calls,
// running them, timing rounds, and mervo-sim on a paced pseudo-terminal.

#include "card/bytes.h"
#include "card/commands.h"
#include "link/readerlink.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace linkbench {

inline constexpr int kBaud = 19200;
inline constexpr std::uint8_t kCom = 1;

struct Call
{
    const commands::Command* command;
    Buffer send{};
};

// One call of `command` for item `item` (from 1) with `data` after the item's number.
inline Call callOf(const commands::Command& command, int item = 0, const QByteArray& data = {})
{
    Call c{&command};
    const int number = command.layout().numberBytes;
    bytes::putLe(std::uint64_t(item), c.send.data(), std::size_t(number));
    std::copy(data.begin(), data.end(), c.send.begin() + number);
    return c;
}

// The service card read: configuration, transfer selection, 300 gifts, 10 discount rows,
// point value.
inline std::vector<Call> serviceCardRead()
{
    std::vector<Call> calls;
    calls.push_back(callOf(commands::kReadConfiguration));
    calls.push_back(callOf(commands::kReadTransferSelection));
    for (int k = 1; k <= commands::kGifts; ++k)
        calls.push_back(callOf(commands::kReadGift, k));
    for (int n = 1; n <= commands::kDiscountRows; ++n)
        calls.push_back(callOf(commands::kReadDiscountRow, n));
    calls.push_back(callOf(commands::kReadPointValue));
    return calls;
}

// The service card write as the editor sends it: 10 discount rows, 300 gifts, the point
// value, the configuration and the transfer selection, every field whether it changed or not.
inline std::vector<Call> serviceCardWrite(const ServiceMemory& m)
{
    std::vector<Call> calls;
    for (int n = 1; n <= commands::kDiscountRows; ++n)
        calls.push_back(callOf(commands::kWriteDiscountRow, n,
                               bytes::toLeBytes(m.rowEnd[n - 1], 4) + char(m.percent[n - 1])));
    for (int k = 1; k <= commands::kGifts; ++k)
        calls.push_back(callOf(commands::kWriteGift, k, bytes::toLeBytes(m.gifts[k - 1], 3)));
    calls.push_back(callOf(commands::kWritePointValue, 0, bytes::toLeBytes(m.pointValue, 2)));
    const auto pair = [](const std::array<std::uint8_t, 2>& a) {
        return QByteArray(reinterpret_cast<const char*>(a.data()), 2);
    };
    calls.push_back(callOf(commands::kWriteConfiguration, 0, pair(m.configuration)));
    calls.push_back(callOf(commands::kWriteTransferSelection, 0, pair(m.transfer)));
    return calls;
}

inline bool runAll(ReaderLink& link, const std::vector<Call>& calls)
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

// The time of each of `rounds` runs of `once`, in ms, sorted; empty when a run failed.
inline std::vector<double> timedRounds(int rounds, const std::function<bool()>& once)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        if (!once())
            return {};
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times;
}

inline QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return "unknown";
    return f.readAll().trimmed();
}

inline QString findSimulator(const QStringList& args)
{
    if (args.size() > 1)
        return args.at(1);
    const QByteArray env = qgetenv("MERVO_SIM");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/mervo-sim/mervo-sim");
}

// Starts mervo-sim paced at kBaud with the sample service card in; the pty's path, or empty
// (with a line saying why) when it did not start.
inline QString startSimulator(QProcess& sim, const QString& simPath, const char* part)
{
    if (!QFileInfo(simPath).isExecutable()) {
        std::printf("(%s) skipped: no mervo-sim at %s (pass its path as the argument)\n", part,
                    qPrintable(simPath));
        return {};
    }
    sim.start(simPath, {QStringLiteral("--pace"), QString::number(kBaud),
                        QStringLiteral("--insert"), QStringLiteral("service")});
    QElapsedTimer wait;
    wait.start();
    while (sim.waitForStarted(2000) && !sim.canReadLine() && wait.elapsed() < 5000)
        sim.waitForReadyRead(100);
    const QByteArray first = sim.readLine().trimmed();
    if (!first.startsWith("PORT ")) {
        std::printf("(%s) skipped: mervo-sim did not start\n", part);
        sim.kill();
        sim.waitForFinished(2000);
        return {};
    }
    return QString::fromLocal8Bit(first.mid(5));
}

} // namespace linkbench
