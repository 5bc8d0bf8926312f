#pragma once

#include "link/readerlink.h"

// A ReaderLink that hands every call on to another one unchanged: the base of the links that
// wrap a link to add something (a trace, a progress line, a count) and override only the
// calls they add to. ReaderLink's operations are all pure, so an operation added there stops
// the build of every wrapper until it is handed on here.
class ForwardingLink : public ReaderLink
{
public:
    // `inner` must outlive this link.
    explicit ForwardingLink(ReaderLink& inner) : m_inner(inner) {}

    [[nodiscard]] bool SerialPortPresent(std::uint8_t port) override
    {
        return m_inner.SerialPortPresent(port);
    }
    [[nodiscard]] KodBledu iInitializePort(std::uint8_t port, int baud, int p1, int p2) override
    {
        return m_inner.iInitializePort(port, baud, p1, p2);
    }
    void WylaczCTS() override { m_inner.WylaczCTS(); }
    void UnInitializePort() override { m_inner.UnInitializePort(); }
    [[nodiscard]] KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                           std::uint8_t sendLen, std::uint8_t reply2Len,
                                           Buffer& reply, Buffer& reply2,
                                           const Buffer& send) override
    {
        return m_inner.RSSequenceMervo(command, replyLen, sendLen, reply2Len, reply, reply2, send);
    }
    [[nodiscard]] QString portDevice(std::uint8_t port) const override
    {
        return m_inner.portDevice(port);
    }
    [[nodiscard]] PortFailure portFailure(std::uint8_t port) const override
    {
        return m_inner.portFailure(port);
    }
    [[nodiscard]] bool portUsable() const override { return m_inner.portUsable(); }
    [[nodiscard]] Capabilities capabilities(std::uint8_t port) const override
    {
        return m_inner.capabilities(port);
    }
    [[nodiscard]] QString readerName(std::uint8_t port) const override
    {
        return m_inner.readerName(port);
    }
    [[nodiscard]] std::uint16_t stationNetwork(std::uint8_t port) const override
    {
        return m_inner.stationNetwork(port);
    }
    [[nodiscard]] KodBledu readCardHeader(std::optional<cardlayout::Header>& header) override
    {
        return m_inner.readCardHeader(header);
    }
    [[nodiscard]] KodBledu formatCard(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                      cardlayout::Found& found) override
    {
        return m_inner.formatCard(format, overwrite, found);
    }
    [[nodiscard]] KodBledu readCardInfo(CardInfo& info) override
    {
        return m_inner.readCardInfo(info);
    }
    [[nodiscard]] KodBledu waitForCard(bool present, int timeoutMs) override
    {
        return m_inner.waitForCard(present, timeoutMs);
    }

protected:
    [[nodiscard]] ReaderLink& inner() const { return m_inner; }

private:
    ReaderLink& m_inner;
};
