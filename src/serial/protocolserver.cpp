#include "protocolserver.h"

#include "card/commands.h"

using protocol::FrameDecoder;
using protocol::Sender;

ProtocolServer::ProtocolServer(VirtualReader& reader, int interByteMs)
    : m_reader(reader), m_interByteMs(interByteMs)
{
}

ProtocolServer::Output ProtocolServer::feed(const QByteArray& bytes, std::int64_t nowMs)
{
    if (nowMs - m_lastByteMs > protocol::kReaderKeepsAnswerMs) {
        // The host gave up on the last command long ago: a frame like it is a new command.
        m_keptRequest.clear();
        m_kept.reset();
        m_last.reset();
    }
    Output out = poll(nowMs);
    for (char c : bytes) {
        if (out.portGone)
            break;
        const auto byte = std::uint8_t(c);
        switch (m_decoder.push(byte)) {
        case FrameDecoder::Status::Ignored:
            // A NAK asks for the last frame again; anything else between frames is line noise.
            if (byte == protocol::kNak && m_last)
                send(*m_last, out);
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
    if (!m_decoder.inFrame() || nowMs - m_lastByteMs < m_interByteMs)
        return out;
    // The first byte names the sequence number, so the host can match this answer.
    m_last = Reply{protocol::encode({Sender::Reader, m_decoder.seq(), kOwnReceiveTimeout, {}})};
    send(*m_last, out);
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
    if (m_kept && raw == m_keptRequest) {
        // The host did not get our answer: repeat it, do not run the command again.
        m_last = m_kept;
        send(*m_kept, out);
        return;
    }

    const VirtualReader::Answer answer = m_reader.execute(frame.head, frame.data);
    out.executed.push_back({frame.head, answer.transportFault ? KodBledu(0xFF) : answer.code});
    Reply reply;
    if (!answer.transportFault) {
        reply.bytes = protocol::encode({Sender::Reader, frame.seq, answer.code, answer.data});
    } else {
        switch (*answer.transportFault) {
        case Fault::Kind::Silent:
        case Fault::Kind::Code:
        case Fault::Kind::Corrupt:
            break;
        case Fault::Kind::Garbage: {
            // An answer of the right length with one byte spoilt: the CRC gives it away, on
            // every repeat too.
            const commands::Command* known = commands::find(frame.head);
            const QByteArray data(known != nullptr ? known->answerBytes() : 0, '\0');
            reply.bytes = protocol::encode({Sender::Reader, frame.seq, 0, data});
            reply.bytes.back() = char(~reply.bytes.back());
            break;
        }
        case Fault::Kind::PortGone:
            reply.gone = true;
            break;
        }
    }
    m_keptRequest = raw;
    m_kept = reply;
    m_last = reply;
    send(reply, out);
}

void ProtocolServer::send(const Reply& reply, Output& out)
{
    out.bytes.append(reply.bytes);
    if (reply.gone)
        out.portGone = true;
}
