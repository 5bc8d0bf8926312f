#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Frame codec of the reader wire protocol (docs/reader-protocol.md). Pure bytes in, bytes
// out: the transports (SerialLink on the host, ProtocolServer on the reader) sit on top.
//
// Frame: START SEQ LEN HEAD DATA[LEN] CRC_LO CRC_HI
//   START  0xA5 from the host, 0x5A from the reader (a frame never echoes back as valid)
//   SEQ    transaction number chosen by the host; the reader's answer repeats it
//   LEN    number of DATA bytes, 0..255
//   HEAD   host: the command number; reader: the result code (0 = done)
//   CRC    CRC-16/CCITT-FALSE over START..DATA, low byte first
// Each received frame is acknowledged with one byte, ACK or NAK.
namespace protocol {

inline constexpr std::uint8_t kHostStart = 0xA5;
inline constexpr std::uint8_t kReaderStart = 0x5A;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;

// START, SEQ, LEN and the two CRC bytes; HEAD counts as payload like a T=1 block's INF.
inline constexpr int kFramingBytes = 5;
inline constexpr int kMaxData = 255;

[[nodiscard]] std::uint16_t crc16(const char* data, std::size_t size);

struct Frame
{
    std::uint8_t start = kHostStart;
    std::uint8_t seq = 0;
    std::uint8_t head = 0; // command (host) or result code (reader)
    QByteArray data;       // at most kMaxData bytes

    friend bool operator==(const Frame&, const Frame&) = default;
};

// The frame's bytes; data beyond kMaxData bytes is cut off.
[[nodiscard]] QByteArray encode(const Frame& frame);

// Assembles frames byte by byte. Bytes are only taken while a frame is open or when they are
// the expected start byte; everything else (ACK, NAK, line noise) is left to the caller.
class FrameDecoder
{
public:
    enum class Status
    {
        Ignored,  // not the start byte, no frame open: the caller decides what it means
        Partial,  // a frame is open and needs more bytes
        Complete, // a valid frame: see frame()
        Corrupt,  // the frame's CRC does not match
    };

    explicit FrameDecoder(std::uint8_t start) : m_start(start) {}

    [[nodiscard]] Status push(std::uint8_t byte);
    // Drops an open frame.
    void reset();

    [[nodiscard]] bool inFrame() const { return !m_raw.isEmpty(); }
    // The sequence byte of the open frame, when it has arrived.
    [[nodiscard]] bool hasSeq() const { return m_raw.size() >= 2; }
    [[nodiscard]] std::uint8_t seq() const { return std::uint8_t(m_raw.at(1)); }

    // The last complete frame and its bytes on the wire.
    [[nodiscard]] const Frame& frame() const { return m_frame; }
    [[nodiscard]] const QByteArray& raw() const { return m_last; }

private:
    std::uint8_t m_start;
    QByteArray m_raw;  // bytes of the open frame
    QByteArray m_last; // bytes of the last finished frame
    Frame m_frame;
};

// Decodes one buffer holding exactly one frame: Complete, Corrupt or Partial (too short,
// or bytes left over count as Corrupt).
[[nodiscard]] FrameDecoder::Status decode(const QByteArray& bytes, std::uint8_t start, Frame& out);

} // namespace protocol
