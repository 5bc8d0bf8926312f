/*
 * Keeps one piece of state, the link opened last, and splits the calls by it: those that name a
 * port look their link up in the route map, the card calls and the closing use m_open.
 * iInitializePort sets it and UnInitializePort clears it, so card calls belong between the two;
 * outside them, those that return a code answer kCodeNoCommunication.
 */
#include "routinglink.h"

ReaderLink& RoutingLink::linkOf(std::uint8_t port) const
{
    const auto r = m_routes.find(port);
    return r == m_routes.end() ? m_fallback : *r->second;
}

bool RoutingLink::SerialPortPresent(std::uint8_t port)
{
    return linkOf(port).SerialPortPresent(port);
}

KodBledu RoutingLink::iInitializePort(std::uint8_t port, int baud, int p1, int p2)
{
    ReaderLink& link = linkOf(port);
    // Links are told apart by address, so opening another port of the same link closes nothing
    // here and leaves that to the link.
    if (m_open != nullptr && m_open != &link)
        m_open->UnInitializePort();
    // Recorded before the outcome is known: after a failed open, portUsable and UnInitializePort
    // still reach this link.
    m_open = &link;
    return link.iInitializePort(port, baud, p1, p2);
}

void RoutingLink::WylaczCTS()
{
    if (m_open != nullptr)
        m_open->WylaczCTS();
}

void RoutingLink::UnInitializePort()
{
    if (m_open != nullptr)
        m_open->UnInitializePort();
    m_open = nullptr;
}

PortFailure RoutingLink::portFailure(std::uint8_t port) const
{
    return linkOf(port).portFailure(port);
}

KodBledu RoutingLink::RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                      std::uint8_t sendLen, std::uint8_t reply2Len, Buffer& reply,
                                      Buffer& reply2, const Buffer& send)
{
    if (m_open == nullptr)
        return kCodeNoCommunication;
    return m_open->RSSequenceMervo(command, replyLen, sendLen, reply2Len, reply, reply2, send);
}

QString RoutingLink::portDevice(std::uint8_t port) const
{
    return linkOf(port).portDevice(port);
}

QString RoutingLink::readerName(std::uint8_t port) const
{
    return linkOf(port).readerName(port);
}

bool RoutingLink::portUsable() const
{
    return m_open != nullptr && m_open->portUsable();
}

Capabilities RoutingLink::capabilities(std::uint8_t port) const
{
    return linkOf(port).capabilities(port);
}

std::uint16_t RoutingLink::stationNetwork(std::uint8_t port) const
{
    return linkOf(port).stationNetwork(port);
}

KodBledu RoutingLink::readCardHeader(std::optional<cardlayout::Header>& header)
{
    // Cleared first, so that with no port open the caller does not find a header from an earlier
    // card.
    header.reset();
    return m_open == nullptr ? kCodeNoCommunication : m_open->readCardHeader(header);
}

KodBledu RoutingLink::formatCard(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                 cardlayout::Found& found)
{
    found = {};
    return m_open == nullptr ? kCodeNoCommunication : m_open->formatCard(format, overwrite, found);
}

KodBledu RoutingLink::readCardInfo(CardInfo& info)
{
    info = {};
    return m_open == nullptr ? kCodeNoCommunication : m_open->readCardInfo(info);
}

KodBledu RoutingLink::waitForCard(bool present, int timeoutMs)
{
    // With no port open this returns at once, without waiting out timeoutMs.
    return m_open == nullptr ? kCodeNoCommunication : m_open->waitForCard(present, timeoutMs);
}
