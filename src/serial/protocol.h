#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Frame codec of the reader wire protocol (docs/reader-protocol.md). Pure bytes in, bytes
// out: the transports (SerialLink on the host, ProtocolServer on the reader) sit on top.
//
// Command frame (host):  MS CMD DATA CRC_LO CRC_HI
//   DATA is the command's send length from the command table (commands.h). A command the
//   table does not know, or data of another length, goes in the long form:
//                        MS 00 CMD LEN DATA[LEN] CRC_LO CRC_HI
// Answer frame (reader): MS CODE DATA CRC_LO CRC_HI
//   DATA only with CODE 0: the answer length the host expects for its command.
// MS    marker and sequence number in one byte: 10ssssss from the host, 11ssssss from the
//       reader; the reader's answer repeats the host's ssssss
// CRC   CRC-16/CCITT-FALSE (bytes::crc16) over every byte before it, low byte first
// There are no acknowledgement bytes: the answer acknowledges the command, and the host's next
// command (a new sequence number) the answer. NAK asks the other end to act again.
namespace protocol {

enum class Sender : std::uint8_t
{
    Host,
    Reader,
};

inline constexpr std::uint8_t kHostMark = 0x80;
inline constexpr std::uint8_t kReaderMark = 0xC0;
inline constexpr std::uint8_t kMarkMask = 0xC0;
inline constexpr std::uint8_t kSeqMask = 0x3F;
// From the host: send your last frame again. From the reader: your frame was bad, send it again.
inline constexpr std::uint8_t kNak = 0x15;
// In place of the command byte: the long form follows (no command has the number 0).
inline constexpr std::uint8_t kLongForm = 0x00;

// The marker-and-sequence byte and the CRC; the command byte, the result code and the data
// are payload.
inline constexpr int kFramingBytes = 3;
// What the long form adds: the escape byte and the length byte.
inline constexpr int kLongFormBytes = 2;
inline constexpr int kMaxData = 255;

// The reader keeps its last answer for a repeated command until a new command arrives or the
// host has been quiet this long; the host repeats a command only within the shorter time, so
// a repeat always finds the answer kept and a command never runs twice.
inline constexpr int kReaderKeepsAnswerMs = 3000;
inline constexpr int kHostRepeatsWithinMs = 1500;

[[nodiscard]] constexpr std::uint8_t nextSeq(std::uint8_t seq)
{
    return std::uint8_t((seq + 1) & kSeqMask);
}

// A command frame for `command` with `sendBytes` bytes of data has the short form: the table
// knows the command and this is its send length.
[[nodiscard]] bool shortForm(std::uint8_t command, int sendBytes);

// Bytes on the line for one exchange that goes through at the first try: the command frame
// carrying `sendBytes` bytes for `command`, and an answer with code 0 and `answerBytes` bytes.
[[nodiscard]] int exchangeBytes(std::uint8_t command, int sendBytes, int answerBytes);

struct Frame
{
    Sender from = Sender::Host;
    std::uint8_t seq = 0;  // 0..63
    std::uint8_t head = 0; // command (host) or result code (reader)
    QByteArray data;       // host: the data sent; reader: the answer's data (code 0 only)

    friend bool operator==(const Frame&, const Frame&) = default;
};

// The frame's bytes. The sequence number counts modulo 64, an answer with a non-zero code
// carries no data, and data beyond kMaxData bytes is cut off.
[[nodiscard]] QByteArray encode(const Frame& frame);

// Assembles the frames of one sender byte by byte. A byte is only taken while a frame is open
// or when it opens one (the sender's marker); everything else (NAK, line noise) is left to
// the caller.
class FrameDecoder
{
public:
    enum class Status
    {
        Ignored,  // no frame open and not a start byte: the caller decides what it means
        Partial,  // a frame is open and needs more bytes
        Complete, // a valid frame: see frame()
        Corrupt,  // the CRC does not match, or a command byte no command frame can carry
    };

    // Frames of `from`. An answer with code 0 carries `answerBytes` bytes of data.
    explicit FrameDecoder(Sender from, int answerBytes = 0);

    // The data length of the answer the host waits for now.
    void expectAnswerBytes(int count) { m_answerBytes = count; }

    [[nodiscard]] Status push(std::uint8_t byte);
    // Drops an open frame.
    void reset();

    [[nodiscard]] bool inFrame() const { return !m_raw.isEmpty(); }
    // The sequence number of the open frame.
    [[nodiscard]] std::uint8_t seq() const { return std::uint8_t(m_raw.at(0)) & kSeqMask; }
    // The bytes of the open frame so far.
    [[nodiscard]] const QByteArray& pending() const { return m_raw; }

    // The last finished frame (complete or corrupt): the frame and its bytes on the wire.
    [[nodiscard]] const Frame& frame() const { return m_frame; }
    [[nodiscard]] const QByteArray& raw() const { return m_last; }

private:
    // Total bytes of the open frame: 0 while its header is still short, -1 if none can match.
    [[nodiscard]] int frameSize() const;
    [[nodiscard]] Status finish(int size);

    Sender m_from;
    int m_answerBytes;
    QByteArray m_raw;  // bytes of the open frame
    QByteArray m_last; // bytes of the last finished frame
    Frame m_frame;
};

// Decodes one buffer holding exactly one frame: Complete, Corrupt or Partial (too short; bytes
// left over count as Corrupt).
[[nodiscard]] FrameDecoder::Status decode(const QByteArray& bytes, Sender from, Frame& out,
                                          int answerBytes = 0);

} // namespace protocol
