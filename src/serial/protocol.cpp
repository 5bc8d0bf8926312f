/*
 * Encodes frames and finds them in a byte stream by working out their length from the bytes so
 * far. Both directions rest on the command table: encode() leaves out the length byte when the
 * table implies it, and frameSize() gets the length back from there. So the two ends need the same
 * table, and an answer frame, which carries no length, can be decoded only with the expected
 * answer length set beforehand.
 */
#include "protocol.h"

#include "card/bytes.h"
#include "card/commands.h"

namespace protocol {

namespace {

std::uint8_t markOf(Sender from)
{
    return from == Sender::Host ? kHostMark : kReaderMark;
}

// Command frame offsets: short form MS CMD DATA, long form MS 00 CMD LEN DATA.
constexpr int kShortHeader = 2;
constexpr int kLongHeader = kShortHeader + kLongFormBytes;
constexpr int kCrcBytes = 2;

} // namespace

bool shortForm(std::uint8_t command, int sendBytes)
{
    const commands::Command* known = commands::find(command);
    return known != nullptr && known->sendLen == sendBytes;
}

int exchangeBytes(std::uint8_t command, int sendBytes, int answerBytes)
{
    // A short-form command with 4 bytes sent and 2 answered takes (3 + 1 + 4) + (3 + 1 + 2) = 14
    // bytes; the long form would add 2.
    const int extra = shortForm(command, sendBytes) ? 0 : kLongFormBytes;
    return (kFramingBytes + 1 + extra + sendBytes) + (kFramingBytes + 1 + answerBytes);
}

QByteArray encode(const Frame& frame)
{
    // Cut before the form is chosen, so that LEN describes the data really sent and fits its byte.
    QByteArray data = frame.data.left(kMaxData);
    if (frame.from == Sender::Reader && frame.head != 0)
        data.clear();
    QByteArray out;
    out.reserve(kLongHeader + data.size() + kCrcBytes);
    out.append(char(markOf(frame.from) | (frame.seq & kSeqMask)));
    if (frame.from == Sender::Host && !shortForm(frame.head, int(data.size()))) {
        out.append(char(kLongForm));
        out.append(char(frame.head));
        out.append(char(data.size()));
    } else {
        out.append(char(frame.head));
    }
    out.append(data);
    out.append(bytes::toLeBytes(bytes::crc16(out.constData(), std::size_t(out.size())), kCrcBytes));
    return out;
}

FrameDecoder::FrameDecoder(Sender from, int answerBytes) : m_from(from), m_answerBytes(answerBytes)
{
}

int FrameDecoder::frameSize() const
{
    if (m_raw.size() < kShortHeader)
        return 0;
    const auto head = std::uint8_t(m_raw.at(1));
    // With 4 answer bytes expected, code 0 gives 2 + 4 + 2 = 8 bytes and any other code 4.
    if (m_from == Sender::Reader)
        return kShortHeader + (head == 0 ? m_answerBytes : 0) + kCrcBytes;
    if (head == kLongForm) {
        if (m_raw.size() < kLongHeader)
            return 0;
        return kLongHeader + std::uint8_t(m_raw.at(kLongHeader - 1)) + kCrcBytes;
    }
    // The table gives the data length of every command it knows; the host sends any other
    // command in the long form.
    const commands::Command* known = commands::find(head);
    if (known == nullptr)
        return -1;
    return kShortHeader + known->sendLen + kCrcBytes;
}

FrameDecoder::Status FrameDecoder::push(std::uint8_t byte)
{
    if (m_raw.isEmpty()) {
        if ((byte & kMarkMask) != markOf(m_from))
            return Status::Ignored;
        m_raw.append(char(byte));
        return Status::Partial;
    }
    m_raw.append(char(byte));
    const int size = frameSize();
    // Size 0 means the length is not known yet, so the frame stays open; -1 ends it at once, at
    // its second byte.
    if (size < 0 || (size > 0 && m_raw.size() >= size))
        return finish(size);
    return Status::Partial;
}

FrameDecoder::Status FrameDecoder::finish(int size)
{
    // Moved out before any check, so after either result raw() has the bytes and no frame is open.
    m_last = m_raw;
    m_raw.clear();
    if (size < 0)
        return Status::Corrupt;
    const std::size_t body = std::size_t(size - kCrcBytes);
    const auto got = std::uint16_t(bytes::getLe(m_last, size - kCrcBytes, kCrcBytes));
    if (bytes::crc16(m_last.constData(), body) != got)
        return Status::Corrupt;
    const bool longForm = m_from == Sender::Host && std::uint8_t(m_last.at(1)) == kLongForm;
    const int header = longForm ? kLongHeader : kShortHeader;
    m_frame.from = m_from;
    m_frame.seq = std::uint8_t(m_last.at(0)) & kSeqMask;
    m_frame.head = std::uint8_t(m_last.at(longForm ? 2 : 1));
    // For a long frame with LEN 5, size is 11 and body 9, leaving 9 - 4 = 5 bytes.
    m_frame.data = m_last.mid(header, int(body) - header);
    return Status::Complete;
}

void FrameDecoder::reset()
{
    m_raw.clear();
}

FrameDecoder::Status decode(const QByteArray& bytes, Sender from, Frame& out, int answerBytes)
{
    FrameDecoder decoder(from, answerBytes);
    for (int i = 0; i < bytes.size(); ++i) {
        const auto status = decoder.push(std::uint8_t(bytes.at(i)));
        if (status == FrameDecoder::Status::Ignored)
            return FrameDecoder::Status::Corrupt;
        if (status == FrameDecoder::Status::Partial)
            continue;
        if (i != bytes.size() - 1)
            return FrameDecoder::Status::Corrupt;
        // The caller's frame keeps its old value unless a valid one was decoded.
        if (status == FrameDecoder::Status::Complete)
            out = decoder.frame();
        return status;
    }
    return FrameDecoder::Status::Partial;
}

} // namespace protocol
