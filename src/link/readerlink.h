#pragma once

#include "portproblem.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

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
};

// Puts an answer's data where the caller made room for it: the reply buffer for a plain read
// (replyLen > 0), else the second reply buffer. The room is one byte more than the data; an
// answer of any other length is as good as garbled (kCodeBadAnswer), and nothing of it
// reaches the buffers.
[[nodiscard]] KodBledu placeAnswer(const QByteArray& data, std::uint8_t replyLen,
                                   std::uint8_t reply2Len, Buffer& reply, Buffer& reply2);
