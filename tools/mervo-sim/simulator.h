#pragma once

#include "serial/protocolserver.h"
#include "serial/pty.h"
#include "simulator/simulatorcontrol.h"
#include "simulator/virtualreader.h"

#include <QString>

#include <cstdint>

// The card reader simulator: a virtual reader behind a pseudo-terminal, driven by line
// commands on standard input (each answered with one "OK ..." or "ERR ..." line): the
// simulator's command language, "port" and "quit".
class Simulator
{
public:
    struct Options
    {
        QString cardFile; // empty: the card is not kept between runs
        QString insert = QStringLiteral("customer");
        int paceBaud = 0;     // 0: bytes go out as fast as the pty takes them
        int interByteMs = 40; // the reader's own receive timeout inside a frame
        bool serviceMode = false;
    };

    explicit Simulator(Options options);

    // The station network number of the cards the simulator makes (before start).
    void setNetwork(std::uint16_t network) { m_reader.setNetwork(network); }
    // Opens the pseudo-terminal and puts the first card in; false with a message on error.
    [[nodiscard]] bool start(QString& error);
    [[nodiscard]] QString portPath() const { return m_pty.slavePath(); }
    // Serves the port and standard input until "quit" or the end of input; the exit code.
    [[nodiscard]] int run();

    // One stdin command; sets `quit` for "quit".
    [[nodiscard]] QString command(const QString& line, bool& quit);

private:
    void readPort();
    void act(const ProtocolServer::Output& out);
    void sendPaced(const QByteArray& bytes);
    void noteIncoming(int count);

    Options m_options;
    VirtualReader m_reader;
    ProtocolServer m_server;
    PseudoTerminal m_pty;
    SimulatorControl m_control{m_reader};
    std::int64_t m_byteNs = 0;
    std::int64_t m_txFreeNs = 0;
    std::int64_t m_rxFreeNs = 0;
};
