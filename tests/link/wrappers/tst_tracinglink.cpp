// The trace of reader exchanges: one line per call, with the time, the operation, the bytes
// both ways and the result code with the describer's text; the calls themselves pass through
// unchanged.
#include "card/commands.h"
#include "link/wrappers/tracinglink.h"
#include "simulator/simulatedlink.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTest>

namespace {

const QRegularExpression
    kStamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));

QString describe(KodBledu code)
{
    return code == 0 ? QString() : QStringLiteral("OPIS %1").arg(code);
}

struct Rig
{
    Rig()
    {
        reader.insertCard(VirtualReader::sampleCustomerCard());
        trace.open(QIODevice::WriteOnly);
    }
    // The trace's lines without their time stamps; each must have one.
    [[nodiscard]] QStringList lines() const
    {
        QStringList out;
        for (const QString& line : QString::fromUtf8(trace.data()).split(QLatin1Char('\n'))) {
            if (line.isEmpty())
                continue;
            const QRegularExpressionMatch m = kStamp.match(line);
            if (!m.hasMatch())
                return {QStringLiteral("no time stamp: ") + line};
            out << line.mid(m.capturedLength());
        }
        return out;
    }

    VirtualReader reader;
    SimulatedLink simulated{reader, {1, 2}, 1};
    QBuffer trace;
    TracingLink link{simulated, trace, describe};
};

} // namespace

class TestTracingLink : public QObject
{
    Q_OBJECT

private slots:
    void portOperations()
    {
        Rig r;
        QVERIFY(r.link.SerialPortPresent(2));
        QVERIFY(!r.link.SerialPortPresent(3));
        QCOMPARE(r.link.iInitializePort(3, 19200, 2, 2), KodBledu(20));
        QCOMPARE(r.link.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        r.link.WylaczCTS();
        r.link.UnInitializePort();
        // The device behind a port is the inner link's, told without a reader call.
        QCOMPARE(r.link.portDevice(1), QStringLiteral("czytnik demonstracyjny"));
        QCOMPARE(r.lines(), (QStringList{
                                "SerialPortPresent(2) = 1",
                                "SerialPortPresent(3) = 0",
                                "iInitializePort(3, 19200, 2, 2) = 20 OPIS 20",
                                "iInitializePort(1, 19200, 2, 2) = 0",
                                "WylaczCTS()",
                                "UnInitializePort()",
                            }));
        // The calls reached the link behind.
        QCOMPARE(r.simulated.calls, (std::vector<std::string>{"present 2", "present 3", "open 3",
                                                              "open 1", "cts", "close"}));
    }

    // Both forms of a command: the bytes sent and the answer's data bytes, as the caller takes
    // them; a failed command shows no answer bytes and gives its code with the text.
    void commands()
    {
        Rig r;
        QCOMPARE(r.link.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        Buffer reply{};
        Buffer reply2{};
        QCOMPARE(runSequence(r.link, commands::kStatus, reply, reply2, Buffer{}), KodBledu(0));
        QCOMPARE(reply[0], std::uint8_t(0x43));
        QCOMPARE(runSequence(r.link, commands::kWriteCardNumber, reply, reply2,
                             sendBuffer(rawBytes({0xD2, 0x04, 0, 0, 0}))),
                 KodBledu(0));
        QCOMPARE(runSequence(r.link, commands::kReadPointsRecord, reply, reply2,
                             sendBuffer(rawBytes({2}))),
                 KodBledu(0));
        QCOMPARE(frontOf(reply2, 4), rawBytes({0xC4, 0x09, 0, 0}));
        r.reader.removeCard();
        QCOMPARE(runSequence(r.link, commands::kReadCardNumber, reply, reply2, Buffer{}),
                 KodBledu(50));
        const QStringList lines = r.lines();
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[1], "RSSequenceMervo(1, 2, 0, 0) wysłano - odebrano 43 = 0");
        QCOMPARE(lines[2], "RSSequenceMervo(6, 0, 5, 1) wysłano D2 04 00 00 00 odebrano - = 0");
        QCOMPARE(lines[3], "RSSequenceMervo(5, 0, 1, 5) wysłano 02 odebrano C4 09 00 00 = 0");
        QCOMPARE(lines[4], "RSSequenceMervo(2, 6, 0, 0) wysłano - odebrano - = 50 OPIS 50");
    }

    // The card memory calls: a format written over the card there, the header found.
    void cardMemory()
    {
        Rig r;
        r.reader.setNetwork(7);
        QCOMPARE(r.link.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        std::optional<cardlayout::Header> header;
        cardlayout::Found found;
        QCOMPARE(
            r.link.formatCard(cardlayout::Format::Service, cardlayout::Overwrite::Anything, found),
            KodBledu(0));
        QCOMPARE(r.link.readCardHeader(header), KodBledu(0));
        r.reader.removeCard();
        QCOMPARE(r.link.readCardHeader(header), KodBledu(50));
        QCOMPARE(r.lines().mid(1), (QStringList{
                                       "formatCard(2, nadpisz) odebrano 2048 bajtów, nagłówek = 0",
                                       "readCardHeader() odebrano format 2 sieć 7 = 0",
                                       "readCardHeader() odebrano - = 50 OPIS 50",
                                   }));
    }

    // The inner link's own lines (a PC/SC link's APDUs) come in order between the calls' lines,
    // time-stamped like them.
    void notes()
    {
        Rig r;
        QCOMPARE(r.link.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        r.link.note(QStringLiteral("APDU wysłano FF B0 00 00 10 odebrano 6A 81"));
        r.link.UnInitializePort();
        QCOMPARE(r.lines(), (QStringList{
                                "iInitializePort(1, 19200, 2, 2) = 0",
                                "APDU wysłano FF B0 00 00 10 odebrano 6A 81",
                                "UnInitializePort()",
                            }));
    }
};

QTEST_GUILESS_MAIN(TestTracingLink)
#include "tst_tracinglink.moc"
