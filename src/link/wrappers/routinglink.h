#pragma once

#include "link/readerlink.h"

#include <cstdint>
#include <map>

// One ReaderLink over the links of several kinds of reader: each COM port's calls go to the
// link of the reader bound to it (a PC/SC reader's link for a port bound to one, the serial
// link for the rest), the card calls to the link of the port opened last. Opening a port of
// another link closes the one open before, as opening any port does.
class RoutingLink : public ReaderLink
{
public:
    // `fallback` serves every port `route` names no other link for; the links must outlive
    // this one.
    explicit RoutingLink(ReaderLink& fallback) : m_fallback(fallback) {}
    void route(std::uint8_t port, ReaderLink& link) { m_routes[port] = &link; }

    [[nodiscard]] bool SerialPortPresent(std::uint8_t port) override;
    [[nodiscard]] KodBledu iInitializePort(std::uint8_t port, int baud, int p1, int p2) override;
    void WylaczCTS() override;
    void UnInitializePort() override;
    [[nodiscard]] KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                           std::uint8_t sendLen, std::uint8_t reply2Len,
                                           Buffer& reply, Buffer& reply2,
                                           const Buffer& send) override;
    [[nodiscard]] QString portDevice(std::uint8_t port) const override;
    [[nodiscard]] PortFailure portFailure(std::uint8_t port) const override;
    // The open port's link's; false with no port open.
    [[nodiscard]] bool portUsable() const override;
    [[nodiscard]] Capabilities capabilities(std::uint8_t port) const override;
    [[nodiscard]] QString readerName(std::uint8_t port) const override;
    [[nodiscard]] std::uint16_t stationNetwork(std::uint8_t port) const override;
    [[nodiscard]] KodBledu readCardHeader(std::optional<cardlayout::Header>& header) override;
    [[nodiscard]] KodBledu formatCard(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                      cardlayout::Found& found) override;
    [[nodiscard]] KodBledu readCardInfo(CardInfo& info) override;
    [[nodiscard]] KodBledu waitForCard(bool present, int timeoutMs) override;

private:
    [[nodiscard]] ReaderLink& linkOf(std::uint8_t port) const;

    ReaderLink& m_fallback;
    std::map<std::uint8_t, ReaderLink*> m_routes;
    ReaderLink* m_open = nullptr; // the link of the port opened last, until it is closed
};
