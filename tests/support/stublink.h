#pragma once

#include "link/readerlink.h"

// A test's link of its own with no reader behind it: no port there, none opens, no command
// answered, no device, name, network or capability. A test overrides what its case needs.
class StubLink : public ReaderLink
{
public:
    [[nodiscard]] bool SerialPortPresent(std::uint8_t /*port*/) override { return false; }
    [[nodiscard]] KodBledu iInitializePort(std::uint8_t /*port*/, int /*baud*/, int /*p1*/,
                                           int /*p2*/) override
    {
        return kCodeNoCommunication;
    }
    void WylaczCTS() override {}
    void UnInitializePort() override {}
    [[nodiscard]] KodBledu RSSequenceMervo(std::uint8_t /*command*/, std::uint8_t /*replyLen*/,
                                           std::uint8_t /*sendLen*/, std::uint8_t /*reply2Len*/,
                                           Buffer& /*reply*/, Buffer& /*reply2*/,
                                           const Buffer& /*send*/) override
    {
        return kCodeNoCommunication;
    }
    [[nodiscard]] QString portDevice(std::uint8_t /*port*/) const override { return {}; }
    [[nodiscard]] PortFailure portFailure(std::uint8_t /*port*/) const override { return {}; }
    [[nodiscard]] bool portUsable() const override { return false; }
    [[nodiscard]] Capabilities capabilities(std::uint8_t /*port*/) const override { return {}; }
    [[nodiscard]] QString readerName(std::uint8_t /*port*/) const override { return {}; }
    [[nodiscard]] std::uint16_t stationNetwork(std::uint8_t /*port*/) const override { return 0; }
    [[nodiscard]] KodBledu readCardHeader(std::optional<cardlayout::Header>& header) override
    {
        header.reset();
        return kCodeNoCardMemory;
    }
    [[nodiscard]] KodBledu formatCard(cardlayout::Format /*format*/,
                                      cardlayout::Overwrite /*overwrite*/,
                                      cardlayout::Found& found) override
    {
        found = {};
        return kCodeNoCardMemory;
    }
    [[nodiscard]] KodBledu readCardInfo(CardInfo& info) override
    {
        info = {};
        return kCodeNoCardMemory;
    }
    [[nodiscard]] KodBledu waitForCard(bool /*present*/, int /*timeoutMs*/) override
    {
        return kCodeNoCardMemory;
    }
};
