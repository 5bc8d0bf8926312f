#pragma once

#include "link/readerlink.h"
#include "portmap.h"

#include <QString>

#include <functional>
#include <memory>

// The reader library over a real serial port, speaking the framed protocol described in
// docs/reader-protocol.md. Synchronous: every call blocks until the reader has answered or
// the timeouts have run out; no event loop is needed.
class SerialLink : public ReaderLink
{
public:
    struct Timing
    {
        int responseMs = 400; // from our frame (plus its line time) to the answer: card access
        int interByteMs = 40; // between two bytes of one frame; USB adapters hold up to 16 ms
        int attempts = 3;     // tries of one command before its failure code stands
    };

    explicit SerialLink(PortMap ports = {});
    ~SerialLink() override;

    // Told each time a command goes out again within one call, with why the try before did
    // not get its answer (the trace shows it); unset: nobody is told.
    using RepeatNote = std::function<void(const QString&)>;
    void setRepeatNote(RepeatNote note);

    // Shorter timeouts keep the tests fast.
    void setTiming(const Timing& timing);
    [[nodiscard]] Timing timing() const;
    [[nodiscard]] const PortMap& ports() const;

    [[nodiscard]] bool SerialPortPresent(std::uint8_t port) override;
    [[nodiscard]] KodBledu iInitializePort(std::uint8_t port, int baud, int p1, int p2) override;
    void WylaczCTS() override;
    void UnInitializePort() override;
    [[nodiscard]] PortFailure portFailure(std::uint8_t port) const override;
    [[nodiscard]] KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                           std::uint8_t sendLen, std::uint8_t reply2Len,
                                           Buffer& reply, Buffer& reply2,
                                           const Buffer& send) override;
    // The device of the port map: /dev/ttyS<port-1> or the device bound to the port.
    [[nodiscard]] QString portDevice(std::uint8_t port) const override;
    [[nodiscard]] bool portUsable() const override;
    // None: a serial reader has no name of its own, keeps its own network number and does
    // not reach the card's memory (the header read and formatting answer kCodeNoCardMemory).
    [[nodiscard]] Capabilities capabilities(std::uint8_t port) const override;
    [[nodiscard]] QString readerName(std::uint8_t port) const override;
    [[nodiscard]] std::uint16_t stationNetwork(std::uint8_t port) const override;
    [[nodiscard]] KodBledu readCardHeader(std::optional<cardlayout::Header>& header) override;
    [[nodiscard]] KodBledu formatCard(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                      cardlayout::Found& found) override;
    [[nodiscard]] KodBledu readCardInfo(CardInfo& info) override;
    // No card events: a serial reader is polled (kCodeNoCardMemory).
    [[nodiscard]] KodBledu waitForCard(bool present, int timeoutMs) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
