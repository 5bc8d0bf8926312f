#include "simulator.h"

#include "cardfile.h"
#include "link/commands.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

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
    m_wallet.customer = VirtualReader::sampleCustomerCard().customer;
    m_wallet.service = VirtualReader::sampleServiceCard().service;
}

bool Simulator::start(QString& error)
{
    if (!m_options.cardFile.isEmpty() && QFile::exists(m_options.cardFile) &&
        !cardfile::load(m_options.cardFile, m_wallet))
        std::fprintf(stderr, "mervo-sim: %s is no card file; starting from the sample cards\n",
                     qPrintable(m_options.cardFile));
    if (!insert(m_options.insert)) {
        error = QStringLiteral("unknown card kind: ") + m_options.insert;
        return false;
    }
    m_reader.setServiceMode(m_options.serviceMode);
    if (!m_pty.open()) {
        error = m_pty.errorText();
        return false;
    }
    return true;
}

bool Simulator::insert(const QString& kind)
{
    if (kind == QLatin1String("none")) {
        m_reader.removeCard();
        return true;
    }
    VirtualCard card = m_wallet;
    card.networkCorrect = true;
    if (kind == QLatin1String("customer")) {
        card.format = VirtualCard::Format::Customer;
    } else if (kind == QLatin1String("service")) {
        card.format = VirtualCard::Format::Service;
    } else if (kind == QLatin1String("master")) {
        card.format = VirtualCard::Format::Master;
    } else if (kind == QLatin1String("wrongnet")) {
        card.format = VirtualCard::Format::Customer;
        card.networkCorrect = false;
    } else {
        return false;
    }
    m_reader.insertCard(card);
    return true;
}

QString Simulator::command(const QString& line, bool& quit)
{
    const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return QStringLiteral("ERR empty command");
    const QString& verb = w.at(0);
    if (verb == QLatin1String("quit") && w.size() == 1) {
        quit = true;
        return QStringLiteral("OK bye");
    }
    if (verb == QLatin1String("insert") && w.size() == 2) {
        keepCard();
        return insert(w.at(1)) ? QStringLiteral("OK inserted ") + w.at(1)
                               : QStringLiteral("ERR unknown card kind");
    }
    if (verb == QLatin1String("remove") && w.size() == 1) {
        keepCard();
        m_reader.removeCard();
        return QStringLiteral("OK removed");
    }
    if (verb == QLatin1String("service-mode") && w.size() == 2 &&
        (w.at(1) == QLatin1String("on") || w.at(1) == QLatin1String("off"))) {
        m_reader.setServiceMode(w.at(1) == QLatin1String("on"));
        return QStringLiteral("OK service-mode ") + w.at(1);
    }
    if (verb == QLatin1String("clear-faults") && w.size() == 1) {
        m_reader.clearFaults();
        return QStringLiteral("OK faults cleared");
    }
    if (verb == QLatin1String("port") && w.size() == 1)
        return QStringLiteral("OK ") +
               (m_pty.isOpen() ? m_pty.slavePath() : QStringLiteral("gone"));
    if (verb == QLatin1String("fault") && (w.size() == 4 || w.size() == 5)) {
        // fault CMD|any NTH code N|silent|garbage|gone
        Fault f;
        bool ok = true;
        f.command = w.at(1) == QLatin1String("any") ? 0 : w.at(1).toInt(&ok);
        bool okNth = false;
        f.nthCall = w.at(2).toInt(&okNth);
        const QString& kind = w.at(3);
        if (!ok || !okNth || f.command < 0 || f.command > 255 || f.nthCall < 0)
            return QStringLiteral("ERR bad fault");
        if (kind == QLatin1String("code") && w.size() == 5) {
            const int code = w.at(4).toInt(&ok);
            if (!ok || code < 0 || code > 255)
                return QStringLiteral("ERR bad code");
            f.kind = Fault::Kind::Code;
            f.code = std::uint8_t(code);
        } else if (kind == QLatin1String("silent") && w.size() == 4) {
            f.kind = Fault::Kind::Silent;
        } else if (kind == QLatin1String("garbage") && w.size() == 4) {
            f.kind = Fault::Kind::Garbage;
        } else if (kind == QLatin1String("gone") && w.size() == 4) {
            f.kind = Fault::Kind::PortGone;
        } else {
            return QStringLiteral("ERR bad fault kind");
        }
        m_reader.injectFault(f);
        return QStringLiteral("OK fault armed");
    }
    return QStringLiteral("ERR unknown command: ") + line.trimmed();
}

int Simulator::run()
{
    std::string pending;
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
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buf[512];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0)
                return 0; // our driver went away
            pending.append(buf, std::size_t(n));
            std::size_t eol = 0;
            while ((eol = pending.find('\n')) != std::string::npos) {
                const QString line = QString::fromLocal8Bit(pending.substr(0, eol));
                pending.erase(0, eol + 1);
                if (line.trimmed().isEmpty())
                    continue;
                bool quit = false;
                const QString reply = command(line, quit);
                std::printf("%s\n", reply.toLocal8Bit().constData());
                std::fflush(stdout);
                if (quit)
                    return 0;
            }
        }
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
        keepCard();
    if (!out.bytes.isEmpty())
        sendPaced(out.bytes);
    if (out.portGone)
        m_pty.close();
}

void Simulator::sendPaced(const QByteArray& bytes)
{
    if (!m_pty.isOpen())
        return;
    if (m_byteNs == 0) {
        (void)::write(m_pty.masterFd(), bytes.constData(), std::size_t(bytes.size()));
        return;
    }
    // The bytes of one answer are handed over together once the last of them would have
    // arrived, as a USB adapter delivers them in bursts; fewer wake-ups keep the clock honest.
    m_txFreeNs = std::max({nowNs(), m_txFreeNs, m_rxFreeNs}) + bytes.size() * m_byteNs;
    sleepUntilNs(m_txFreeNs);
    (void)::write(m_pty.masterFd(), bytes.constData(), std::size_t(bytes.size()));
}

// The inserted card's memory goes back to the wallet (and its file) after a write.
void Simulator::keepCard()
{
    if (!m_reader.hasCard())
        return;
    const VirtualCard& card = m_reader.card();
    if (card.format == VirtualCard::Format::Customer && card.networkCorrect)
        m_wallet.customer = card.customer;
    if (card.format == VirtualCard::Format::Service && card.networkCorrect)
        m_wallet.service = card.service;
    if (!m_options.cardFile.isEmpty() && !cardfile::save(m_options.cardFile, m_wallet))
        std::fprintf(stderr, "mervo-sim: cannot save %s\n", qPrintable(m_options.cardFile));
}
