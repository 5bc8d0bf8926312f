#pragma once

// The readers the contract suite runs its rows on: each a reader with a link to it, steered
// with the simulator's command language ("insert customer", "fault 2 1 silent", "service-mode
// on"). makeRig (tst_contract.cpp) makes the one a row's `impl` names.

#include "card/cardprotection.h"
#include "link/wrappers/progresslink.h"
#include "link/wrappers/routinglink.h"
#include "link/wrappers/tracinglink.h"
#include "pcsc/systempcsc.h"
#include "pcsccardsim.h"
#include "serial/portmap.h"
#include "serial/seriallink.h"
#include "simulator/simulatedlink.h"
#include "simulator/simulatorcontrol.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QProcess>

#include <memory>

namespace contract {

// The COM number the reader hangs on in every rig, and one that does not exist.
inline constexpr std::uint8_t kCom = 5;
inline constexpr std::uint8_t kMissingCom = 3;

// A reader with a link to it, steered with the simulator's command language: in process, or
// through mervo-sim's standard input.
class Rig
{
public:
    virtual ~Rig() = default;
    [[nodiscard]] virtual ReaderLink& link() = 0;
    [[nodiscard]] virtual bool control(const QString& line) = 0;
    [[nodiscard]] virtual bool ready() const = 0;
};

class SimulatedRig : public Rig
{
public:
    SimulatedRig() { m_control.insert(SimulatorControl::Card::Customer); }
    ReaderLink& link() override { return m_link; }
    bool ready() const override { return true; }
    bool control(const QString& line) override
    {
        return m_control.execute(line).startsWith(QLatin1String("OK"));
    }

protected:
    [[nodiscard]] SimulatedLink& simulated() { return m_link; }

private:
    VirtualReader m_reader;
    SimulatorControl m_control{m_reader};
    SimulatedLink m_link{m_reader, {kCom}, kCom};
};

// The links that wrap a link, each a row's `impl` of its own.
[[nodiscard]] inline bool wrapper(const QString& kind)
{
    return kind == QLatin1String("routing") || kind == QLatin1String("tracing") ||
           kind == QLatin1String("progress");
}

// The simulated link under a link that wraps it: the routing link (the reader's port bound to
// the simulated link as a PC/SC reader's port is, every other port to a link of no reader), the
// trace, or the progress line.
class WrappedRig : public SimulatedRig
{
public:
    explicit WrappedRig(const QString& kind)
    {
        if (kind == QLatin1String("routing")) {
            auto routing = std::make_unique<RoutingLink>(m_elsewhere);
            routing->route(kCom, simulated());
            m_wrapper = std::move(routing);
        } else if (kind == QLatin1String("tracing")) {
            m_trace.open(QIODevice::WriteOnly);
            m_wrapper = std::make_unique<TracingLink>(simulated(), m_trace, nullptr);
        } else {
            m_wrapper = std::make_unique<ProgressLink>(simulated(), [](const QString&) {});
        }
    }
    ReaderLink& link() override { return *m_wrapper; }

private:
    VirtualReader m_noReader;
    SimulatedLink m_elsewhere{m_noReader, {}, 0};
    QBuffer m_trace;
    std::unique_ptr<ReaderLink> m_wrapper;
};

class SerialRig : public Rig
{
public:
    SerialRig()
    {
        m_sim.setProgram(QStringLiteral(MERVO_SIM_PATH));
        m_sim.setArguments({QStringLiteral("--insert"), QStringLiteral("customer")});
        m_sim.start();
        if (!m_sim.waitForStarted(5000))
            return;
        const QByteArray first = readLine();
        if (!first.startsWith("PORT "))
            return;
        PortMap ports;
        ports.bind(kCom, QString::fromLocal8Bit(first.mid(5)));
        ports.bind(kMissingCom, QStringLiteral("/nonexistent/tty-for-tests"));
        m_link = std::make_unique<SerialLink>(ports);
        // Short timeouts keep the fault cases quick; the simulator answers at once.
        m_link->setTiming({300, 60, 3});
    }

    ~SerialRig() override
    {
        m_link.reset();
        quitSimulator(m_sim);
    }

    ReaderLink& link() override { return *m_link; }
    bool ready() const override { return m_link != nullptr; }

    bool control(const QString& line) override
    {
        m_sim.write(line.toLocal8Bit() + '\n');
        return readLine().startsWith("OK");
    }

private:
    QByteArray readLine()
    {
        QElapsedTimer t;
        t.start();
        while (!m_sim.canReadLine() && t.elapsed() < 5000)
            m_sim.waitForReadyRead(100);
        return m_sim.readLine().trimmed();
    }

    QProcess m_sim;
    std::unique_ptr<SerialLink> m_link;
};

// mervo-sim --pcsc playing a memory card to the rig's pcscd, one for every row: a row's fresh
// reader is the emulator reset ("reset customer"), and the card the row puts in is a reset with
// that card. A reset keeps a card in the reader connected, where a removal and an insertion
// would each wait for pcscd to notice (some 0.8 s); the port just opened has read no card yet,
// so to it the row's card is a new one all the same. The station's service mode is the link's
// setting, not the reader's.
class PcscRig : public Rig
{
public:
    // `protectedCards`: the reader holds SLE4442 cards made for the station's key (kRigKey),
    // the link has that key: "insert customer" puts in such a customer card. `protectedInReader`
    // (the test's, across rigs): whether the emulator's card is an SLE4442 now; a card of the
    // other kind goes in anew (pcscd takes its ATR), one of the same kind in its place.
    PcscRig(PcscCardSim& sim, bool protectedCards, bool& protectedInReader)
        : m_sim(sim),
          m_link({{kCom, PcscCardSim::readerName()}, {kMissingCom, QStringLiteral("No reader")}}),
          m_protected(protectedCards),
          m_put(protectedInReader == protectedCards ? QStringLiteral("reset ")
                                                    : QStringLiteral("insert "))
    {
        if (m_protected) {
            auto station = std::make_shared<cardprotection::Station>();
            station->key.emplace(kRigKey);
            m_link.setStation(station);
        }
        m_ready = m_sim.ready() && m_sim.control(m_put + card(QStringLiteral("customer")));
        protectedInReader = protectedCards;
        m_put = QStringLiteral("reset ");
    }
    ReaderLink& link() override { return m_link; }
    bool ready() const override { return m_ready; }
    bool control(const QString& line) override
    {
        if (line.startsWith(QLatin1String("service-mode "))) {
            m_link.setServiceMode(line.endsWith(QLatin1String(" on")));
            return true;
        }
        if (line.startsWith(QLatin1String("insert ")) && !m_cardPut) {
            m_cardPut = true;
            return m_sim.control(m_put + card(line.mid(7)));
        }
        return m_sim.control(line);
    }

    // The station key of the protected cards.
    static inline const QByteArray kRigKey =
        QByteArray::fromHex("5f0e3ca17b92d4e6810f2a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6e7f");

private:
    // The card words of the command language for a card of the rows.
    [[nodiscard]] QString card(const QString& words) const
    {
        if (!m_protected || words != QLatin1String("customer"))
            return words;
        return QStringLiteral("sle4442 customer key ") + QString::fromLatin1(kRigKey.toHex());
    }

    PcscCardSim& m_sim;
    SystemPcscLink m_link;
    bool m_protected;
    QString m_put; // how a card of the rows goes in: in place of the one there
    bool m_ready = false;
    bool m_cardPut = false; // the row's first card is in
};

} // namespace contract
