#pragma once

#include "link/readerlink.h"
#include "virtualreader.h"

#include <set>
#include <string>
#include <vector>

// The reader library over an in-process virtual reader: the demo mode and the tests.
//
// Result codes, shared with the serial link:
//   0          done
//   20         no answer / port cannot be opened / port vanished
//   21         answer started but stopped (inter-byte timeout)
//   23         invalid or garbled answer (also: answer length other than reply length - 1)
//   24         NAK from the reader
//   1/2/50/51/52  the reader's own codes (1 data out of range, 50 no card, 51 other card
//                 kind, 52 wrong network number)
// Injected transport faults map to: Silent -> 20, Garbage -> 23, PortGone -> 20 with the
// port closed (the next iInitializePort opens it again). A port outside `ports` reports
// PortProblem::NoDevice once tested or opened.
class SimulatedLink : public ReaderLink
{
public:
    // `ports`: the COM ports that exist; `readerPort`: the one the reader hangs on (0: none).
    SimulatedLink(VirtualReader& reader, std::set<std::uint8_t> ports = {1},
                  std::uint8_t readerPort = 1);

    [[nodiscard]] bool SerialPortPresent(std::uint8_t port) override;
    [[nodiscard]] KodBledu iInitializePort(std::uint8_t port, int baud, int p1, int p2) override;
    void WylaczCTS() override;
    void UnInitializePort() override;
    [[nodiscard]] PortFailure portFailure(std::uint8_t port) const override;
    [[nodiscard]] KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                           std::uint8_t sendLen, std::uint8_t reply2Len,
                                           Buffer& reply, Buffer& reply2,
                                           const Buffer& send) override;
    // Every port of this link is the in-process demo reader's.
    [[nodiscard]] QString portDevice(std::uint8_t port) const override;
    [[nodiscard]] bool portUsable() const override;
    // On every port: the virtual reader's station network number, its card's header,
    // formatting and description; no name of its own.
    [[nodiscard]] Capabilities capabilities(std::uint8_t port) const override;
    [[nodiscard]] QString readerName(std::uint8_t port) const override;
    [[nodiscard]] std::uint16_t stationNetwork(std::uint8_t port) const override;
    [[nodiscard]] KodBledu readCardHeader(std::optional<cardlayout::Header>& header) override;
    [[nodiscard]] KodBledu formatCard(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                      cardlayout::Found& found) override;
    // The virtual reader's card: an I²C card, no code.
    [[nodiscard]] KodBledu readCardInfo(CardInfo& info) override;
    // No card events: the in-process reader is polled (kCodeNoCardMemory).
    [[nodiscard]] KodBledu waitForCard(bool present, int timeoutMs) override;

    void setPorts(std::set<std::uint8_t> ports) { m_ports = std::move(ports); }
    void setReaderPort(std::uint8_t port) { m_readerPort = port; }
    [[nodiscard]] std::uint8_t openPort() const { return m_open; }

    // Library calls in order, for tests: "present 3", "open 3", "cts", "close", "seq 5".
    std::vector<std::string> calls;

private:
    // RSSequenceMervo without the call noted.
    [[nodiscard]] KodBledu sequence(std::uint8_t command, std::uint8_t replyLen,
                                    std::uint8_t sendLen, std::uint8_t reply2Len, Buffer& reply,
                                    Buffer& reply2, const Buffer& send);
    // `code`, remembered as the last call's (portUsable).
    [[nodiscard]] KodBledu noted(KodBledu code);

    VirtualReader& m_reader;
    std::set<std::uint8_t> m_ports;
    std::uint8_t m_readerPort;
    std::uint8_t m_open = 0;
    bool m_lastCallOk = false;        // the last call on the open port answered 0
    std::set<std::uint8_t> m_missing; // ports found absent or failed to open, last time
};
