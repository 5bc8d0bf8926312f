#pragma once

#include "protocol.h"
#include "virtualreader.h"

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
    enum class Kept
    {
        None,
        Frame,
        Silent,
        Garbage,
        Gone
    };

    void onFrame(const protocol::Frame& frame, const QByteArray& raw, Output& out);
    void sendKept(Output& out);
    void keep(Kept kind, QByteArray frame = {});

    VirtualReader& m_reader;
    int m_interByteMs;
    protocol::FrameDecoder m_decoder{protocol::kHostStart};
    std::int64_t m_lastByteMs = 0;

    // The last answer, kept until the host acknowledges it so that a repeated command frame
    // (same bytes, same sequence number) is answered again without running it twice.
    Kept m_kept = Kept::None;
    QByteArray m_keptFrame;
    QByteArray m_keptRequest;
    protocol::Frame m_keptHeader;
};
