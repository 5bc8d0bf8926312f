/*
 * Plays the link to a simulated reader: a command is checked against the open port and then passed
 * to the VirtualReader. iInitializePort has to open a port first, and only m_readerPort has the
 * reader behind it; another port of m_ports opens, but commands on it get no answer. m_open holds
 * the open port, 0 for none. Commands to the reader end in noted, whose record portUsable reads,
 * while m_missing keeps the ports found absent for portFailure.
 */
#include "simulatedlink.h"

SimulatedLink::SimulatedLink(VirtualReader& reader, std::set<std::uint8_t> ports,
                             std::uint8_t readerPort)
    : m_reader(reader), m_ports(std::move(ports)), m_readerPort(readerPort)
{
}

QString SimulatedLink::portDevice(std::uint8_t /*port*/) const
{
    return QStringLiteral("czytnik demonstracyjny");
}

bool SimulatedLink::SerialPortPresent(std::uint8_t port)
{
    calls.push_back("present " + std::to_string(port));
    const bool present = m_ports.count(port) != 0;
    // A port that is present again leaves m_missing, so portFailure stops giving NoDevice for it.
    if (present)
        m_missing.erase(port);
    else
        m_missing.insert(port);
    return present;
}

KodBledu SimulatedLink::iInitializePort(std::uint8_t port, int /*baud*/, int /*p1*/, int /*p2*/)
{
    calls.push_back("open " + std::to_string(port));
    // The port open until now is given up even when opening the new one fails.
    m_open = 0;
    // 0 is "no port" in openPort(), so it can never be opened.
    if (port == 0 || m_ports.count(port) == 0) {
        m_missing.insert(port);
        return kCodeNoCommunication;
    }
    m_missing.erase(port);
    m_open = port;
    // A fresh open wipes out an earlier failure, so portUsable is true before the first command.
    m_lastCallOk = true;
    return 0;
}

PortFailure SimulatedLink::portFailure(std::uint8_t port) const
{
    PortFailure failure;
    if (m_missing.count(port) != 0)
        failure.problem = PortProblem::NoDevice;
    return failure;
}

void SimulatedLink::WylaczCTS()
{
    calls.push_back("cts");
}

void SimulatedLink::UnInitializePort()
{
    calls.push_back("close");
    m_open = 0;
}

bool SimulatedLink::portUsable() const
{
    // After a failed command the port counts as unusable until another command succeeds or a port
    // is opened again.
    return m_open != 0 && m_lastCallOk;
}

KodBledu SimulatedLink::noted(KodBledu code)
{
    // Any nonzero code counts as a failure, one from the reader as much as a silent port.
    m_lastCallOk = code == 0;
    return code;
}

KodBledu SimulatedLink::RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                        std::uint8_t sendLen, std::uint8_t reply2Len, Buffer& reply,
                                        Buffer& reply2, const Buffer& send)
{
    calls.push_back("seq " + std::to_string(command));
    return noted(sequence(command, replyLen, sendLen, reply2Len, reply, reply2, send));
}

KodBledu SimulatedLink::sequence(std::uint8_t command, std::uint8_t replyLen, std::uint8_t sendLen,
                                 std::uint8_t reply2Len, Buffer& reply, Buffer& reply2,
                                 const Buffer& send)
{
    // A closed port, or one the reader does not hang on: nobody answers.
    if (m_open == 0 || m_open != m_readerPort)
        return kCodeNoCommunication;

    // Only the first sendLen bytes of the buffer belong to the command.
    const QByteArray sent(reinterpret_cast<const char*>(send.data()), sendLen);
    const VirtualReader::Answer answer = m_reader.execute(command, sent);

    // A transport fault is looked at before answer.code, and leaves both reply buffers untouched.
    if (answer.transportFault) {
        switch (*answer.transportFault) {
        case Fault::Kind::PortGone:
            // Later commands fail as well, until iInitializePort opens the port again; m_ports
            // still holds it, so that can succeed.
            m_open = 0;
            return kCodeNoCommunication;
        case Fault::Kind::Garbage:
            return kCodeBadAnswer;
        case Fault::Kind::Silent:
        case Fault::Kind::Code:
        case Fault::Kind::Corrupt:
            return kCodeNoCommunication;
        }
    }
    // Data that comes with an error code is dropped: reply and reply2 keep what they held.
    if (answer.code != 0)
        return answer.code;

    return placeAnswer(answer.data, replyLen, reply2Len, reply, reply2);
}

Capabilities SimulatedLink::capabilities(std::uint8_t /*port*/) const
{
    return {Capability::StationNetwork, Capability::CardHeader, Capability::CardFormat,
            Capability::CardInfo};
}

QString SimulatedLink::readerName(std::uint8_t /*port*/) const
{
    return {};
}

std::uint16_t SimulatedLink::stationNetwork(std::uint8_t /*port*/) const
{
    // Asked of the reader directly, so it needs no open port.
    return m_reader.cardNetwork();
}

KodBledu SimulatedLink::readCardHeader(std::optional<cardlayout::Header>& header)
{
    // Emptied before the port check, so a failed call cannot leave an earlier card's header with
    // the caller.
    header.reset();
    calls.push_back("header");
    if (m_open == 0 || m_open != m_readerPort)
        return noted(kCodeNoCommunication);
    return noted(m_reader.readHeader(header));
}

KodBledu SimulatedLink::formatCard(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                   cardlayout::Found& found)
{
    // Reset first for the same reason: a call refused at the port check must not show an earlier
    // result.
    found = {};
    calls.push_back("format");
    if (m_open == 0 || m_open != m_readerPort)
        return noted(kCodeNoCommunication);
    return noted(m_reader.format(format, overwrite, found));
}

KodBledu SimulatedLink::readCardInfo(CardInfo& info)
{
    info = {};
    calls.push_back("info");
    if (m_open == 0 || m_open != m_readerPort)
        return noted(kCodeNoCommunication);
    return noted(m_reader.describe(info));
}

KodBledu SimulatedLink::waitForCard(bool /*present*/, int /*timeoutMs*/)
{
    // Returns at once with the same code, whichever change is awaited and however long the
    // timeout.
    return kCodeNoCardMemory;
}
