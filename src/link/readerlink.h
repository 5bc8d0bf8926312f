#pragma once

#include "cardheader.h"
#include "portproblem.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// Result of every reader operation; 0 = success.
using KodBledu = std::uint8_t;
// The codes of the reader link (their texts: OpisBledu). Both links give the same code for
// the same situation; docs/reader-protocol.md tells when each arises.
inline constexpr KodBledu kCodeOutOfRange = 1;       // the reader: data out of range
inline constexpr KodBledu kCodeReaderTimeout = 2;    // the reader: its own receive timeout
inline constexpr KodBledu kCodeNoCommunication = 20; // no answer; port not opened or vanished
inline constexpr KodBledu kCodeReceiveTimeout = 21;  // an answer began but stopped
inline constexpr KodBledu kCodeBadAnswer = 23;       // a garbled or wrong-length answer
inline constexpr KodBledu kCodeNak = 24;             // the reader refused our frame
inline constexpr KodBledu kCodeNoCard = 50;          // the reader: no card
inline constexpr KodBledu kCodeWrongCardKind = 51;   // the reader: the other card kind
inline constexpr KodBledu kCodeWrongNetwork = 52;    // the reader: wrong network number
inline constexpr KodBledu kCodeCardRejected = 60;    // a memory card reader refused a command
inline constexpr KodBledu kCodeNoCardMemory = 61;    // the reader does not reach the card's memory

// The serial ports the program knows: COM1 to COM<kMaxCom>. Searches go through them all;
// a port number names one of them.
inline constexpr std::uint8_t kMaxCom = 9;

// The 256-byte buffers of a command sequence.
using Buffer = std::array<std::uint8_t, 256>;

// The reader library: five operations. Implementations: the serial link (our wire protocol
// over a serial port), the simulated link (an in-process virtual reader) and the PC/SC link
// (a memory card in a reader of the ACR38 family, src/pcsc).
class ReaderLink
{
public:
    virtual ~ReaderLink() = default;

    // True when serial port COM<port> exists.
    [[nodiscard]] virtual bool SerialPortPresent(std::uint8_t port) = 0;
    // Opens COM<port>; 0 = open. The program passes 19200, 2, 2.
    [[nodiscard]] virtual KodBledu iInitializePort(std::uint8_t port, int baud, int p1, int p2) = 0;
    // Switches CTS handshaking off.
    virtual void WylaczCTS() = 0;
    // Closes the open port; harmless when none is open.
    virtual void UnInitializePort() = 0;
    // Why COM<port> was found absent or failed to open the last time it was tested or opened;
    // PortProblem::None once it opened, or when the link cannot tell (the default).
    [[nodiscard]] virtual PortFailure portFailure(std::uint8_t port) const;
    // Runs command `command` with the reader on the open port.
    // Plain read: replyLen > 0, sendLen = reply2Len = 0; the answer lands in `reply`.
    // Exchange: replyLen = 0; the first sendLen bytes of `send` go out, the answer lands in
    // `reply2`. Each reply length is one more than the data bytes the caller takes.
    // Buffers are meaningful only when the result is 0.
    [[nodiscard]] virtual KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                                   std::uint8_t sendLen, std::uint8_t reply2Len,
                                                   Buffer& reply, Buffer& reply2,
                                                   const Buffer& send) = 0;

    // What stands for COM<port>, as the operator is told it beside a reader error (a device
    // path such as /dev/ttyUSB0, or the demo reader); empty when the link cannot say.
    [[nodiscard]] virtual QString portDevice(std::uint8_t port) const
    {
        (void)port;
        return {};
    }

    // Beyond the five operations: the name a reader standing for COM<port> has of its own (a
    // PC/SC reader's, "ACS ACR39U ICC Reader 00 00"); empty when it has none (a serial port).
    [[nodiscard]] virtual QString readerName(std::uint8_t port) const
    {
        (void)port;
        return {};
    }
    // The station's network number the reader checks a card's against, where the program sets
    // it (--siec: the PC/SC reader and the demo reader); empty where the reader keeps its own.
    [[nodiscard]] virtual std::optional<std::uint16_t> stationNetwork() const { return {}; }

    // Readers that hold the card's memory themselves (a memory card in a PC/SC reader, the
    // in-process reader) read a card's header and format blank cards; on the open port.
    // The header of the card in the reader; empty for a card of unknown format (blank, a
    // header that fails its check, another layout version). 50 without a card;
    // kCodeNoCardMemory from a reader that does not reach the memory (the serial reader).
    [[nodiscard]] virtual KodBledu readCardHeader(std::optional<cardlayout::Header>& header)
    {
        header.reset();
        return kCodeNoCardMemory;
    }
    // Writes a fresh card of `format` for the station's network onto the card in the reader
    // (docs/card-layout.md: the old header wiped first, the new one last). 50 without a card,
    // 1 when the card is too small for the format, kCodeNoCardMemory as above.
    [[nodiscard]] virtual KodBledu formatCard(cardlayout::Format format)
    {
        (void)format;
        return kCodeNoCardMemory;
    }
};

// Puts an answer's data where the caller made room for it: the reply buffer for a plain read
// (replyLen > 0), else the second reply buffer. The room is one byte more than the data; an
// answer of any other length is as good as garbled (kCodeBadAnswer), and nothing of it
// reaches the buffers.
[[nodiscard]] KodBledu placeAnswer(const QByteArray& data, std::uint8_t replyLen,
                                   std::uint8_t reply2Len, Buffer& reply, Buffer& reply2);
