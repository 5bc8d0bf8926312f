// One set of expectations for every ReaderLink: the in-process simulated link, the serial
// link talking to the mervo-sim program over a pseudo-terminal, and the PC/SC link with a
// memory card mervo-sim plays behind pcscd's virtual reader driver (only inside a PC/SC rig,
// tests/support/pcsc-rig.sh; $MERVO_CONTRACT_LINKS names the links to run, by default the
// first two). Where an expectation cannot apply to a memory card the PC/SC rows say why.
#include "card/bytes.h"
#include "card/commands.h"
#include "pcsc/systempcsc.h"
#include "pcsccardsim.h"
#include "serial/portmap.h"
#include "serial/seriallink.h"
#include "simulator/simulatedlink.h"
#include "simulator/simulatorcontrol.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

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

private:
    VirtualReader m_reader;
    SimulatorControl m_control{m_reader};
    SimulatedLink m_link{m_reader, {kCom}, kCom};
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

// mervo-sim --pcsc playing a memory card to the rig's pcscd; the station's service mode is the
// link's setting, not the reader's.
class PcscRig : public Rig
{
public:
    PcscRig()
        : m_sim(QStringLiteral(MERVO_SIM_PATH)),
          m_link({{kCom, PcscCardSim::readerName()}, {kMissingCom, QStringLiteral("No reader")}})
    {
    }
    ReaderLink& link() override { return m_link; }
    bool ready() const override { return m_sim.ready(); }
    bool control(const QString& line) override
    {
        if (line.startsWith(QLatin1String("service-mode "))) {
            m_link.setServiceMode(line.endsWith(QLatin1String(" on")));
            return true;
        }
        return m_sim.control(line);
    }

private:
    PcscCardSim m_sim;
    SystemPcscLink m_link;
};

std::unique_ptr<Rig> makeRig(const QString& kind)
{
    if (kind == QLatin1String("serial"))
        return std::make_unique<SerialRig>();
    if (kind == QLatin1String("pcsc"))
        return std::make_unique<PcscRig>();
    return std::make_unique<SimulatedRig>();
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
    qEnvironmentVariable("MERVO_CONTRACT_LINKS", QStringLiteral("simulated serial"))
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

    std::unique_ptr<Rig> m_rig;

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
        QVERIFY(openRig());
        QVERIFY(link().SerialPortPresent(kCom));
        QVERIFY(!link().SerialPortPresent(kMissingCom));
        QCOMPARE(link().iInitializePort(kMissingCom, 19200, 2, 2), KodBledu(20));
        // The failed open closed the earlier port.
        QCOMPARE(run(link(), call(commands::kStatus)).code, KodBledu(20));
        QCOMPARE(link().iInitializePort(kCom, 19200, 2, 2), KodBledu(0));
        link().WylaczCTS();
        QCOMPARE(run(link(), call(commands::kStatus)).code, KodBledu(0));
        link().UnInitializePort();
        link().UnInitializePort(); // harmless twice
        const Result r = run(link(), call(commands::kStatus));
        QCOMPARE(r.code, KodBledu(20));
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
        const Result next = run(link(), gift(10));
        QCOMPARE(int(next.code), nextCode);
        if (nextCode == 0)
            QCOMPARE(next.answer,
                     bytes::toLeBytes(VirtualReader::sampleServiceCard().service.gifts[9], 3));
        // Gone for good: the status command fails the same way.
        if (nextCode == 20)
            QCOMPARE(run(link(), call(commands::kStatus)).code, KodBledu(20));
    }
};

QTEST_GUILESS_MAIN(TestReaderLinkContract)
#include "tst_contract.moc"
