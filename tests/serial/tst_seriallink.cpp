// The serial link against a scripted reader on a pseudo-terminal: line faults the simulator
// cannot produce (NAK, partial frames, noise, late or stale answers), the port vanishing,
// port naming, and the simulator's card file.
#include "serial/portmap.h"
#include "serial/protocol.h"
#include "serial/protocolserver.h"
#include "serial/pty.h"
#include "serial/seriallink.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

// The COM number linkTo gives to the line under test; the port bindings accept 1 to 9.
constexpr std::uint8_t kCom = 4;

// What the scripted reader sends: bytes after a pause.
struct Step
{
    int delayMs = 0;
    QByteArray bytes;
};
// Called for every complete command frame (nak = false) and every NAK byte (nak = true);
// `index` counts the calls. An empty list sends nothing.
using Script = std::function<std::vector<Step>(const protocol::Frame& frame, bool nak, int index)>;

// The host reaches it by a name of its own, a link in a temporary folder to the slave (as
// /dev/serial/by-id names an adapter): a pseudo-terminal's number is taken again by the next
// one any process opens, so after the port vanishes another test's terminal may appear under
// the old /dev/pts name, and the lock file Qt keeps by that name may still be another test's.
class ScriptedReader
{
public:
    // The thread starts in the body, when every member is set up, m_stop and m_frames too, though
    // they are declared after m_thread. If the terminal or its link cannot be made, no thread runs
    // and path() leads to no reader.
    explicit ScriptedReader(Script script)
        : m_script(std::move(script)), m_path(m_dir.filePath(QStringLiteral("port")))
    {
        if (m_pty.open() && QFile::link(m_pty.slavePath(), m_path))
            m_thread = std::thread([this] { serve(); });
    }
    // The thread uses the members, so it has to be over before they are destroyed. It sees m_stop
    // once its 5 ms wait, or a script under way with its pauses, has ended.
    ~ScriptedReader()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    [[nodiscard]] QString path() const { return m_path; }
    // Counts whole command frames and not NAKs, so a test can tell a repeated command from a
    // repeated request for the answer. Atomic, since the test reads it while the thread runs.
    [[nodiscard]] int frames() const { return m_frames; }
    // Makes the port vanish at the next event instead of answering: its name goes first, so
    // that the host finds nothing there once it sees the line fail.
    std::atomic<bool> vanish{false};

private:
    // Turns the host's bytes into script calls. A complete command frame, or a NAK between frames,
    // makes one call, and all its steps are written before the next byte is looked at.
    void serve()
    {
        protocol::FrameDecoder decoder(protocol::Sender::Host);
        // A NAK carries no sequence number, so the script gets the last whole frame with it and
        // can build that answer again. Before the first frame this is a default Frame.
        protocol::Frame last;
        int index = 0;
        while (!m_stop && m_pty.isOpen()) {
            pollfd p{m_pty.masterFd(), POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN))
                continue;
            char buf[512];
            const ssize_t n = ::read(m_pty.masterFd(), buf, sizeof buf);
            for (ssize_t i = 0; i < n && m_pty.isOpen(); ++i) {
                const auto status = decoder.push(std::uint8_t(buf[i]));
                // Ignored tells that no frame is open. The same value inside a frame is data,
                // which the decoder takes in, and must not count as a NAK.
                const bool nak = status == protocol::FrameDecoder::Status::Ignored &&
                                 std::uint8_t(buf[i]) == protocol::kNak;
                if (status != protocol::FrameDecoder::Status::Complete && !nak)
                    continue;
                if (!nak) {
                    last = decoder.frame();
                    ++m_frames;
                }
                // Looked at only when a frame or a NAK is in, so the host is already waiting for
                // an answer when the line goes. The break leaves the inner loop, and isOpen() then
                // ends the outer one.
                if (vanish) {
                    QFile::remove(m_path);
                    m_pty.close();
                    break;
                }
                // `index` grows with NAKs as well, so 0 means the first event of all and not the
                // first try of a command.
                for (const Step& s : m_script(last, nak, index++)) {
                    if (s.delayMs > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(s.delayMs));
                    [[maybe_unused]] const ssize_t sent =
                        ::write(m_pty.masterFd(), s.bytes.constData(), std::size_t(s.bytes.size()));
                }
            }
        }
    }

    Script m_script;
    QTemporaryDir m_dir;
    QString m_path;
    PseudoTerminal m_pty;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_frames{0};
};

// The reader's protocol end on a pseudo-terminal, over a line that loses bytes: the host's
// bytes at the given positions (counted from 0 over everything the host sends), and the
// reader's answers at the given positions (counted from 0 over the answers to what the host
// sent; the answers to frames cut short do not count).
class LossyLine
{
public:
    LossyLine(std::set<int> lostHostBytes, std::set<int> lostAnswers)
        : m_lostHostBytes(std::move(lostHostBytes)), m_lostAnswers(std::move(lostAnswers))
    {
        m_reader.insertCard(VirtualReader::sampleServiceCard());
        if (m_pty.open())
            m_thread = std::thread([this] { serve(); });
    }
    ~LossyLine()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    [[nodiscard]] QString path() const { return m_pty.slavePath(); }
    // The commands the reader ran; read after the host's call has returned.
    [[nodiscard]] std::vector<VirtualReader::Call> log() const
    {
        // The thread goes on polling the server after the host's call, so the log is copied under
        // the lock and the caller works on its own copy.
        const std::lock_guard lock(m_mutex);
        return m_reader.log;
    }

private:
    // A steady clock, as the server compares these times with its deadlines and a change of the
    // system time must not move them.
    static std::int64_t nowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // One turn waits up to 5 ms, lets the server's timeout fall due, drops the chosen host bytes,
    // feeds the rest and drops the chosen answers. The turn goes on when nothing came in, because
    // a cut frame is answered by the passing of time alone.
    void serve()
    {
        int hostBytes = 0;
        int answers = 0;
        while (!m_stop && m_pty.isOpen()) {
            pollfd p{m_pty.masterFd(), POLLIN, 0};
            const int ready = ::poll(&p, 1, 5);
            const std::lock_guard lock(m_mutex);
            // Comes before the feed, so a timeout answer that is due goes out first. It does not
            // advance `answers`; only output of feed does.
            ProtocolServer::Output out = m_server.poll(nowMs());
            if (ready > 0 && (p.revents & POLLIN)) {
                char buf[512];
                const ssize_t n = ::read(m_pty.masterFd(), buf, sizeof buf);
                QByteArray kept;
                for (ssize_t i = 0; i < n; ++i) {
                    // Lost bytes are counted too, so the positions refer to what the host sent and
                    // not to what arrived.
                    if (m_lostHostBytes.count(hostBytes++) == 0)
                        kept.append(buf[i]);
                }
                ProtocolServer::Output fed = m_server.feed(kept, nowMs());
                // Each answer to what the host sent counts, a repeat's and a NAK's as well.
                if (!fed.bytes.isEmpty() && m_lostAnswers.count(answers++) != 0)
                    fed.bytes.clear();
                out.bytes.append(fed.bytes);
            }
            if (!out.bytes.isEmpty()) {
                [[maybe_unused]] const ssize_t sent =
                    ::write(m_pty.masterFd(), out.bytes.constData(), std::size_t(out.bytes.size()));
            }
        }
    }

    std::set<int> m_lostHostBytes;
    std::set<int> m_lostAnswers;
    mutable std::mutex m_mutex;
    VirtualReader m_reader;
    // Refers to m_reader, which is therefore declared first. With 40 ms the answer to a cut frame
    // comes well before the 300 that lostBytes gives to setTiming.
    ProtocolServer m_server{m_reader, 40};
    PseudoTerminal m_pty;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

QByteArray nakByte()
{
    return QByteArray(1, char(protocol::kNak));
}

// A seqOffset of -1 makes an answer to the command before. The mask wraps it round: for sequence
// number 0, -1 becomes 63.
QByteArray answer(const protocol::Frame& to, const QByteArray& data, std::uint8_t code = 0,
                  int seqOffset = 0)
{
    return protocol::encode({protocol::Sender::Reader,
                             std::uint8_t((to.seq + seqOffset) & protocol::kSeqMask), code, data});
}

// The first data byte spoilt (the status answer's only one).
QByteArray spoilt(QByteArray frame)
{
    // Byte 2 follows the first byte and the code. 0x43 becomes 0xBC while the CRC stays as it was,
    // so the frame keeps its length and fails only at the check.
    frame[2] = char(~frame.at(2));
    return frame;
}

SerialLink linkTo(const QString& device)
{
    PortMap ports;
    ports.bind(kCom, device);
    return SerialLink(ports);
}

// Each kind is one behaviour of the scripted reader: scriptFor plays it, and lineFaults_data holds
// the code and the number of command frames the link must come to. A new kind needs an entry in
// both.
enum class Kind
{
    NakAlways,
    FirstByteOnly,
    PartialAnswer,
    CorruptAlways,
    CorruptOnce,
    NoiseFirst,
    StaleFirst,
    WrongLength,
    SlowAnswer,
    LostFirstCommand,
    ByteByByte,
    ReaderCode,
    ReaderTimeoutOnce,
    ReaderTimeoutAlways,
    ReaderTimeoutThenSilent,
};

// The closure holds `kind` and `status` by value, because it runs later on the reader's thread,
// after this function has returned. A good status answer is five bytes: first byte, code 0, 0x43
// and two of CRC.
Script scriptFor(Kind kind)
{
    const QByteArray status = rawBytes({0x43});
    return [kind, status](const protocol::Frame& f, bool nak, int index) -> std::vector<Step> {
        switch (kind) {
        case Kind::NakAlways:
            return {{0, nakByte()}};
        case Kind::FirstByteOnly:
            // One byte is enough to show that the reader took the command: the link is to report
            // 21 and not repeat it, unlike after silence.
            return {{0, answer(f, status).left(1)}};
        case Kind::PartialAnswer:
            return {{0, answer(f, status).left(4)}};
        case Kind::CorruptAlways:
            return {{0, spoilt(answer(f, status))}};
        case Kind::CorruptOnce:
            // The clean answer comes only for a NAK, so repeating the command instead would not
            // help the link.
            return {{0, nak ? answer(f, status) : spoilt(answer(f, status))}};
        case Kind::NoiseFirst:
            // 0xFF has the form of a reader's first byte, 0xC0 + 63, and 0x42 then stands in the
            // code's place. The link has to get over a false start, not just skip odd bytes.
            return {{0, rawBytes({0x00, 0xFF, 0x42}) + answer(f, status)}};
        case Kind::StaleFirst:
            // Both frames have a right CRC; only the sequence number tells them apart. The old one
            // carries 0x01, so taking it would show in the reply.
            return {{0, answer(f, rawBytes({0x01}), 0, -1) + answer(f, status)}};
        case Kind::WrongLength:
            // The frame is right in itself, but the link expects one data byte and so takes 0x00
            // and the first CRC byte for the CRC.
            return {{0, answer(f, rawBytes({0x43, 0x00}))}};
        case Kind::SlowAnswer:
            // The pause has to stay below the 300 that lineFaults gives to setTiming, or the link
            // would stop waiting first.
            return {{250, answer(f, status)}};
        case Kind::LostFirstCommand:
            if (index == 0)
                return {};
            return {{0, answer(f, status)}};
        case Kind::ByteByByte: {
            std::vector<Step> steps;
            for (char c : answer(f, status))
                steps.push_back({10, QByteArray(1, c)});
            return steps;
        }
        case Kind::ReaderCode:
            return {{0, answer(f, {}, 52)}};
        case Kind::ReaderTimeoutOnce:
            // The link must not pass code 2 on at once: its repeat of the command is index 1 and
            // gets the status.
            return {{0, index == 0 ? answer(f, {}, 2) : answer(f, status)}};
        case Kind::ReaderTimeoutAlways:
            return {{0, answer(f, {}, 2)}};
        case Kind::ReaderTimeoutThenSilent:
            // The tries end differently, code 2 first and then silence twice, and the call returns
            // 20, the result of the last one.
            if (index == 0)
                return {{0, answer(f, {}, 2)}};
            return {};
        }
        return {};
    };
}

} // namespace

// Kind is declared in the unnamed namespace and the macro has to stand outside it, hence its place
// after the closing brace.
Q_DECLARE_METATYPE(Kind)

class TestSerialLink : public QObject
{
    Q_OBJECT

private slots:
    // The refused rows hold fillers for com and device, which the test does not compare. "9=x"
    // passes: parsing does not ask whether the text after the equals sign names a device.
    void portBinding_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("com");
        QTest::addColumn<QString>("device");
        QTest::newRow("pty") << "5=/dev/pts/7" << true << 5 << "/dev/pts/7";
        QTest::newRow("com 1") << "1=/dev/ttyUSB0" << true << 1 << "/dev/ttyUSB0";
        QTest::newRow("com 9") << "9=x" << true << 9 << "x";
        QTest::newRow("com 0") << "0=/dev/pts/1" << false << 0 << "";
        QTest::newRow("com 10") << "10=/dev/pts/1" << false << 0 << "";
        QTest::newRow("no device") << "3=" << false << 0 << "";
        QTest::newRow("no equals") << "3/dev/pts/1" << false << 0 << "";
        QTest::newRow("letter") << "a=/dev/pts/1" << false << 0 << "";
        QTest::newRow("empty") << "" << false << 0 << "";
    }

    void portBinding()
    {
        QFETCH(QString, arg);
        QFETCH(bool, ok);
        QFETCH(int, com);
        QFETCH(QString, device);
        std::uint8_t gotCom = 0;
        QString gotDevice;
        QCOMPARE(parsePortBinding(arg, gotCom, gotDevice), ok);
        if (ok) {
            QCOMPARE(int(gotCom), com);
            QCOMPARE(gotDevice, device);
        }
    }

    // A --port value as both programs read it: "N=DEVICE" always, "N" alone where allowed.
    void portOption_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("numberAlone");
        QTest::addColumn<int>("com");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("error");
        // `both` and `bound` are the two endings of the error message. numberAlone decides which
        // one is given, and the part before it quotes the value as typed.
        const QString both =
            QStringLiteral("(oczekiwano N, N=URZĄDZENIE lub N=pcsc[:NAZWA], N od 1 do 9)");
        const QString bound =
            QStringLiteral("(oczekiwano N=URZĄDZENIE lub N=pcsc[:NAZWA], N od 1 do 9)");
        QTest::newRow("binding") << "3=/dev/ttyUSB0" << false << 3 << "/dev/ttyUSB0"
                                 << "";
        QTest::newRow("binding, number allowed") << "9=x" << true << 9 << "x"
                                                 << "";
        QTest::newRow("number") << "7" << true << 7 << ""
                                << "";
        QTest::newRow("number where a device is needed") << "7" << false << 0 << ""
                                                         << "błędna wartość --port: „7” " + bound;
        QTest::newRow("number 0") << "0" << true << 0 << ""
                                  << "błędna wartość --port: „0” " + both;
        QTest::newRow("number 10") << "10" << true << 0 << ""
                                   << "błędna wartość --port: „10” " + both;
        QTest::newRow("com 10 bound") << "10=/dev/x" << true << 0 << ""
                                      << "błędna wartość --port: „10=/dev/x” " + both;
        QTest::newRow("no device") << "1=" << false << 0 << ""
                                   << "błędna wartość --port: „1=” " + bound;
    }
    void portOption()
    {
        QFETCH(QString, value);
        QFETCH(bool, numberAlone);
        std::uint8_t com = 0;
        // Filled beforehand, so that the "number" row, which expects an empty device, shows that a
        // bare number clears it.
        QString device = QStringLiteral("before");
        const QString error = readPortOption(value, numberAlone, com, device);
        // QTEST compares with the column of that name in the current row. com and device count
        // only when there is no error.
        QTEST(error, "error");
        if (error.isEmpty()) {
            QTEST(int(com), "com");
            QTEST(device, "device");
        }
    }

    void portMap()
    {
        PortMap map;
        // The default names count from 0 and the COM numbers from 1, so port 9 is ttyS8.
        QCOMPARE(map.device(1), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(map.device(9), QStringLiteral("/dev/ttyS8"));
        map.bind(1, QStringLiteral("/dev/pts/3"));
        QCOMPARE(map.device(1), QStringLiteral("/dev/pts/3"));
        QVERIFY(map.isBound(1));
        QVERIFY(!map.isBound(2));
        // The link names the device of a port as the map does.
        const SerialLink link(map);
        QCOMPARE(link.portDevice(1), QStringLiteral("/dev/pts/3"));
        QCOMPARE(link.portDevice(2), QStringLiteral("/dev/ttyS1"));
    }

    void presence()
    {
        // No command is sent here; the reader only lends its terminal. The plain file beside it
        // shows that a path that exists is not yet a port.
        ScriptedReader reader(scriptFor(Kind::ReaderCode));
        QTemporaryDir dir;
        const QString plainFile = dir.filePath(QStringLiteral("not-a-tty"));
        QFile f(plainFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        PortMap ports;
        ports.bind(1, reader.path());
        ports.bind(2, plainFile);
        ports.bind(3, dir.filePath(QStringLiteral("missing")));
        SerialLink link(ports);
        QVERIFY(link.SerialPortPresent(1));
        QVERIFY(!link.SerialPortPresent(2));
        QVERIFY(!link.SerialPortPresent(3));
        QVERIFY(!link.SerialPortPresent(0));
        QCOMPARE(link.iInitializePort(2, 19200, 2, 2), KodBledu(20));
        // Our own open port stays present although it is held exclusively.
        QCOMPARE(link.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        QVERIFY(link.SerialPortPresent(1));
    }

    // framesSent counts commands and not NAKs, so a corrupt answer, asked for again by NAK, leaves
    // it at 1. The link's codes are 24 for a NAK on every try, 21 for an answer that stops, 23 for
    // one that stays wrong and 20 for silence; 52 and 2 come from the reader.
    void lineFaults_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("framesSent");
        QTest::newRow("reader NAKs every try") << Kind::NakAlways << 24 << 3;
        QTest::newRow("answer's first byte, then no more") << Kind::FirstByteOnly << 21 << 1;
        QTest::newRow("answer stops halfway") << Kind::PartialAnswer << 21 << 1;
        QTest::newRow("answer always corrupt") << Kind::CorruptAlways << 23 << 1;
        QTest::newRow("answer corrupt once, NAK recovers") << Kind::CorruptOnce << 0 << 1;
        QTest::newRow("noise before the answer") << Kind::NoiseFirst << 0 << 1;
        QTest::newRow("stale answer skipped") << Kind::StaleFirst << 0 << 1;
        QTest::newRow("answer of the wrong length") << Kind::WrongLength << 23 << 1;
        QTest::newRow("slow card, answer within the response timeout")
            << Kind::SlowAnswer << 0 << 1;
        QTest::newRow("first command lost") << Kind::LostFirstCommand << 0 << 2;
        QTest::newRow("bytes trickle in") << Kind::ByteByByte << 0 << 1;
        QTest::newRow("reader's own code") << Kind::ReaderCode << 52 << 1;
        QTest::newRow("reader's receive timeout once, the repeat recovers")
            << Kind::ReaderTimeoutOnce << 0 << 2;
        QTest::newRow("reader's receive timeout on every try")
            << Kind::ReaderTimeoutAlways << 2 << 3;
        QTest::newRow("receive timeout, then silence: the last try decides")
            << Kind::ReaderTimeoutThenSilent << 20 << 3;
    }

    void lineFaults()
    {
        QFETCH(Kind, kind);
        QFETCH(int, code);
        QFETCH(int, framesSent);
        ScriptedReader reader(scriptFor(kind));
        SerialLink link = linkTo(reader.path());
        // The 300 leaves room for the answer after 250 ms, and the 3 shows up as the three frames
        // of the rows where every try fails.
        link.setTiming({300, 60, 3});
        QCOMPARE(link.iInitializePort(kCom, 19200, 2, 2), KodBledu(0));

        Buffer reply;
        Buffer reply2;
        // A failed call must leave both buffers alone, and a good status call writes a single
        // byte: behind 0x43 the next one is still 0xCC.
        reply.fill(0xCC);
        reply2.fill(0xCC);
        const Buffer before = reply;
        QElapsedTimer timer;
        timer.start();
        const KodBledu got = runSequence(link, commands::kStatus, reply, reply2, Buffer{});
        QCOMPARE(int(got), code);
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(reader.frames(), framesSent);
        QVERIFY(reply2 == before);
        if (code == 0)
            QCOMPARE(frontOf(reply, 2), rawBytes({0x43, 0xCC}));
        else
            QVERIFY(reply == before);
    }

    // One byte lost in a command frame: the reader answers its receive timeout and the link
    // repeats the command with the same sequence number, so a write runs once.
    void lostBytes_data()
    {
        QTest::addColumn<QList<int>>("lostHostBytes");
        QTest::addColumn<QList<int>>("lostAnswers");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("runs");
        // 3 + 1 + 5 = 9 bytes, so `frame + 3` is 12 and `2 * frame + 3` is 21: the fourth byte of
        // the second and the third frame sent.
        const int frame = protocol::kFramingBytes + 1 + commands::kWriteGift.sendLen;
        QTest::newRow("byte lost, the repeat goes through")
            << QList<int>{3} << QList<int>{} << 0 << 1;
        // The first command runs, but its answer, number 0, is lost. The repeat loses byte 12 and
        // gets the timeout answer, which is not counted. The third try arrives whole and gets the
        // kept answer, so the call returns 0 after a single run.
        QTest::newRow("answer lost, then a byte of the repeat: the write runs once")
            << QList<int>{frame + 3} << QList<int>{0} << 0 << 1;
        // No try arrives whole, so nothing runs, and the reader's timeout code 2 is what remains
        // after the last one.
        QTest::newRow("a byte lost on every try")
            << QList<int>{3, frame + 3, 2 * frame + 3} << QList<int>{} << 2 << 0;
    }

    void lostBytes()
    {
        QFETCH(QList<int>, lostHostBytes);
        QFETCH(QList<int>, lostAnswers);
        QFETCH(int, code);
        QFETCH(int, runs);
        LossyLine line({lostHostBytes.begin(), lostHostBytes.end()},
                       {lostAnswers.begin(), lostAnswers.end()});
        SerialLink link = linkTo(line.path());
        link.setTiming({300, 60, 3});
        QCOMPARE(link.iInitializePort(kCom, 19200, 2, 2), KodBledu(0));
        Buffer reply{};
        Buffer reply2{};
        const QByteArray gift = rawBytes({0x2C, 0x01, 0x10, 0x27, 0x00});
        QCOMPARE(int(runSequence(link, commands::kWriteGift, reply, reply2, sendBuffer(gift))),
                 code);
        const auto log = line.log();
        // The runs are counted in the reader's log, since the code the host gets cannot tell one
        // run from two.
        QCOMPARE(int(std::count_if(log.begin(), log.end(),
                                   [](const VirtualReader::Call& c) {
                                       return c.command == commands::kWriteGift.number;
                                   })),
                 runs);
        // Reads the gift back over the same line: the first two bytes of `gift` go out as the
        // request, and the other three must come back in reply2.
        if (runs > 0) {
            QCOMPARE(log.front().sent, gift);
            QCOMPARE(
                runSequence(link, commands::kReadGift, reply, reply2, sendBuffer(gift.left(2))),
                KodBledu(0));
            QCOMPARE(frontOf(reply2, 3), gift.mid(2));
        }
    }

    void portVanishes()
    {
        ScriptedReader reader(scriptFor(Kind::ReaderCode));
        SerialLink link = linkTo(reader.path());
        link.setTiming({300, 60, 3});
        QCOMPARE(link.iInitializePort(kCom, 19200, 2, 2), KodBledu(0));
        // Set after the port is open, so it is the first command that makes it vanish. The second
        // call then starts on a line already gone and must give the same code without hanging.
        reader.vanish = true;
        Buffer reply{};
        Buffer reply2{};
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(runSequence(link, commands::kStatus, reply, reply2, Buffer{}), KodBledu(20));
        QCOMPARE(runSequence(link, commands::kStatus, reply, reply2, Buffer{}), KodBledu(20));
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(!link.SerialPortPresent(kCom));
        QCOMPARE(link.iInitializePort(kCom, 19200, 2, 2), KodBledu(20));
    }

    void simulatorCommands()
    {
        QProcess sim;
        sim.start(QStringLiteral(MERVO_SIM_PATH), {});
        QVERIFY(sim.waitForStarted(5000));
        // Waits up to five seconds for one line. canReadLine is asked first, as a line may already
        // be in the buffer and no new data would follow to end the wait. After the time is up it
        // returns what there is, which may be empty.
        const auto line = [&sim]() {
            QElapsedTimer t;
            t.start();
            while (!sim.canReadLine() && t.elapsed() < 5000)
                sim.waitForReadyRead(100);
            return sim.readLine().trimmed();
        };
        QVERIFY(line().startsWith("PORT /dev/"));
        // The rows run in this order in one process, with one reply line for each, so "quit" has
        // to stay last. Replies are compared by their beginning, since "port" adds a device name.
        // 300 is refused because a code is a single byte.
        const struct
        {
            const char* command;
            const char* reply;
        } rows[] = {
            {"insert service", "OK"},
            {"insert wrongnet", "OK"},
            {"insert none", "OK"},
            {"insert blank", "OK"},
            {"insert dragon", "ERR"},
            {"remove", "OK"},
            {"service-mode on", "OK"},
            {"service-mode maybe", "ERR"},
            {"fault 10 3 code 50", "OK"},
            {"fault any 0 silent", "OK"},
            {"fault 5 1 garbage", "OK"},
            {"fault 5 1 gone", "OK"},
            {"fault 6 1 corrupt", "OK"},
            {"fault x 1 silent", "ERR"},
            {"fault 5 1 code 300", "ERR"},
            {"fault 5 1 loud", "ERR"},
            {"clear-faults", "OK"},
            {"port", "OK /dev/"},
            {"bogus", "ERR"},
            {"quit", "OK"},
        };
        for (const auto& r : rows) {
            sim.write(QByteArray(r.command) + '\n');
            const QByteArray reply = line();
            QVERIFY2(reply.startsWith(r.reply),
                     (QByteArray(r.command) + " -> " + reply).constData());
        }
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), 0);
    }

    // A card written through the simulator keeps its data in its card file between runs.
    void simulatorKeepsCardFile()
    {
        QTemporaryDir dir;
        const QString cardFile = dir.filePath(QStringLiteral("card.txt"));
        const QByteArray number = rawBytes({0x11, 0x22, 0x33, 0x44, 0x55});
        // Run 0 writes the number and reads it; run 1 only reads it, in a new process, so the
        // number has to come from the card file. The folder is made outside the loop for that
        // reason.
        for (int run = 0; run < 2; ++run) {
            QProcess sim;
            sim.start(QStringLiteral(MERVO_SIM_PATH),
                      {QStringLiteral("--card"), cardFile, QStringLiteral("--insert"),
                       QStringLiteral("customer")});
            QVERIFY(sim.waitForStarted(5000));
            QElapsedTimer t;
            t.start();
            while (!sim.canReadLine() && t.elapsed() < 5000)
                sim.waitForReadyRead(100);
            const QByteArray first = sim.readLine().trimmed();
            QVERIFY2(first.startsWith("PORT "), first.constData());
            // Cuts the five characters of "PORT " off the line, which leaves the name of the
            // simulator's terminal.
            SerialLink link = linkTo(QString::fromLocal8Bit(first.mid(5)));
            link.setTiming({300, 60, 3});
            QCOMPARE(link.iInitializePort(kCom, 19200, 2, 2), KodBledu(0));
            Buffer reply{};
            Buffer reply2{};
            if (run == 0)
                QCOMPARE(runSequence(link, commands::kWriteCardNumber, reply, reply2,
                                     sendBuffer(number)),
                         KodBledu(0));
            QCOMPARE(runSequence(link, commands::kReadCardNumber, reply, reply2, Buffer{}),
                     KodBledu(0));
            QCOMPARE(frontOf(reply, 5), number);
            // The host lets go of the port first, while the simulator still holds the other end of
            // the terminal.
            link.UnInitializePort();
            quitSimulator(sim);
        }
    }
};

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
