#include "seriallink.h"

#include "protocol.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSerialPort>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// How one try of a command ended.
enum class Outcome
{
    Ok,      // a valid answer frame with our sequence number
    Silent,  // not a byte before the response timeout
    AckOnly, // the reader took the command but no answer followed
    Partial, // an answer frame stopped halfway (inter-byte timeout)
    Garbled, // an answer frame with a bad CRC, or only noise
    Nak,     // the reader refused our frame
    Gone,    // the port reported an error other than a timeout
};

KodBledu codeOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Ok:
        return 0;
    case Outcome::AckOnly:
    case Outcome::Partial:
        return kCodeReceiveTimeout;
    case Outcome::Garbled:
        return kCodeBadAnswer;
    case Outcome::Nak:
        return kCodeNak;
    case Outcome::Silent:
    case Outcome::Gone:
        break;
    }
    return kCodeNoCommunication;
}

// A device that opens as a terminal. A terminal someone holds exclusively still exists.
bool opensAsTty(const QString& path)
{
    const int fd =
        ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY;
    const bool tty = ::isatty(fd) == 1;
    ::close(fd);
    return tty;
}

// /dev/ttyS* nodes exist whether or not a UART stands behind them; the driver knows.
bool uartPresent(const QString& path)
{
    const int fd =
        ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY;
    serial_struct info{};
    const bool present = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return present;
}

constexpr int kTimeout = -1;
constexpr int kGone = -2;

} // namespace

struct SerialLink::Impl
{
    PortMap ports;
    Timing timing;
    QSerialPort port;
    std::uint8_t openCom = 0;
    std::uint8_t seq = 0;
    QByteArray rx;
    int rxPos = 0;

    void close()
    {
        if (port.isOpen())
            port.close();
        openCom = 0;
        rx.clear();
        rxPos = 0;
    }

    [[nodiscard]] bool portFailed() const
    {
        const auto e = port.error();
        return e != QSerialPort::NoError && e != QSerialPort::TimeoutError;
    }

    // The next received byte, kTimeout when the deadline passes first, kGone on a port error.
    int readByte(const QDeadlineTimer& deadline)
    {
        for (;;) {
            if (rxPos < rx.size())
                return std::uint8_t(rx.at(rxPos++));
            rx.clear();
            rxPos = 0;
            if (port.bytesAvailable() > 0) {
                rx = port.readAll();
                if (portFailed())
                    return kGone;
                continue;
            }
            const qint64 left = deadline.remainingTime();
            if (left <= 0)
                return kTimeout;
            if (!port.waitForReadyRead(int(std::min<qint64>(left, 1 << 30)))) {
                if (portFailed())
                    return kGone;
                if (deadline.hasExpired())
                    return kTimeout;
                continue;
            }
            rx = port.readAll();
            if (rx.isEmpty() && portFailed())
                return kGone;
        }
    }

    // Bytes left over from an earlier exchange must not be taken for this one's answer.
    void dropInput()
    {
        rx.clear();
        rxPos = 0;
        port.clear(QSerialPort::Input);
        port.readAll();
    }

    // Waits until the line has been quiet for the inter-byte time, dropping what comes.
    bool drain()
    {
        const QDeadlineTimer limit(timing.responseMs);
        while (!limit.hasExpired()) {
            const int b = readByte(QDeadlineTimer(timing.interByteMs));
            if (b == kGone)
                return false;
            if (b == kTimeout)
                break;
        }
        dropInput();
        return true;
    }

    bool write(const QByteArray& bytes)
    {
        if (port.write(bytes) != bytes.size())
            return false;
        while (port.bytesToWrite() > 0) {
            if (!port.waitForBytesWritten(timing.responseMs))
                return false;
        }
        return true;
    }

    Outcome receive(std::uint8_t expectedSeq, protocol::Frame& answer)
    {
        protocol::FrameDecoder decoder(protocol::kReaderStart);
        QDeadlineTimer deadline(timing.responseMs);
        bool acked = false;
        bool noise = false;
        for (;;) {
            const int b =
                readByte(decoder.inFrame() ? QDeadlineTimer(timing.interByteMs) : deadline);
            if (b == kGone)
                return Outcome::Gone;
            if (b == kTimeout) {
                if (decoder.inFrame())
                    return Outcome::Partial;
                if (noise)
                    return Outcome::Garbled;
                return acked ? Outcome::AckOnly : Outcome::Silent;
            }
            switch (decoder.push(std::uint8_t(b))) {
            case protocol::FrameDecoder::Status::Ignored:
                if (b == protocol::kAck && !acked) {
                    // The reader has our command; it may take a while to answer.
                    acked = true;
                    deadline.setRemainingTime(timing.responseMs);
                } else if (b == protocol::kNak) {
                    return Outcome::Nak;
                } else {
                    noise = true;
                }
                break;
            case protocol::FrameDecoder::Status::Partial:
                break;
            case protocol::FrameDecoder::Status::Complete:
                // A late answer to an earlier exchange is skipped.
                if (decoder.frame().seq == expectedSeq) {
                    answer = decoder.frame();
                    return Outcome::Ok;
                }
                break;
            case protocol::FrameDecoder::Status::Corrupt:
                return Outcome::Garbled;
            }
        }
    }

    KodBledu transact(std::uint8_t command, const QByteArray& sent, protocol::Frame& answer)
    {
        if (!port.isOpen())
            return kCodeNoCommunication;
        port.clearError();
        dropInput();

        protocol::Frame request;
        request.start = protocol::kHostStart;
        request.seq = ++seq;
        request.head = command;
        request.data = sent;
        const QByteArray requestBytes = protocol::encode(request);

        Outcome last = Outcome::Silent;
        bool resend = true;
        for (int attempt = 0; attempt < std::max(1, timing.attempts); ++attempt) {
            if (attempt > 0 && last != Outcome::Silent && !drain())
                last = Outcome::Gone;
            if (last != Outcome::Gone) {
                // A damaged answer is asked for again with NAK; anything else means the
                // reader may not have our command, so it goes out again (same number).
                const QByteArray out = resend ? requestBytes : QByteArray(1, char(protocol::kNak));
                if (!write(out))
                    last = portFailed() ? Outcome::Gone : Outcome::Silent;
                else
                    last = receive(request.seq, answer);
            }
            if (last == Outcome::Ok) {
                if (!write(QByteArray(1, char(protocol::kAck))) && portFailed())
                    close();
                return 0;
            }
            if (last == Outcome::Gone) {
                close();
                return kCodeNoCommunication;
            }
            resend = last != Outcome::Garbled && last != Outcome::Partial;
        }
        return codeOf(last);
    }
};

SerialLink::SerialLink(PortMap ports) : d(std::make_unique<Impl>())
{
    d->ports = std::move(ports);
}

SerialLink::~SerialLink() = default;

void SerialLink::setTiming(const Timing& timing)
{
    d->timing = timing;
}

SerialLink::Timing SerialLink::timing() const
{
    return d->timing;
}

const PortMap& SerialLink::ports() const
{
    return d->ports;
}

bool SerialLink::SerialPortPresent(std::uint8_t port)
{
    if (port == 0)
        return false;
    // Our own open port is held exclusively; it exists.
    if (port == d->openCom && d->port.isOpen())
        return true;
    const QString device = d->ports.device(port);
    if (!d->ports.isBound(port) && device.startsWith(QLatin1String("/dev/ttyS")))
        return uartPresent(device);
    return opensAsTty(device);
}

KodBledu SerialLink::iInitializePort(std::uint8_t port, int baud, int /*p1*/, int /*p2*/)
{
    // The two settings the program passes as 2 and 2 have no meaning in this library.
    d->close();
    if (port == 0)
        return kCodeNoCommunication;
    d->port.setPortName(d->ports.device(port));
    d->port.setBaudRate(baud > 0 ? baud : 19200);
    d->port.setDataBits(QSerialPort::Data8);
    d->port.setParity(QSerialPort::NoParity);
    d->port.setStopBits(QSerialPort::OneStop);
    d->port.setFlowControl(QSerialPort::NoFlowControl);
    if (!d->port.open(QIODevice::ReadWrite))
        return kCodeNoCommunication;
    d->port.clear();
    d->openCom = port;
    // A fresh start number makes a leftover answer of an earlier session look foreign.
    d->seq = std::uint8_t(QRandomGenerator::global()->bounded(256));
    return 0;
}

void SerialLink::WylaczCTS()
{
    if (d->port.isOpen())
        d->port.setFlowControl(QSerialPort::NoFlowControl);
}

void SerialLink::UnInitializePort()
{
    d->close();
}

KodBledu SerialLink::RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                     std::uint8_t sendLen, std::uint8_t reply2Len, Buffer& reply,
                                     Buffer& reply2, const Buffer& send)
{
    const QByteArray sent(reinterpret_cast<const char*>(send.data()), sendLen);
    protocol::Frame answer;
    const KodBledu code = d->transact(command, sent, answer);
    if (code != 0)
        return code;
    if (answer.head != 0)
        return answer.head;

    return placeAnswer(answer.data, replyLen, reply2Len, reply, reply2);
}
