#pragma once

#include "capabilities.h"
#include "cardheader.h"
#include "cardinfo.h"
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
// The PC/SC link's own (a serial line's words, such as code 20's, never fit it):
inline constexpr KodBledu kCodeServiceDown = 62;        // pcscd is not running
inline constexpr KodBledu kCodeReaderBusy = 63;         // another program holds the reader
inline constexpr KodBledu kCodeReaderGone = 64;         // the reader is not there
inline constexpr KodBledu kCodeCardUnresponsive = 65;   // the card was reset or does not answer
inline constexpr KodBledu kCodeCommunicationError = 66; // the driver's timeout or lost messages
// A card whose writes need its code (an SLE4442; docs/card-layout.md): each is answered before
// the write it stops, nothing written, and none spends a try the operator did not ask for.
inline constexpr KodBledu kCodeWrongKey = 67;     // formatted with another station key
inline constexpr KodBledu kCodeKeyNeeded = 68;    // no station key given (--klucz)
inline constexpr KodBledu kCodeLastTry = 69;      // one try left: not made (--ostatnia-proba)
inline constexpr KodBledu kCodeCardLocked = 70;   // no try left: the card reads only
inline constexpr KodBledu kCodeCodeRefused2 = 71; // the code refused, 2 tries left
inline constexpr KodBledu kCodeCodeRefused1 = 72; // the code refused, 1 try left
inline constexpr KodBledu kCodeCodeRefused0 = 73; // the code refused, the card now locked
inline constexpr KodBledu kCodeLockedBytes = 74;  // formatting: bytes it writes are locked

// The serial ports the program knows: COM1 to COM<kMaxCom>. Searches go through them all;
// a port number names one of them.
inline constexpr std::uint8_t kMaxCom = 9;

// The 256-byte buffers of a command sequence.
using Buffer = std::array<std::uint8_t, 256>;

// The reader link. Its first five operations are the reader library's (SerialPortPresent,
// iInitializePort, WylaczCTS, UnInitializePort, RSSequenceMervo); beyond them, what the port
// is (portDevice, portFailure, portUsable), what the reader standing for a port can do
// (capabilities) and, where it says it can, the reader's name (readerName), the station's
// network number (stationNetwork), the card's header and formatting (readCardHeader,
// formatCard) and what the card is (readCardInfo). Implementations: the serial link (our wire
// protocol over a serial port), the simulated link (an in-process virtual reader) and the PC/SC
// link (a memory card in a reader of the ACR38 family, src/pcsc); the links that wrap a link are in
// link/wrappers. Every operation is pure: a link that wraps another cannot leave one out without
// failing to build.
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
    [[nodiscard]] virtual QString portDevice(std::uint8_t port) const = 0;
    // Why COM<port> was found absent or failed to open the last time it was tested or opened;
    // PortProblem::None once it opened, or when the link cannot tell.
    [[nodiscard]] virtual PortFailure portFailure(std::uint8_t port) const = 0;
    // True while a port is open and the last call on it got through (a command, a header read
    // or a format answered 0): the caller may go on using it as it is. False before a port is
    // opened, after it closed or vanished, and after a call on it failed: then the caller opens
    // it afresh (OtworzPort) before it relies on it again.
    [[nodiscard]] virtual bool portUsable() const = 0;

    // What the reader standing for COM<port> can do beyond the command table. The four
    // operations below answer as they say only where the port's capabilities have theirs.
    [[nodiscard]] virtual Capabilities capabilities(std::uint8_t port) const = 0;
    // Capability::ReaderName: the name the reader standing for COM<port> has of its own (a
    // PC/SC reader's, "ACS ACR39U ICC Reader 00 00"), empty while the link has not found it
    // yet; without the capability always empty.
    [[nodiscard]] virtual QString readerName(std::uint8_t port) const = 0;
    // Capability::StationNetwork: the station's network number (--siec) the reader standing
    // for COM<port> checks a card's against (the PC/SC reader and the demo reader); without the
    // capability 0, which means nothing: the reader keeps its own (a serial reader).
    [[nodiscard]] virtual std::uint16_t stationNetwork(std::uint8_t port) const = 0;
    // Capability::CardHeader, on the open port: the header of the card in the reader; empty
    // for a card of unknown format (blank, a header that fails its check, another layout
    // version). 50 without a card. Without the capability kCodeNoCardMemory, the header empty.
    [[nodiscard]] virtual KodBledu readCardHeader(std::optional<cardlayout::Header>& header) = 0;
    // Capability::CardFormat, on the open port: writes a fresh card of `format` for the
    // station's network onto the card in the reader (docs/card-layout.md: the card measured
    // and what it holds examined before anything is written, the old header marked first, the
    // new one last). 50 without a card; with Overwrite::BlankOnly 51 for a card that holds
    // anything where the format goes (a header, a broken header, data); 1 when the card is too
    // small for the format. Neither 51 nor 1 writes anything; `found` says what was found and
    // how many bytes the card holds. Without the capability kCodeNoCardMemory, nothing written.
    [[nodiscard]] virtual KodBledu formatCard(cardlayout::Format format,
                                              cardlayout::Overwrite overwrite,
                                              cardlayout::Found& found) = 0;
    // Capability::CardInfo, on the open port: what the card in the reader is (cardinfo.h): its
    // family, size and header, and where its writes need a code, its identity, whether the
    // station's key fits it, its tries left and its locked bytes. Presents no code, writes
    // nothing. 50 without a card. Without the capability kCodeNoCardMemory, `info` empty.
    [[nodiscard]] virtual KodBledu readCardInfo(CardInfo& info) = 0;
    // Capability::CardEvents, on the open port: returns once the reader holds a card
    // (`present`) or none, or after `timeoutMs`, whichever comes first, without asking the
    // reader again and again; 0 either way (the status command then tells the card). The
    // reason when the port went away meanwhile. Without the capability kCodeNoCardMemory at
    // once: the caller polls with the status command instead.
    [[nodiscard]] virtual KodBledu waitForCard(bool present, int timeoutMs) = 0;
};

// Puts an answer's data where the caller made room for it: the reply buffer for a plain read
// (replyLen > 0), else the second reply buffer. The room is one byte more than the data; an
// answer of any other length is as good as garbled (kCodeBadAnswer), and nothing of it
// reaches the buffers.
[[nodiscard]] KodBledu placeAnswer(const QByteArray& data, std::uint8_t replyLen,
                                   std::uint8_t reply2Len, Buffer& reply, Buffer& reply2);
