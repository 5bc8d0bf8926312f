/*
 * Turns frames into wire bytes and back. encode appends a crc16 to header and data;
 * FrameDecoder::push gathers bytes until the length byte says the frame is whole, then checks that
 * CRC; decode pushes a whole buffer through a fresh decoder. Open bytes stay in the decoder
 * between calls, so a frame may arrive in pieces.
 */
#include "protocol.h"

namespace protocol {

std::uint16_t crc16(const char* data, std::size_t size)
{
    // High bit first from 0xFFFF: "123456789" gives 0x29B1, and empty input returns 0xFFFF.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= std::uint16_t(std::uint8_t(data[i])) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
    }
    return crc;
}

QByteArray encode(const Frame& frame)
{
    // The cut keeps LEN within its one byte: 300 bytes would otherwise be announced as 44.
    const QByteArray data = frame.data.left(kMaxData);
    QByteArray out;
    out.reserve(kFramingBytes + 1 + data.size());
    out.append(char(frame.start));
    out.append(char(frame.seq));
    out.append(char(data.size()));
    out.append(char(frame.head));
    out.append(data);
    const std::uint16_t crc = crc16(out.constData(), std::size_t(out.size()));
    out.append(char(crc & 0xFF));
    out.append(char(crc >> 8));
    return out;
}

FrameDecoder::Status FrameDecoder::push(std::uint8_t byte)
{
    if (m_raw.isEmpty()) {
        if (byte != m_start)
            return Status::Ignored;
        m_raw.append(char(byte));
        return Status::Partial;
    }
    m_raw.append(char(byte));
    // START SEQ LEN HEAD: the length is known from the third byte on.
    if (m_raw.size() < 4)
        return Status::Partial;
    const int len = std::uint8_t(m_raw.at(2));
    // LEN 3 makes 9 bytes: data at 4 to 6, CRC at 7 and 8, computed over the first 7.
    const int total = 4 + len + 2;
    if (m_raw.size() < total)
        return Status::Partial;

    const std::size_t body = std::size_t(total - 2);
    const std::uint16_t crc = crc16(m_raw.constData(), body);
    const std::uint16_t got =
        std::uint16_t(std::uint8_t(m_raw.at(total - 2)) | (std::uint8_t(m_raw.at(total - 1)) << 8));
    // Kept even when the CRC fails, while m_frame still holds the previous valid frame.
    m_last = m_raw;
    m_raw.clear();
    if (crc != got)
        return Status::Corrupt;
    m_frame.start = m_start;
    m_frame.seq = std::uint8_t(m_last.at(1));
    m_frame.head = std::uint8_t(m_last.at(3));
    m_frame.data = m_last.mid(4, len);
    return Status::Complete;
}

void FrameDecoder::reset()
{
    m_raw.clear();
}

FrameDecoder::Status decode(const QByteArray& bytes, std::uint8_t start, Frame& out)
{
    FrameDecoder decoder(start);
    for (int i = 0; i < bytes.size(); ++i) {
        const auto status = decoder.push(std::uint8_t(bytes.at(i)));
        if (status == FrameDecoder::Status::Ignored)
            return FrameDecoder::Status::Corrupt;
        if (status == FrameDecoder::Status::Partial)
            continue;
        // Bytes past the frame's end spoil the buffer even if the frame was valid; out stays
        // untouched.
        if (i != bytes.size() - 1)
            return FrameDecoder::Status::Corrupt;
        if (status == FrameDecoder::Status::Complete)
            out = decoder.frame();
        return status;
    }
    return FrameDecoder::Status::Partial;
}

} // namespace protocol
