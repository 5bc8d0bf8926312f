/*
 * Declares a ReaderLink that works over a serial port and keeps its own state behind a pointer, so
 * users of the header don't depend on that state's layout.
 */
#pragma once

#include "portmap.h"
#include "readerlink.h"

#include <memory>

// The reader library over a real serial port, speaking the framed protocol described in
// docs/reader-protocol.md.
class SerialLink : public ReaderLink
{
public:
    explicit SerialLink(PortMap ports = {});
    // Must be defined where Impl is complete, because unique_ptr cannot delete an incomplete type.
    ~SerialLink() override;

    [[nodiscard]] bool SerialPortPresent(std::uint8_t port) override;
    [[nodiscard]] KodBledu iInitializePort(std::uint8_t port, int baud, int p1, int p2) override;
    void WylaczCTS() override;
    void UnInitializePort() override;
    [[nodiscard]] KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                           std::uint8_t sendLen, std::uint8_t reply2Len,
                                           Bufor& reply, Bufor& reply2,
                                           const Bufor& send) override;

private:
    struct Impl;
    // Sole owner, so a SerialLink cannot be copied.
    std::unique_ptr<Impl> d;
};
