#include "simulator.h"

#include "card/commands.h"
#include "cardfile.h"
#include "lineinput.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include <poll.h>
#include <unistd.h>

namespace {

std::int64_t nowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void sleepUntilNs(std::int64_t when)
{
    timespec ts{};
    ts.tv_sec = time_t(when / 1'000'000'000);
    ts.tv_nsec = long(when % 1'000'000'000);
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

bool isWriteCommand(std::uint8_t number)
{
    const commands::Command* command = commands::find(number);
    return command != nullptr && command->access == commands::Access::Write;
}

} // namespace

Simulator::Simulator(Options options)
    : m_options(std::move(options)), m_server(m_reader, m_options.interByteMs)
{
    // 8N1: ten bits on the line per byte.
    if (m_options.paceBaud > 0)
        m_byteNs = 10'000'000'000LL / m_options.paceBaud;
}

bool Simulator::start(QString& error)
{
    if (!cardfile::startCards(m_control, m_options.cardFile, m_options.insert, error))
        return false;
    m_reader.setServiceMode(m_options.serviceMode);
    if (!m_pty.open()) {
        error = m_pty.errorText();
        return false;
    }
    return true;
}

QString Simulator::command(const QString& line, bool& quit)
{
    const QString verb = line.simplified();
    if (verb == QLatin1String("quit")) {
        quit = true;
        return QStringLiteral("OK bye");
    }
    if (verb == QLatin1String("port"))
        return QStringLiteral("OK ") +
               (m_pty.isOpen() ? m_pty.slavePath() : QStringLiteral("gone"));
    return m_control.execute(line);
}

int Simulator::run()
{
    LineInput input;
    const LineInput::Handler handle = [this](const QString& line, bool& quit) {
        return command(line, quit);
    };
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {m_pty.masterFd(), POLLIN, 0}};
        const nfds_t count = m_pty.isOpen() ? 2 : 1;
        int timeout = -1;
        if (const auto due = m_server.deadline())
            timeout = int(std::max<std::int64_t>(0, *due - nowNs() / 1'000'000) + 1);
        const int ready = ::poll(fds, count, timeout);
        if (ready < 0 && errno != EINTR)
            return 1;
        if (m_pty.isOpen() && (fds[1].revents & POLLIN))
            readPort();
        act(m_server.poll(nowNs() / 1'000'000));
        if ((fds[0].revents & (POLLIN | POLLHUP)) && !input.serve(handle))
            return 0;
    }
}

void Simulator::readPort()
{
    char buf[1024];
    const ssize_t n = ::read(m_pty.masterFd(), buf, sizeof buf);
    if (n <= 0)
        return;
    noteIncoming(int(n));
    act(m_server.feed(QByteArray(buf, int(n)), nowNs() / 1'000'000));
}

// With pacing, the host's bytes take their time on the line too: nothing goes back before
// the last of them would have arrived. The wait is folded into the next send, so a busy
// machine's late wake-ups do not pile up.
void Simulator::noteIncoming(int count)
{
    if (m_byteNs == 0)
        return;
    m_rxFreeNs = std::max(nowNs(), m_rxFreeNs) + count * m_byteNs;
}

void Simulator::act(const ProtocolServer::Output& out)
{
    bool written = false;
    for (const ProtocolServer::Executed& e : out.executed)
        written = written || (e.code == 0 && isWriteCommand(e.command));
    if (written)
        m_control.keepCard();
    if (!out.bytes.isEmpty())
        sendPaced(out.bytes);
    if (out.portGone)
        m_pty.close();
}

void Simulator::sendPaced(const QByteArray& bytes)
{
    if (!m_pty.isOpen())
        return;
    if (m_byteNs != 0) {
        // The bytes of one answer are handed over together once the last of them would have
        // arrived, as a USB adapter delivers them in bursts; fewer wake-ups keep the clock
        // honest.
        m_txFreeNs = std::max({nowNs(), m_txFreeNs, m_rxFreeNs}) + bytes.size() * m_byteNs;
        sleepUntilNs(m_txFreeNs);
    }
    // An answer the host's side cannot take is lost, as on a cut line.
    [[maybe_unused]] const ssize_t sent =
        ::write(m_pty.masterFd(), bytes.constData(), std::size_t(bytes.size()));
}
