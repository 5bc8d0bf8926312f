#pragma once

#include "protocol.h"
#include "simulator/virtualreader.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

// The reader's end of the wire protocol: takes the bytes the host sends, runs each command
// frame on a VirtualReader and gives back the bytes to send. Time comes from the caller
// (milliseconds on any steady clock), so the class is free of any transport.
class ProtocolServer
{
public:
    struct Executed
    {
        std::uint8_t command;
        KodBledu code;
    };
    struct Output
    {
        QByteArray bytes;               // to send to the host, in order
        bool portGone = false;          // the port must vanish now (an injected PortGone fault)
        std::vector<Executed> executed; // commands run on the reader by this call
    };

    explicit ProtocolServer(VirtualReader& reader, int interByteMs = 40);

    [[nodiscard]] Output feed(const QByteArray& bytes, std::int64_t nowMs);
    // Ends a frame the host left unfinished once the inter-byte timeout has passed.
    [[nodiscard]] Output poll(std::int64_t nowMs);
    // When poll() has work to do; empty while no frame is open.
    [[nodiscard]] std::optional<std::int64_t> deadline() const;

    // Code the reader answers with when the host's frame stops halfway.
    static constexpr KodBledu kOwnReceiveTimeout = kCodeReaderTimeout;

private:
    // What goes back for one frame: bytes (none for a silent reader), or the port vanishing.
    struct Reply
    {
        QByteArray bytes;
        bool gone = false;
    };

    void onFrame(const protocol::Frame& frame, const QByteArray& raw, Output& out);
    void send(const Reply& reply, Output& out);

    VirtualReader& m_reader;
    int m_interByteMs;
    protocol::FrameDecoder m_decoder{protocol::Sender::Host};
    std::int64_t m_lastByteMs = 0;

    // The last command run and its answer: a repeat of the same frame (same sequence number,
    // same bytes) gets this answer without running again. Kept until another command frame
    // arrives or the host has been quiet for protocol::kReaderKeepsAnswerMs; a frame cut short
    // does not replace it.
    QByteArray m_keptRequest;
    std::optional<Reply> m_kept;
    // The last frame sent, which a NAK asks for again: the kept answer, or the answer to a
    // frame cut short.
    std::optional<Reply> m_last;
};
