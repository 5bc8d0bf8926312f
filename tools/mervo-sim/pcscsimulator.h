#pragma once

#include "pcsc/emulator/memorycardreader.h"
#include "pcsc/families/cardfamilies.h"

#include "simulator/simulatorcontrol.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The card side of PC/SC's virtual reader driver (vpcd): mervo-sim plays a memory card of one
// family (the I²C one unless told; cardfamilies.h) in a reader of the ACR38 family
// (MemoryCardReader) to the driver waiting on 127.0.0.1:PORT, and takes the simulator's
// command language on standard input ("port" and "quit" its own).
//
// The driver's socket: every message both ways is a 2-byte big-endian length, then the bytes;
// from the driver a 1-byte message is a control (0 power off, 1 power on, 2 reset, 4 send the
// ATR), a longer one an APDU, answered with data and SW1 SW2. While a card touches the
// contacts the simulator stays connected (connecting again every 100 ms while the driver is
// not there yet); a card taken out, or pulled out by a fault, closes the connection, which the
// driver reports as a removal, and the next card connects half a second later at the soonest. An
// APDU that gets no answer ends the connection too, and the card connects again at once, before the
// driver has noticed: the driver answers that APDU with nothing and keeps seeing a card. (An empty
// message would not do: the driver waits for more.) A "reset" keeps the card connected while it
// gives it its new memory: no removal for the driver, which takes half a second and more to see.
class PcscSimulator
{
public:
    struct Options
    {
        int port = 0;     // the driver's TCP port on 127.0.0.1
        QString cardFile; // empty: the card is not kept between runs
        QString insert = QStringLiteral("customer");
        std::uint16_t network = 0; // the station network number of the cards it makes
        const FamilyCommands* family = &cardfamilies::first(); // the family of the card played
    };

    explicit PcscSimulator(Options options);
    ~PcscSimulator();
    PcscSimulator(const PcscSimulator&) = delete;
    PcscSimulator& operator=(const PcscSimulator&) = delete;

    // Puts the first card in; false with a message on error.
    [[nodiscard]] bool start(QString& error);
    [[nodiscard]] QString address() const;
    // Serves the driver and standard input until "quit" or the end of input; the exit code.
    [[nodiscard]] int run();

    // One stdin command; sets `quit` for "quit".
    [[nodiscard]] QString command(const QString& line, bool& quit);

private:
    // Connects while a card touches the contacts, disconnects when none does; another card
    // put in disconnects the one before, so the driver sees it go and the new one come.
    void follow();
    void disconnect();
    void readDriver();
    void ackAtOnce();
    void onMessage(const QByteArray& message);
    void send(const QByteArray& message);

    Options m_options;
    MemoryCardReader m_reader;
    SimulatorControl m_control{m_reader};
    int m_socket = -1;
    int m_connectedCard = 0;       // MemoryCardReader::insertions() of the card connected
    std::int64_t m_outUntilMs = 0; // a card taken out stays out until then
    QByteArray m_in;
};
