/*
 * Plays the reader's end of the wire protocol in front of a VirtualReader. feed pushes host bytes
 * through the decoder, and onFrame runs each new request and keeps its outcome, so that a NAK or a
 * repeated request gets the same outcome again without a second run. An ACK drops what is kept.
 * Time comes in only as nowMs: between bytes the caller uses deadline to learn when poll has to
 * close a stalled frame.
 */
#include "protocolserver.h"

using protocol::FrameDecoder;

ProtocolServer::ProtocolServer(VirtualReader& reader, int interByteMs)
    : m_reader(reader), m_interByteMs(interByteMs)
{
}

ProtocolServer::Output ProtocolServer::feed(const QByteArray& bytes, std::int64_t nowMs)
{
    // Expire a stalled frame first, or these bytes would be taken as its continuation.
    Output out = poll(nowMs);
    for (char c : bytes) {
        if (out.portGone)
            break;
        const auto byte = std::uint8_t(c);
        const FrameDecoder::Status status = m_decoder.push(byte);
        switch (status) {
        case FrameDecoder::Status::Ignored:
            // Only reached between frames: inside one, the decoder takes 0x06 and 0x15 as ordinary
            // bytes.
            if (byte == protocol::kAck) {
                keep(Kept::None);
            } else if (byte == protocol::kNak) {
                sendKept(out);
            }
            // Anything else between frames is line noise.
            break;
        case FrameDecoder::Status::Partial:
            break;
        case FrameDecoder::Status::Complete:
            onFrame(m_decoder.frame(), m_decoder.raw(), out);
            break;
        case FrameDecoder::Status::Corrupt:
            out.bytes.append(char(protocol::kNak));
            break;
        }
    }
    m_lastByteMs = nowMs;
    return out;
}

ProtocolServer::Output ProtocolServer::poll(std::int64_t nowMs)
{
    Output out;
    // The limit itself counts as expired, matching deadline: with the last byte at 1000 and a
    // limit of 50, poll acts from 1050 on.
    if (!m_decoder.inFrame() || nowMs - m_lastByteMs < m_interByteMs)
        return out;
    // Without its sequence byte the answer could not be matched to anything: stay quiet.
    if (m_decoder.hasSeq()) {
        protocol::Frame answer;
        answer.start = protocol::kReaderStart;
        answer.seq = m_decoder.seq();
        answer.head = kOwnReceiveTimeout;
        const QByteArray bytes = protocol::encode(answer);
        // This also clears the kept request, so the host's resent frame is executed and not
        // answered with the timeout again.
        keep(Kept::Frame, bytes);
        out.bytes.append(bytes);
    }
    m_decoder.reset();
    return out;
}

std::optional<std::int64_t> ProtocolServer::deadline() const
{
    if (!m_decoder.inFrame())
        return std::nullopt;
    return m_lastByteMs + m_interByteMs;
}

void ProtocolServer::onFrame(const protocol::Frame& frame, const QByteArray& raw, Output& out)
{
    // The whole frame is compared, sequence number included, so the same command under a new
    // number runs again.
    if (m_kept != Kept::None && raw == m_keptRequest) {
        // The host did not get our answer: repeat it, do not run the command again.
        if (m_kept != Kept::Silent && m_kept != Kept::Gone)
            out.bytes.append(char(protocol::kAck));
        sendKept(out);
        return;
    }

    const VirtualReader::Answer answer = m_reader.execute(frame.head, frame.data);
    // Repeats return before this point, so each entry stands for one real execution; a transport
    // fault is listed as 0xFF.
    out.executed.push_back({frame.head, answer.transportFault ? KodBledu(0xFF) : answer.code});
    m_keptHeader = frame;
    if (answer.transportFault) {
        switch (*answer.transportFault) {
        case Fault::Kind::Silent:
        case Fault::Kind::Code:
            keep(Kept::Silent);
            break;
        case Fault::Kind::Garbage:
            keep(Kept::Garbage);
            out.bytes.append(char(protocol::kAck));
            break;
        case Fault::Kind::PortGone:
            keep(Kept::Gone);
            break;
        }
    } else {
        protocol::Frame reply;
        reply.start = protocol::kReaderStart;
        reply.seq = frame.seq;
        reply.head = answer.code;
        reply.data = answer.data;
        keep(Kept::Frame, protocol::encode(reply));
        out.bytes.append(char(protocol::kAck));
    }
    // Set after keep, which clears the request when it stores a frame; set earlier, a repeat would
    // run the command twice.
    m_keptRequest = raw;
    sendKept(out);
}

void ProtocolServer::sendKept(Output& out)
{
    switch (m_kept) {
    case Kept::None:
    case Kept::Silent:
        break;
    case Kept::Frame:
        out.bytes.append(m_keptFrame);
        break;
    case Kept::Garbage: {
        // A well-formed frame with one byte spoilt: the CRC gives it away every time.
        protocol::Frame reply;
        reply.start = protocol::kReaderStart;
        reply.seq = m_keptHeader.seq;
        reply.data = QByteArray(4, char(0xEE));
        QByteArray bytes = protocol::encode(reply);
        // Index 4 is the first data byte, 0xEE turned into 0x11; LEN stays right, so the host
        // still receives a full 10-byte frame.
        bytes[4] = char(~bytes.at(4));
        out.bytes.append(bytes);
        break;
    }
    case Kept::Gone:
        out.portGone = true;
        break;
    }
}

void ProtocolServer::keep(Kept kind, QByteArray frame)
{
    m_kept = kind;
    m_keptFrame = std::move(frame);
    if (kind == Kept::None || kind == Kept::Frame)
        m_keptRequest.clear();
}
