#include "seriallink.h"

#include "card/commands.h"
#include "portlock.h"
#include "protocol.h"
#include "serialprobe.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSerialPort>

#include <algorithm>
#include <map>

namespace {

// How one try of a command ended.
enum class Outcome
{
    Ok,            // a valid answer frame with our sequence number
    Silent,        // not a byte before the response timeout
    Partial,       // an answer frame stopped halfway (inter-byte timeout)
    Garbled,       // an answer frame with a bad CRC, or only noise
    Nak,           // the reader refused our frame
    ReaderTimeout, // the reader's own receive timeout: our frame reached it cut short
    Gone,          // the port reported an error other than a timeout
};

KodBledu codeOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Ok:
        return 0;
    case Outcome::Partial:
        return kCodeReceiveTimeout;
    case Outcome::Garbled:
        return kCodeBadAnswer;
    case Outcome::Nak:
        return kCodeNak;
    case Outcome::ReaderTimeout:
        return kCodeReaderTimeout;
    case Outcome::Silent:
    case Outcome::Gone:
        break;
    }
    return kCodeNoCommunication;
}

// Why a try failed, in the words of the trace.
QString outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Ok:
        break;
    case Outcome::Silent:
        return QStringLiteral("brak odpowiedzi");
    case Outcome::Partial:
        return QStringLiteral("odpowiedź urwana");
    case Outcome::Garbled:
        return QStringLiteral("odpowiedź zniekształcona");
    case Outcome::Nak:
        return QStringLiteral("NAK");
    case Outcome::ReaderTimeout:
        return QStringLiteral("czytnik nie odebrał całej ramki");
    case Outcome::Gone:
        return QStringLiteral("port zniknął");
    }
    return {};
}

// After these outcomes the reader may not hold our command: it goes out again. After the
// others the reader has it and a NAK asks for its answer again.
bool sendCommandAgain(Outcome outcome)
{
    return outcome != Outcome::Garbled && outcome != Outcome::Partial;
}

constexpr int kTimeout = -1;
constexpr int kGone = -2;

} // namespace

struct SerialLink::Impl
{
    PortMap ports;
    Timing timing;
    SerialLink::RepeatNote repeatNote;
    QSerialPort port;
    std::uint8_t openCom = 0;
    bool lastCallOk = false; // the last command on the open port answered 0
    // The last failure of each port tested or opened; a port that opens has none.
    std::map<std::uint8_t, PortFailure> failures;
    // Counts on across port openings, from a random start: a leftover answer of an earlier
    // exchange, or of another program's, carries another number.
    std::uint8_t seq = std::uint8_t(QRandomGenerator::global()->bounded(64));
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

    // The time `count` bytes take on the line: 10 bits each.
    [[nodiscard]] int lineMs(qsizetype count) const
    {
        const qint32 baud = std::max<qint32>(port.baudRate(), 1);
        return int((count * 10 * 1000 + baud - 1) / baud);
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

    // Puts bytes back in front of those not read yet.
    void unread(const QByteArray& bytes)
    {
        rx = bytes + rx.mid(rxPos);
        rxPos = 0;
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

    // Waits for the answer with our sequence number to the `sentBytes` bytes just written.
    // Answers with another number are stale and skipped. A frame that turns out corrupt or
    // stops halfway may have begun on a noise byte: the bytes after its first one are read
    // again, so a whole frame among them is still found. The first fault decides the outcome
    // when no valid answer follows.
    Outcome receive(std::uint8_t expectedSeq, int answerBytes, qsizetype sentBytes,
                    protocol::Frame& answer)
    {
        protocol::FrameDecoder decoder(protocol::Sender::Reader, answerBytes);
        // Our frame may still be on its way when the write returns; the reader answers after it.
        const int responseMs = timing.responseMs + lineMs(sentBytes);
        const QDeadlineTimer response(responseMs);
        // However the bytes come, one try ends here.
        const QDeadlineTimer limit(responseMs + timing.responseMs +
                                   lineMs(sentBytes + protocol::kFramingBytes + 1 + answerBytes));
        Outcome fault = Outcome::Silent;
        bool noise = false;
        const auto giveUp = [&] {
            if (fault != Outcome::Silent)
                return fault;
            if (decoder.inFrame())
                return Outcome::Partial;
            return noise ? Outcome::Garbled : Outcome::Silent;
        };
        for (;;) {
            if (limit.hasExpired())
                return giveUp();
            // Inside a frame, or once a frame has failed, the reader is done when the line
            // stays quiet for the inter-byte time.
            const bool answering = decoder.inFrame() || fault != Outcome::Silent;
            const int b = readByte(answering ? QDeadlineTimer(timing.interByteMs) : response);
            if (b == kGone)
                return Outcome::Gone;
            if (b == kTimeout) {
                if (!decoder.inFrame())
                    return giveUp();
                if (fault == Outcome::Silent)
                    fault = Outcome::Partial;
                const QByteArray rest = decoder.pending().mid(1);
                decoder.reset();
                unread(rest);
                continue;
            }
            switch (decoder.push(std::uint8_t(b))) {
            case protocol::FrameDecoder::Status::Ignored:
                if (b == protocol::kNak && fault == Outcome::Silent)
                    return Outcome::Nak;
                noise = true;
                break;
            case protocol::FrameDecoder::Status::Partial:
                break;
            case protocol::FrameDecoder::Status::Complete:
                if (decoder.frame().seq != expectedSeq)
                    break;
                if (decoder.frame().head == kCodeReaderTimeout)
                    return Outcome::ReaderTimeout;
                answer = decoder.frame();
                return Outcome::Ok;
            case protocol::FrameDecoder::Status::Corrupt:
                if (fault == Outcome::Silent)
                    fault = Outcome::Garbled;
                unread(decoder.raw().mid(1));
                break;
            }
        }
    }

    KodBledu transact(std::uint8_t command, const QByteArray& sent, int answerBytes,
                      protocol::Frame& answer)
    {
        if (!port.isOpen())
            return kCodeNoCommunication;
        port.clearError();
        dropInput();

        seq = protocol::nextSeq(seq);
        const QByteArray request = protocol::encode({protocol::Sender::Host, seq, command, sent});
        const QByteArray nak(1, char(protocol::kNak));

        Outcome last = Outcome::Silent;
        QElapsedTimer sinceSent;
        sinceSent.start();
        for (int attempt = 0; attempt < std::max(1, timing.attempts); ++attempt) {
            if (attempt > 0) {
                if (last != Outcome::Silent && !drain()) {
                    close();
                    return kCodeNoCommunication;
                }
                // Later, the reader may no longer keep the answer for a repeat.
                if (sinceSent.elapsed() > protocol::kHostRepeatsWithinMs)
                    break;
            }
            const QByteArray& out = sendCommandAgain(last) ? request : nak;
            if (attempt > 0 && repeatNote)
                repeatNote(QStringLiteral("rozkaz %1: próba %2 z %3 (%4) po: %5")
                               .arg(command)
                               .arg(attempt + 1)
                               .arg(timing.attempts)
                               .arg(&out == &request ? QStringLiteral("rozkaz ponownie")
                                                     : QStringLiteral("NAK, prośba o odpowiedź"),
                                    outcomeText(last)));
            if (!write(out)) {
                last = portFailed() ? Outcome::Gone : Outcome::Silent;
            } else {
                sinceSent.start();
                last = receive(seq, answerBytes, out.size(), answer);
            }
            if (last == Outcome::Ok)
                return 0;
            if (last == Outcome::Gone) {
                close();
                return kCodeNoCommunication;
            }
        }
        return codeOf(last);
    }
};

SerialLink::SerialLink(PortMap ports) : d(std::make_unique<Impl>())
{
    d->ports = std::move(ports);
}

SerialLink::~SerialLink() = default;

void SerialLink::setRepeatNote(RepeatNote note)
{
    d->repeatNote = std::move(note);
}

void SerialLink::setTiming(const Timing& timing)
{
    d->timing = timing;
}

SerialLink::Timing SerialLink::timing() const
{
    return d->timing;
}

QString SerialLink::portDevice(std::uint8_t port) const
{
    return d->ports.device(port);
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
    // A device that opens as a terminal exists; one someone holds exclusively too. /dev/ttyS*
    // nodes exist whether or not a UART stands behind them; the driver knows.
    const QString device = d->ports.device(port);
    const bool needUart = !d->ports.isBound(port) && device.startsWith(QLatin1String("/dev/ttyS"));
    const PortFailure probe = probeSerialDevice(device, needUart);
    d->failures[port] = probe;
    return probe.problem == PortProblem::None || probe.problem == PortProblem::Busy;
}

PortFailure SerialLink::portFailure(std::uint8_t port) const
{
    const auto it = d->failures.find(port);
    return it != d->failures.end() ? it->second : PortFailure{};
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
    // An empty lock left by a run killed while it made it would keep the port "busy" for Qt's
    // 30 s; once it is a few seconds old and nobody holds it, it goes.
    const QString device = d->ports.device(port);
    (void)removeEmptyStaleLock(device);
    if (!d->port.open(QIODevice::ReadWrite)) {
        // QSerialPort folds "in use" into its permission error; the device itself says more.
        // A device that opens as a terminal here is held through a lock file: another
        // program's, or one left behind, which the operator is told of.
        const bool locked = d->port.error() == QSerialPort::PermissionError;
        PortFailure failure = probeSerialDevice(device);
        if (failure.problem == PortProblem::None) {
            failure.problem = locked ? PortProblem::Busy : PortProblem::Other;
            if (const QString lock = serialLockPath(device); locked && QFile::exists(lock))
                failure.lockFile = QFileInfo(lock).canonicalFilePath();
        }
        d->failures[port] = failure;
        return kCodeNoCommunication;
    }
    d->failures.erase(port);
    d->port.clear();
    d->openCom = port;
    d->lastCallOk = true;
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
    // An answer with code 0 carries the data of the command's line in the table; placeAnswer
    // then checks it against the room the caller made. A command the table does not know
    // gets as many bytes as the caller made room for.
    const commands::Command* known = commands::find(command);
    const int room = replyLen > 0 ? replyLen : reply2Len;
    const int answerBytes = known != nullptr ? known->answerBytes() : std::max(0, room - 1);
    protocol::Frame answer;
    KodBledu code = d->transact(command, sent, answerBytes, answer);
    if (code == 0)
        code = answer.head != 0 ? answer.head
                                : placeAnswer(answer.data, replyLen, reply2Len, reply, reply2);
    d->lastCallOk = code == 0;
    return code;
}

bool SerialLink::portUsable() const
{
    return d->openCom != 0 && d->port.isOpen() && d->lastCallOk;
}

Capabilities SerialLink::capabilities(std::uint8_t /*port*/) const
{
    return {};
}

QString SerialLink::readerName(std::uint8_t /*port*/) const
{
    return {};
}

std::uint16_t SerialLink::stationNetwork(std::uint8_t /*port*/) const
{
    return 0;
}

KodBledu SerialLink::readCardHeader(std::optional<cardlayout::Header>& header)
{
    header.reset();
    return kCodeNoCardMemory;
}

KodBledu SerialLink::formatCard(cardlayout::Format /*format*/, cardlayout::Overwrite /*overwrite*/,
                                cardlayout::Found& found)
{
    found = {};
    return kCodeNoCardMemory;
}

KodBledu SerialLink::readCardInfo(CardInfo& info)
{
    info = {};
    return kCodeNoCardMemory;
}

KodBledu SerialLink::waitForCard(bool /*present*/, int /*timeoutMs*/)
{
    return kCodeNoCardMemory;
}
