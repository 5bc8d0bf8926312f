#include "pcscsimulator.h"

#include "cardfile.h"
#include "lineinput.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The driver's controls.
constexpr char kPowerOff = 0;
constexpr char kPowerOn = 1;
constexpr char kReset = 2;
constexpr char kSendAtr = 4;

constexpr int kRetryMs = 100;

// pcscd asks the driver every 400 ms whether a card is there; a card taken out stays out at
// least this long, so that pcscd sees it go before the next one comes. (Connected at once, the
// next card would be taken for the same one.)
constexpr std::int64_t kCardOutMs = 500;

std::int64_t nowMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

} // namespace

PcscSimulator::PcscSimulator(Options options)
    : m_options(std::move(options)), m_reader(*m_options.family, m_options.network)
{
}

PcscSimulator::~PcscSimulator()
{
    disconnect();
}

bool PcscSimulator::start(QString& error)
{
    return cardfile::startCards(m_control, m_options.cardFile, m_options.insert, error);
}

QString PcscSimulator::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_options.port);
}

QString PcscSimulator::command(const QString& line, bool& quit)
{
    const QString verb = line.simplified();
    if (verb == QLatin1String("quit")) {
        quit = true;
        return QStringLiteral("OK bye");
    }
    if (verb == QLatin1String("port")) {
        const char* state = m_socket >= 0          ? " connected"
                            : m_reader.inContact() ? " waiting for the driver"
                                                   : " no card";
        return QStringLiteral("OK ") + address() + QLatin1String(state);
    }
    const bool connected = m_socket >= 0;
    const QString reply = m_control.execute(line);
    // A reset puts its card in place of the one connected without a removal: the driver sees
    // the same card, and the next APDU finds it reset (its type to be selected again).
    if (connected && m_reader.inContact() && verb.section(u' ', 0, 0) == QLatin1String("reset") &&
        reply.startsWith(QLatin1String("OK")))
        m_connectedCard = m_reader.insertions();
    follow();
    return reply;
}

void PcscSimulator::follow()
{
    if (m_socket >= 0 && (!m_reader.inContact() || m_connectedCard != m_reader.insertions())) {
        disconnect();
        m_outUntilMs = nowMs() + kCardOutMs;
    }
    if (!m_reader.inContact() || m_socket >= 0 || nowMs() < m_outUntilMs)
        return;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(std::uint16_t(m_options.port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return; // the driver is not there yet: again after kRetryMs
    }
    const int on = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_socket = fd;
    ackAtOnce();
    m_connectedCard = m_reader.insertions();
    m_in.clear();
    // A card that comes into the reader is not powered yet.
    m_reader.powerOff();
}

void PcscSimulator::disconnect()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_in.clear();
}

int PcscSimulator::run()
{
    LineInput input;
    const LineInput::Handler handle = [this](const QString& line, bool& quit) {
        return command(line, quit);
    };
    for (;;) {
        follow();
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {m_socket, POLLIN, 0}};
        const nfds_t count = m_socket >= 0 ? 2 : 1;
        int timeout = -1;
        if (m_socket < 0 && m_reader.inContact())
            timeout = int(std::max<std::int64_t>(kRetryMs, m_outUntilMs - nowMs()));
        const int ready = ::poll(fds, count, timeout);
        if (ready < 0 && errno != EINTR)
            return 1;
        if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            readDriver();
        if ((fds[0].revents & (POLLIN | POLLHUP)) && !input.serve(handle))
            return 0;
    }
}

// The driver does not switch off Nagle's algorithm: a message of its that gets no answer (a
// power-up) would hold its next one back until our delayed acknowledgement, some 40 ms. So
// every byte from the driver is acknowledged at once (Linux forgets this after each receive).
void PcscSimulator::ackAtOnce()
{
    const int on = 1;
    (void)::setsockopt(m_socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

void PcscSimulator::readDriver()
{
    char buf[4096];
    const ssize_t n = ::recv(m_socket, buf, sizeof buf, 0);
    if (n <= 0) {
        disconnect(); // the driver dropped the card; it comes again while it is in
        return;
    }
    ackAtOnce();
    m_in.append(buf, int(n));
    while (m_in.size() >= 2 && m_socket >= 0) {
        const int length = std::uint8_t(m_in.at(0)) << 8 | std::uint8_t(m_in.at(1));
        if (m_in.size() < 2 + length)
            return;
        const QByteArray message = m_in.mid(2, length);
        m_in.remove(0, 2 + length);
        onMessage(message);
    }
}

void PcscSimulator::onMessage(const QByteArray& message)
{
    if (message.size() == 1) {
        switch (message.at(0)) {
        case kPowerOff:
            m_reader.powerOff();
            break;
        case kPowerOn:
            m_reader.powerOn();
            break;
        case kReset:
            m_reader.reset();
            break;
        case kSendAtr:
            send(m_reader.atr());
            break;
        default:
            break;
        }
        return;
    }
    const MemoryCardReader::Response r = m_reader.transmit(message);
    switch (r.outcome) {
    case MemoryCardReader::Outcome::Answered:
        send(r.bytes);
        if (r.wrote)
            m_control.keepCard();
        break;
    case MemoryCardReader::Outcome::Silent:
        // Nothing comes back: the driver sees the connection end, drops the card and takes the
        // one connected again at once – the card never left the reader.
        disconnect();
        follow();
        break;
    case MemoryCardReader::Outcome::Pulled:
        m_control.keepCard();
        disconnect();
        m_outUntilMs = nowMs() + kCardOutMs;
        break;
    }
}

void PcscSimulator::send(const QByteArray& message)
{
    if (m_socket < 0)
        return;
    QByteArray out;
    out.append(char((message.size() >> 8) & 0xFF));
    out.append(char(message.size() & 0xFF));
    out.append(message);
    const char* p = out.constData();
    qsizetype left = out.size();
    while (left > 0) {
        const ssize_t n = ::send(m_socket, p, std::size_t(left), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            disconnect();
            return;
        }
        p += n;
        left -= n;
    }
}
