// One set of expectations for every ReaderLink: the in-process simulated link, the serial
// link talking to the mervo-sim program over a pseudo-terminal, the PC/SC link with a
// memory card mervo-sim plays behind pcscd's virtual reader driver (only inside a PC/SC rig,
// tests/support/pcsc-rig.sh), and the links that wrap a link (routing, trace, progress line)
// over the simulated one. $MERVO_CONTRACT_LINKS names the links to run, by default all but the
// PC/SC link. Where an expectation cannot apply to a memory card the PC/SC rows say why; what
// a link can do beyond the command table (its capabilities) it says of itself, and the rows
// hold it to that.
#include "card/bytes.h"
#include "card/commands.h"
#include "link/wrappers/progresslink.h"
#include "link/wrappers/routinglink.h"
#include "link/wrappers/tracinglink.h"
#include "pcsc/systempcsc.h"
#include "pcsccardsim.h"
#include "serial/portmap.h"
#include "serial/seriallink.h"
#include "simulator/simulatedlink.h"
#include "simulator/simulatorcontrol.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

// The COM number the reader hangs on in every rig, and one that does not exist.
constexpr std::uint8_t kCom = 5;
constexpr std::uint8_t kMissingCom = 3;

// A reader with a link to it, steered with the simulator's command language: in process, or
// through mervo-sim's standard input.
class Rig
{
public:
    virtual ~Rig() = default;
    [[nodiscard]] virtual ReaderLink& link() = 0;
    [[nodiscard]] virtual bool control(const QString& line) = 0;
    [[nodiscard]] virtual bool ready() const = 0;
};

class SimulatedRig : public Rig
{
public:
    SimulatedRig() { m_control.insert(SimulatorControl::Card::Customer); }
    ReaderLink& link() override { return m_link; }
    bool ready() const override { return true; }
    bool control(const QString& line) override
    {
        return m_control.execute(line).startsWith(QLatin1String("OK"));
    }

protected:
    [[nodiscard]] SimulatedLink& simulated() { return m_link; }

private:
    VirtualReader m_reader;
    SimulatorControl m_control{m_reader};
    SimulatedLink m_link{m_reader, {kCom}, kCom};
};

// The simulated link under a link that wraps it: the routing link (the reader's port bound to
// the simulated link as a PC/SC reader's port is, every other port to a link of no reader), the
// trace, or the progress line.
class WrappedRig : public SimulatedRig
{
public:
    explicit WrappedRig(const QString& kind)
    {
        if (kind == QLatin1String("routing")) {
            auto routing = std::make_unique<RoutingLink>(m_elsewhere);
            routing->route(kCom, simulated());
            m_wrapper = std::move(routing);
        } else if (kind == QLatin1String("tracing")) {
            m_trace.open(QIODevice::WriteOnly);
            m_wrapper = std::make_unique<TracingLink>(simulated(), m_trace, nullptr);
        } else {
            m_wrapper = std::make_unique<ProgressLink>(simulated(), [](const QString&) {});
        }
    }
    ReaderLink& link() override { return *m_wrapper; }

private:
    VirtualReader m_noReader;
    SimulatedLink m_elsewhere{m_noReader, {}, 0};
    QBuffer m_trace;
    std::unique_ptr<ReaderLink> m_wrapper;
};

class SerialRig : public Rig
{
public:
    SerialRig()
    {
        m_sim.setProgram(QStringLiteral(MERVO_SIM_PATH));
        m_sim.setArguments({QStringLiteral("--insert"), QStringLiteral("customer")});
        m_sim.start();
        if (!m_sim.waitForStarted(5000))
            return;
        const QByteArray first = readLine();
        if (!first.startsWith("PORT "))
            return;
        PortMap ports;
        ports.bind(kCom, QString::fromLocal8Bit(first.mid(5)));
        ports.bind(kMissingCom, QStringLiteral("/nonexistent/tty-for-tests"));
        m_link = std::make_unique<SerialLink>(ports);
        // Short timeouts keep the fault cases quick; the simulator answers at once.
        m_link->setTiming({300, 60, 3});
    }

    ~SerialRig() override
    {
        m_link.reset();
        quitSimulator(m_sim);
    }

    ReaderLink& link() override { return *m_link; }
    bool ready() const override { return m_link != nullptr; }

    bool control(const QString& line) override
    {
        m_sim.write(line.toLocal8Bit() + '\n');
        return readLine().startsWith("OK");
    }

private:
    QByteArray readLine()
    {
        QElapsedTimer t;
        t.start();
        while (!m_sim.canReadLine() && t.elapsed() < 5000)
            m_sim.waitForReadyRead(100);
        return m_sim.readLine().trimmed();
    }

    QProcess m_sim;
    std::unique_ptr<SerialLink> m_link;
};

// mervo-sim --pcsc playing a memory card to the rig's pcscd, one for every row: a row's fresh
// reader is the emulator reset ("reset customer"), and the card the row puts in is a reset with
// that card. A reset keeps a card in the reader connected, where a removal and an insertion
// would each wait for pcscd to notice (some 0.8 s); the port just opened has read no card yet,
// so to it the row's card is a new one all the same. The station's service mode is the link's
// setting, not the reader's.
class PcscRig : public Rig
{
public:
    explicit PcscRig(PcscCardSim& sim)
        : m_sim(sim),
          m_link({{kCom, PcscCardSim::readerName()}, {kMissingCom, QStringLiteral("No reader")}})
    {
        m_ready = m_sim.ready() && m_sim.control(QStringLiteral("reset customer"));
    }
    ReaderLink& link() override { return m_link; }
    bool ready() const override { return m_ready; }
    bool control(const QString& line) override
    {
        if (line.startsWith(QLatin1String("service-mode "))) {
            m_link.setServiceMode(line.endsWith(QLatin1String(" on")));
            return true;
        }
        if (line.startsWith(QLatin1String("insert ")) && !m_cardPut) {
            m_cardPut = true;
            return m_sim.control(QStringLiteral("reset ") + line.mid(7));
        }
        return m_sim.control(line);
    }

private:
    PcscCardSim& m_sim;
    SystemPcscLink m_link;
    bool m_ready = false;
    bool m_cardPut = false; // the row's first card is in
};

bool wrapper(const QString& kind)
{
    return kind == QLatin1String("routing") || kind == QLatin1String("tracing") ||
           kind == QLatin1String("progress");
}

// What each link says its reader on the rig's port can do: a wrapper what the link under it
// says.
Capabilities capabilitiesOf(const QString& kind)
{
    using enum Capability;
    if (kind == QLatin1String("serial"))
        return {};
    if (kind == QLatin1String("pcsc"))
        return {ReaderName, StationNetwork, CardHeader, CardFormat, CardEvents, BoundPort};
    return {StationNetwork, CardHeader, CardFormat, CardInfo};
}

// What a port that is not there, or no longer open, answers: a serial line's 20, or the PC/SC
// link's own code (the reader is not there).
KodBledu noPortCode(const QString& kind)
{
    return kind == QLatin1String("pcsc") ? kCodeReaderGone : kCodeNoCommunication;
}

template <std::size_t N> QByteArray bytesOf(const std::array<std::uint8_t, N>& a)
{
    return QByteArray(reinterpret_cast<const char*>(a.data()), int(N));
}

// One call of a command: the lengths as the program passes them.
struct Call
{
    int command;
    int replyLen;
    int sendLen;
    int reply2Len;
    QByteArray sent;
};

// A call with the lengths of the command's line in the table.
Call call(const commands::Command& c, const QByteArray& sent = {})
{
    return {c.number, c.replyLen, c.sendLen, c.reply2Len, sent};
}

// Buffers filled with a pattern, so that anything a failed call writes shows.
constexpr std::uint8_t kPattern = 0xCC;

struct Result
{
    KodBledu code;
    QByteArray answer; // the bytes the caller takes (reply length - 1)
    bool buffersUntouched;
};

Result run(ReaderLink& link, const Call& c)
{
    Buffer reply;
    Buffer reply2;
    reply.fill(kPattern);
    reply2.fill(kPattern);
    const Buffer send = sendBuffer(c.sent);
    Result r;
    r.code = link.RSSequenceMervo(std::uint8_t(c.command), std::uint8_t(c.replyLen),
                                  std::uint8_t(c.sendLen), std::uint8_t(c.reply2Len), reply, reply2,
                                  send);
    const bool plain = c.replyLen > 0;
    const int len = (plain ? c.replyLen : c.reply2Len) - 1;
    r.answer = frontOf(plain ? reply : reply2, std::max(0, len));
    Buffer clean;
    clean.fill(kPattern);
    r.buffersUntouched = reply == clean && reply2 == clean;
    return r;
}

const QStringList kImplementations =
    qEnvironmentVariable("MERVO_CONTRACT_LINKS",
                         QStringLiteral("simulated serial routing tracing progress"))
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);

// The faults of the serial reader act on its wire (a code in its answer frame, silence, a
// garbled frame, the port vanishing); the memory card's reader has faults of its own, among its
// APDUs, which tests/pcsc/tst_pcsclink.cpp covers.
bool wireFaultOnPcsc(const QString& impl, const QString& fault)
{
    return impl == QLatin1String("pcsc") && !fault.isEmpty();
}
constexpr const char* kWireFault =
    "a fault of the serial reader's wire; the PC/SC reader's own faults: tst_pcsclink";

} // namespace

Q_DECLARE_METATYPE(Call)

class TestReaderLinkContract : public QObject
{
    Q_OBJECT

    std::unique_ptr<PcscCardSim> m_pcscSim; // the PC/SC rows' emulator, started for the first
    std::unique_ptr<Rig> m_rig;

    std::unique_ptr<Rig> makeRig(const QString& kind)
    {
        if (kind == QLatin1String("serial"))
            return std::make_unique<SerialRig>();
        if (kind == QLatin1String("pcsc")) {
            if (!m_pcscSim)
                m_pcscSim = std::make_unique<PcscCardSim>(QStringLiteral(MERVO_SIM_PATH));
            return std::make_unique<PcscRig>(*m_pcscSim);
        }
        if (wrapper(kind))
            return std::make_unique<WrappedRig>(kind);
        return std::make_unique<SimulatedRig>();
    }

    // Every row of every test runs on a fresh reader behind a freshly opened port.
    bool openRig()
    {
        QFETCH(QString, impl);
        m_rig = makeRig(impl);
        if (!m_rig->ready())
            return false;
        return m_rig->link().iInitializePort(kCom, 19200, 2, 2) == 0;
    }

    ReaderLink& link() { return m_rig->link(); }

    static void addImplColumn() { QTest::addColumn<QString>("impl"); }

private slots:
    void cleanup() { m_rig.reset(); }

    void ports_data()
    {
        addImplColumn();
        for (const QString& impl : kImplementations)
            QTest::newRow(qPrintable(impl)) << impl;
    }

    void ports()
    {
        QFETCH(QString, impl);
        QVERIFY(openRig());
        QVERIFY(link().SerialPortPresent(kCom));
        QVERIFY(!link().SerialPortPresent(kMissingCom));
        QCOMPARE(link().iInitializePort(kMissingCom, 19200, 2, 2), noPortCode(impl));
        // The failed open closed the earlier port.
        QCOMPARE(run(link(), call(commands::kStatus)).code, noPortCode(impl));
        QCOMPARE(link().iInitializePort(kCom, 19200, 2, 2), KodBledu(0));
        link().WylaczCTS();
        QCOMPARE(run(link(), call(commands::kStatus)).code, KodBledu(0));
        link().UnInitializePort();
        link().UnInitializePort(); // harmless twice
        const Result r = run(link(), call(commands::kStatus));
        QCOMPARE(r.code, noPortCode(impl));
        QVERIFY(r.buffersUntouched);
    }

    void statusByte_data()
    {
        addImplColumn();
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("serviceMode");
        QTest::addColumn<int>("status");
        const struct
        {
            const char* card;
            bool serviceMode;
            int status;
        } rows[] = {{"customer", false, 0x43}, {"service", false, 0x45}, {"master", false, 0x49},
                    {"wrongnet", false, 0x03}, {"none", false, 0x00},    {"customer", true, 0xC3}};
        for (const QString& impl : kImplementations)
            for (const auto& r : rows)
                QTest::addRow("%s %s%s", qPrintable(impl), r.card,
                              r.serviceMode ? " service-mode" : "")
                    << impl << QString::fromLatin1(r.card) << r.serviceMode << r.status;
    }

    void statusByte()
    {
        QFETCH(QString, card);
        QFETCH(bool, serviceMode);
        QFETCH(int, status);
        QVERIFY(openRig());
        QVERIFY(m_rig->control(QStringLiteral("insert ") + card));
        if (serviceMode)
            QVERIFY(m_rig->control(QStringLiteral("service-mode on")));
        const Result r = run(link(), call(commands::kStatus));
        QCOMPARE(r.code, KodBledu(0));
        QCOMPARE(r.answer, QByteArray(1, char(status)));
    }

    void reads_data()
    {
        addImplColumn();
        QTest::addColumn<QString>("card");
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("expected");
        const VirtualCard c = VirtualReader::sampleCustomerCard();
        const ServiceMemory s = VirtualReader::sampleServiceCard().service;
        for (const QString& impl : kImplementations) {
            const auto row = [&](const char* name, const char* card, const Call& call,
                                 const QByteArray& expected) {
                QTest::addRow("%s %s", qPrintable(impl), name)
                    << impl << QString::fromLatin1(card) << call << expected;
            };
            row("2 number", "customer", call(commands::kReadCardNumber),
                bytesOf(c.customer.number));
            row("3 date", "customer", call(commands::kReadExpiryDate), bytesOf(c.customer.expiry));
            row("4 name", "customer", call(commands::kReadCustomerName), bytesOf(c.customer.name));
            row("20 nip", "customer", call(commands::kReadNip), bytesOf(c.customer.nip));
            row("5 record 1", "customer", call(commands::kReadPointsRecord, rawBytes({1})),
                bytes::toLeBytes(c.customer.points[0], 4));
            row("5 record 8", "customer", call(commands::kReadPointsRecord, rawBytes({8})),
                bytes::toLeBytes(c.customer.points[7], 4));
            row("10 gift 1", "service", call(commands::kReadGift, rawBytes({1, 0})),
                bytes::toLeBytes(s.gifts[0], 3));
            row("10 gift 150", "service", call(commands::kReadGift, rawBytes({150, 0})),
                bytes::toLeBytes(s.gifts[149], 3));
            row("10 gift 300", "service", call(commands::kReadGift, rawBytes({0x2C, 1})),
                bytes::toLeBytes(s.gifts[299], 3));
            row("11 row 1", "service", call(commands::kReadDiscountRow, rawBytes({1})),
                bytes::toLeBytes(s.rowEnd[0], 4) + char(s.percent[0]));
            row("11 row 10", "service", call(commands::kReadDiscountRow, rawBytes({10})),
                bytes::toLeBytes(s.rowEnd[9], 4) + char(s.percent[9]));
            row("12 point value", "service", call(commands::kReadPointValue),
                bytes::toLeBytes(s.pointValue, 2));
            row("13 configuration", "service", call(commands::kReadConfiguration),
                bytesOf(s.configuration));
            row("14 transfer", "service", call(commands::kReadTransferSelection),
                bytesOf(s.transfer));
        }
    }

    void reads()
    {
        QFETCH(QString, card);
        QFETCH(Call, call);
        QFETCH(QByteArray, expected);
        QVERIFY(openRig());
        QVERIFY(m_rig->control(QStringLiteral("insert ") + card));
        const Result r = run(link(), call);
        QCOMPARE(r.code, KodBledu(0));
        QCOMPARE(r.answer, expected);
    }

    // Every command of the table, with the lengths of its line, on a card of its kind: the
    // link takes the reader's answer as exactly as long as the line says.
    void everyCommand_data()
    {
        addImplColumn();
        QTest::addColumn<int>("command");
        for (const QString& impl : kImplementations) {
            for (const commands::Command& c : commands::kAll)
                QTest::addRow("%s %d", qPrintable(impl), c.number) << impl << int(c.number);
        }
    }

    void everyCommand()
    {
        QFETCH(int, command);
        const commands::Command& c = *commands::find(std::uint8_t(command));
        QVERIFY(openRig());
        QVERIFY(m_rig->control(c.card() == commands::CardKind::Service
                                   ? QStringLiteral("insert service")
                                   : QStringLiteral("insert customer")));
        // The first record, gift or row; zero bytes for the rest of what a write sends.
        QByteArray sent(c.sendLen, '\0');
        if (c.layout().numberBytes > 0)
            sent[0] = 1;
        const Result r = run(link(), call(c, sent));
        QCOMPARE(r.code, KodBledu(0));
        QCOMPARE(r.buffersUntouched, c.answerBytes() == 0);
    }

    // What a write command sends comes back, byte for byte, from its read command.
    void writeThenRead_data()
    {
        addImplColumn();
        QTest::addColumn<QString>("card");
        QTest::addColumn<Call>("write");
        QTest::addColumn<Call>("read");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray name = QByteArray("ZO\xAF\xA3\xE0W ") + QByteArray(25, ' ');
        for (const QString& impl : kImplementations) {
            const auto row = [&](const char* rowName, const char* card, const Call& write,
                                 const Call& read, const QByteArray& expected) {
                QTest::addRow("%s %s", qPrintable(impl), rowName)
                    << impl << QString::fromLatin1(card) << write << read << expected;
            };
            row("6 number", "customer",
                call(commands::kWriteCardNumber, rawBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF})),
                call(commands::kReadCardNumber), rawBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
            row("7 date", "customer", call(commands::kWriteExpiryDate, "271231"),
                call(commands::kReadExpiryDate), "271231");
            row("8 name", "customer", call(commands::kWriteCustomerName, name),
                call(commands::kReadCustomerName), name);
            row("21 nip", "customer", call(commands::kWriteNip, "987-654-32-10"),
                call(commands::kReadNip), "987-654-32-10");
            row("9 record 3", "customer",
                call(commands::kWritePointsRecord, rawBytes({3, 0xFF, 0xFF, 0xFF, 0xFF})),
                call(commands::kReadPointsRecord, rawBytes({3})),
                rawBytes({0xFF, 0xFF, 0xFF, 0xFF}));
            row("15 gift 300", "service",
                call(commands::kWriteGift, rawBytes({0x2C, 1, 0x15, 0x06, 0xA5})),
                call(commands::kReadGift, rawBytes({0x2C, 1})), rawBytes({0x15, 0x06, 0xA5}));
            row("16 row 10", "service",
                call(commands::kWriteDiscountRow, rawBytes({10, 0xFF, 0xC9, 0x9A, 0x3B, 99})),
                call(commands::kReadDiscountRow, rawBytes({10})),
                rawBytes({0xFF, 0xC9, 0x9A, 0x3B, 99}));
            row("17 point value", "service",
                call(commands::kWritePointValue, rawBytes({0x5A, 0xA5})),
                call(commands::kReadPointValue), rawBytes({0x5A, 0xA5}));
            row("18 configuration", "service",
                call(commands::kWriteConfiguration, rawBytes({0xFE, 0x07})),
                call(commands::kReadConfiguration), rawBytes({0xFE, 0x07}));
            row("19 transfer", "service",
                call(commands::kWriteTransferSelection, rawBytes({1, 0x0F})),
                call(commands::kReadTransferSelection), rawBytes({1, 0x0F}));
        }
    }

    void writeThenRead()
    {
        QFETCH(QString, card);
        QFETCH(Call, write);
        QFETCH(Call, read);
        QFETCH(QByteArray, expected);
        QVERIFY(openRig());
        QVERIFY(m_rig->control(QStringLiteral("insert ") + card));
        QCOMPARE(run(link(), write).code, KodBledu(0));
        const Result r = run(link(), read);
        QCOMPARE(r.code, KodBledu(0));
        QCOMPARE(r.answer, expected);
    }

    // The reader's own codes, and the codes of the link's failures; a failed call leaves
    // both reply buffers as they were.
    void failures_data()
    {
        addImplColumn();
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("code");
        const Call number = call(commands::kReadCardNumber);
        const Call gift = call(commands::kReadGift, rawBytes({1, 0}));
        for (const QString& impl : kImplementations) {
            const auto row = [&](const char* name, const char* card, const char* fault,
                                 const Call& call, int code) {
                QTest::addRow("%s %s", qPrintable(impl), name)
                    << impl << QString::fromLatin1(card) << QString::fromLatin1(fault) << call
                    << code;
            };
            row("50 no card", "none", "", number, 50);
            row("51 service card, customer command", "service", "", number, 51);
            row("51 customer card, service command", "customer", "", gift, 51);
            row("51 master card", "master", "", number, 51);
            row("52 wrong network", "wrongnet", "", number, 52);
            row("1 record 0", "customer", "", call(commands::kReadPointsRecord, rawBytes({0})), 1);
            row("1 record 9", "customer", "", call(commands::kReadPointsRecord, rawBytes({9})), 1);
            row("1 gift 301", "service", "", call(commands::kReadGift, rawBytes({0x2D, 1})), 1);
            row("1 write row 11", "service", "",
                call(commands::kWriteDiscountRow, rawBytes({11, 1, 0, 0, 0, 5})), 1);
            row("1 unknown command", "customer", "", {kUnknownCommand, 2, 0, 0, {}}, 1);
            row("2 reader's receive timeout", "customer", "fault 2 1 code 2", number, 2);
            row("52 injected", "service", "fault any 0 code 52", gift, 52);
            row("20 silent reader", "customer", "fault 2 1 silent", number, 20);
            row("23 garbled answer", "customer", "fault 2 1 garbage", number, 23);
            row("23 garbled status", "customer", "fault 1 1 garbage", call(commands::kStatus), 23);
            row("23 answer shorter than asked", "customer", "", {2, 7, 0, 0, {}}, 23);
            row("23 answer longer than asked", "customer", "", {4, 20, 0, 0, {}}, 23);
            row("23 no room for an answer", "customer", "", {5, 0, 1, 0, rawBytes({1})}, 23);
            row("20 port gone", "customer", "fault 2 1 gone", number, 20);
        }
    }

    void failures()
    {
        QFETCH(QString, impl);
        QFETCH(QString, card);
        QFETCH(QString, fault);
        QFETCH(Call, call);
        QFETCH(int, code);
        if (wireFaultOnPcsc(impl, fault))
            QSKIP(kWireFault);
        QVERIFY(openRig());
        QVERIFY(m_rig->control(QStringLiteral("insert ") + card));
        if (!fault.isEmpty())
            QVERIFY(m_rig->control(fault));
        QElapsedTimer timer;
        timer.start();
        const Result r = run(link(), call);
        QCOMPARE(int(r.code), code);
        QVERIFY(r.buffersUntouched);
        // Bounded by the link's own timeouts and retries, far from a hang.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    }

    // After a fault on one call the next call goes through, except when the port is gone.
    void afterFault_data()
    {
        addImplColumn();
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("nextCode");
        for (const QString& impl : kImplementations) {
            QTest::addRow("%s silent", qPrintable(impl)) << impl << "silent" << 0;
            QTest::addRow("%s garbage", qPrintable(impl)) << impl << "garbage" << 0;
            QTest::addRow("%s code 50", qPrintable(impl)) << impl << "code 50" << 0;
            QTest::addRow("%s gone", qPrintable(impl)) << impl << "gone" << 20;
        }
    }

    void afterFault()
    {
        QFETCH(QString, impl);
        QFETCH(QString, fault);
        QFETCH(int, nextCode);
        if (wireFaultOnPcsc(impl, fault))
            QSKIP(kWireFault);
        QVERIFY(openRig());
        QVERIFY(m_rig->control(QStringLiteral("insert service")));
        QVERIFY(m_rig->control(QStringLiteral("fault 10 2 ") + fault));
        const auto gift = [](int k) { return call(commands::kReadGift, bytes::toLeBytes(k, 2)); };
        QCOMPARE(run(link(), gift(1)).code, KodBledu(0));
        QVERIFY(run(link(), gift(2)).code != 0);
        QVERIFY(!link().portUsable());
        const Result next = run(link(), gift(10));
        QCOMPARE(int(next.code), nextCode);
        QCOMPARE(link().portUsable(), nextCode == 0);
        if (nextCode == 0)
            QCOMPARE(next.answer,
                     bytes::toLeBytes(VirtualReader::sampleServiceCard().service.gifts[9], 3));
        // Gone for good: the status command fails the same way.
        if (nextCode == 20)
            QCOMPARE(run(link(), call(commands::kStatus)).code, KodBledu(20));
    }

    // What a link says its reader can do is what it says of the port, open or not, and the same
    // through every link that wraps it.
    void capabilities_data() { ports_data(); }

    void capabilities()
    {
        QFETCH(QString, impl);
        QVERIFY(openRig());
        QCOMPARE(link().capabilities(kCom), capabilitiesOf(impl));
        link().UnInitializePort();
        QCOMPARE(link().capabilities(kCom), capabilitiesOf(impl));
    }

    // With Capability::ReaderName the open port's reader is named, with none it is not; a port
    // with no reader is never named.
    void readerName_data() { ports_data(); }

    void readerName()
    {
        QFETCH(QString, impl);
        QVERIFY(openRig());
        const QString name = link().readerName(kCom);
        if (link().capabilities(kCom).has(Capability::ReaderName)) {
            QVERIFY(!name.isEmpty());
            if (impl == QLatin1String("pcsc"))
                QCOMPARE(name, PcscCardSim::readerName());
        } else {
            QCOMPARE(name, QString());
        }
        QCOMPARE(link().readerName(kMissingCom), QString());
    }

    // The header of the card in the reader (Capability::CardHeader): its format and network
    // number, none for a card of unknown format; a card of the station's network is one whose
    // header carries stationNetwork (Capability::StationNetwork). Without the capability the
    // link does not reach the card's memory, whatever card it holds.
    void cardHeader_data()
    {
        addImplColumn();
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("format"); // 0: no header
        QTest::addColumn<bool>("stationsNetwork");
        const struct
        {
            const char* card;
            int code;
            cardlayout::Format format;
            bool stationsNetwork;
        } rows[] = {{"customer", 0, cardlayout::Format::Customer, true},
                    {"service", 0, cardlayout::Format::Service, true},
                    {"master", 0, cardlayout::Format::Master, true},
                    {"wrongnet", 0, cardlayout::Format::Customer, false},
                    {"unformatted", 0, {}, false},
                    {"badheader", 0, {}, false},
                    {"undersized", 0, {}, false},
                    {"none", 50, {}, false}};
        for (const QString& impl : kImplementations)
            for (const auto& r : rows)
                QTest::addRow("%s %s", qPrintable(impl), r.card)
                    << impl << QString::fromLatin1(r.card) << r.code << int(r.format)
                    << r.stationsNetwork;
    }

    void cardHeader()
    {
        QFETCH(QString, card);
        QFETCH(int, code);
        QFETCH(int, format);
        QFETCH(bool, stationsNetwork);
        QVERIFY(openRig());
        QVERIFY(m_rig->control(QStringLiteral("insert ") + card));
        // Every operation begins with the status command, which looks at the card.
        QCOMPARE(run(link(), call(commands::kStatus)).code, KodBledu(0));
        std::optional<cardlayout::Header> header = cardlayout::Header{};
        const KodBledu got = link().readCardHeader(header);
        const Capabilities can = link().capabilities(kCom);
        if (!can.has(Capability::CardHeader)) {
            QCOMPARE(got, kCodeNoCardMemory);
            QVERIFY(!header);
            return;
        }
        QCOMPARE(int(got), code);
        QCOMPARE(header.has_value(), format != 0);
        if (!header)
            return;
        QCOMPARE(int(header->format), format);
        QVERIFY(can.has(Capability::StationNetwork));
        QCOMPARE(header->network == link().stationNetwork(kCom), stationsNetwork);
        QVERIFY(link().portUsable());
    }

    // A fresh card of the format asked for (Capability::CardFormat), for the station's network:
    // its header says so and the reader's status byte takes it as a card of that format and of
    // the right network. A card that holds anything is formatted only when it may be written
    // over; a card refused is left as it was. Without the capability nothing is written.
    void formatCard_data()
    {
        addImplColumn();
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("status"); // after formatting, when it succeeds
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("cardBytes");
        using Held = cardlayout::Found::Held;
        const struct
        {
            const char* card;
            cardlayout::Format format;
            bool overwrite;
            int code;
            int status;
            Held held;
            int cardBytes;
        } rows[] = {
            {"unformatted", cardlayout::Format::Customer, false, 0, 0x43, Held::Nothing, 2048},
            {"unformatted", cardlayout::Format::Service, false, 0, 0x45, Held::Nothing, 2048},
            {"customer", cardlayout::Format::Service, true, 0, 0x45, Held::Header, 2048},
            {"customer", cardlayout::Format::Service, false, 51, 0, Held::Header, 2048},
            {"wrongnet", cardlayout::Format::Customer, true, 0, 0x43, Held::Header, 2048},
            {"badheader", cardlayout::Format::Service, false, 51, 0, Held::BrokenHeader, 2048},
            {"badheader", cardlayout::Format::Service, true, 0, 0x45, Held::BrokenHeader, 2048},
            {"undersized", cardlayout::Format::Service, true, 1, 0, Held::Header, 256},
            {"none", cardlayout::Format::Customer, false, 50, 0, Held::Nothing, 0}};
        for (const QString& impl : kImplementations)
            for (const auto& r : rows)
                QTest::addRow("%s %s as %d%s", qPrintable(impl), r.card, int(r.format),
                              r.overwrite ? " over it" : "")
                    << impl << QString::fromLatin1(r.card) << int(r.format) << r.overwrite << r.code
                    << r.status << int(r.held) << r.cardBytes;
        // Cards of every size a customer or a service card may be asked for, answering past
        // their end each way: blank, formatted only where they hold the format; holding a
        // broken header, only when it may be written over (and then only where they hold it).
        const auto sized = [](int bytes, int format) {
            return bytes >= cardlayout::sizeOf(cardlayout::Format(format));
        };
        for (const QString& impl : kImplementations)
            for (const char* chip : {"24C01", "24C02", "24C04", "24C16"})
                for (const char* end : {"6B00", "6A82", "wrap"})
                    for (const int format :
                         {int(cardlayout::Format::Customer), int(cardlayout::Format::Service)}) {
                        const int bytes = VirtualReader::kFamily.bytesOf(chip);
                        const int status =
                            format == int(cardlayout::Format::Customer) ? 0x43 : 0x45;
                        const int fits = sized(bytes, format) ? 0 : 1;
                        QTest::addRow("%s unformatted %s %s as %d", qPrintable(impl), chip, end,
                                      format)
                            << impl << QStringLiteral("unformatted %1 %2").arg(chip, end) << format
                            << false << fits << status << int(Held::Nothing) << bytes;
                        QTest::addRow("%s badheader %s %s as %d", qPrintable(impl), chip, end,
                                      format)
                            << impl << QStringLiteral("badheader %1 %2").arg(chip, end) << format
                            << false << 51 << 0 << int(Held::BrokenHeader) << bytes;
                        QTest::addRow("%s badheader %s %s as %d over it", qPrintable(impl), chip,
                                      end, format)
                            << impl << QStringLiteral("badheader %1 %2").arg(chip, end) << format
                            << true << fits << status << int(Held::BrokenHeader) << bytes;
                    }
    }

    void formatCard()
    {
        QFETCH(QString, card);
        QFETCH(int, format);
        QFETCH(bool, overwrite);
        QFETCH(int, code);
        QFETCH(int, status);
        QFETCH(int, held);
        QFETCH(int, cardBytes);
        QVERIFY(openRig());
        QVERIFY(m_rig->control(QStringLiteral("insert ") + card));
        const Result before = run(link(), call(commands::kStatus));
        QCOMPARE(before.code, KodBledu(0));
        cardlayout::Found found;
        const KodBledu got = link().formatCard(
            cardlayout::Format(format),
            overwrite ? cardlayout::Overwrite::Anything : cardlayout::Overwrite::BlankOnly, found);
        const Capabilities can = link().capabilities(kCom);
        if (!can.has(Capability::CardFormat)) {
            QCOMPARE(got, kCodeNoCardMemory);
            QCOMPARE(run(link(), call(commands::kStatus)).answer, before.answer);
            return;
        }
        QCOMPARE(int(got), code);
        QCOMPARE(int(found.held), held);
        // A card refused for what it holds is refused before it is measured for certain: as far
        // as reading tells, a blank or a broken card that wraps may still seem larger.
        if (got != kCodeWrongCardKind)
            QCOMPARE(found.cardBytes, cardBytes);
        QCOMPARE(link().portUsable(), code == 0);
        if (code != 0) {
            // Nothing written: the card as it was.
            QCOMPARE(run(link(), call(commands::kStatus)).answer, before.answer);
            return;
        }
        std::optional<cardlayout::Header> header;
        QCOMPARE(link().readCardHeader(header), KodBledu(0));
        QVERIFY(header);
        QCOMPARE(int(header->format), format);
        QCOMPARE(header->network, link().stationNetwork(kCom));
        const Result after = run(link(), call(commands::kStatus));
        QCOMPARE(after.code, KodBledu(0));
        QCOMPARE(after.answer, QByteArray(1, char(status)));
    }

    // The port is usable from its opening until a call on it fails or it closes; a call that
    // gets through makes it usable again, a port that did not open is not.
    void portUsable_data() { ports_data(); }

    void portUsable()
    {
        QFETCH(QString, impl);
        m_rig = makeRig(impl);
        QVERIFY(m_rig->ready());
        QVERIFY(!link().portUsable());
        QCOMPARE(link().iInitializePort(kCom, 19200, 2, 2), KodBledu(0));
        QVERIFY(link().portUsable());
        QVERIFY(m_rig->control(QStringLiteral("insert none")));
        QCOMPARE(run(link(), call(commands::kReadCardNumber)).code, kCodeNoCard);
        QVERIFY(!link().portUsable());
        QCOMPARE(run(link(), call(commands::kStatus)).code, KodBledu(0));
        QVERIFY(link().portUsable());
        link().UnInitializePort();
        QVERIFY(!link().portUsable());
        QCOMPARE(link().iInitializePort(kMissingCom, 19200, 2, 2), noPortCode(impl));
        QVERIFY(!link().portUsable());
        QCOMPARE(link().iInitializePort(kCom, 19200, 2, 2), KodBledu(0));
        QVERIFY(link().portUsable());
    }

    // Capability::CardEvents: a wait for a card comes back as soon as the reader is as asked,
    // else when its time is up, 0 either way; without the capability kCodeNoCardMemory at once.
    void waitForCard_data() { ports_data(); }

    void waitForCard()
    {
        QVERIFY(openRig());
        QVERIFY(m_rig->control(QStringLiteral("insert customer")));
        QElapsedTimer timer;
        timer.start();
        const KodBledu there = link().waitForCard(true, 5000);
        if (!link().capabilities(kCom).has(Capability::CardEvents)) {
            QCOMPARE(there, kCodeNoCardMemory);
            QCOMPARE(link().waitForCard(false, 5000), kCodeNoCardMemory);
            QVERIFY(timer.elapsed() < 1000);
            return;
        }
        QCOMPARE(there, KodBledu(0));
        QVERIFY(m_rig->control(QStringLiteral("insert none")));
        QCOMPARE(link().waitForCard(false, 5000), KodBledu(0));
        QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
        timer.restart();
        QCOMPARE(link().waitForCard(true, 300), KodBledu(0)); // no card comes
        QVERIFY(timer.elapsed() >= 250);
        QCOMPARE(run(link(), call(commands::kStatus)).answer, QByteArray(1, '\0'));
    }
};

QTEST_GUILESS_MAIN(TestReaderLinkContract)
#include "tst_contract.moc"
