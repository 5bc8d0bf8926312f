/*
 * Drives a simulated serial link with a VirtualReader behind it and checks both ends: the code the
 * caller gets, and what reached the reader. A slot fills the send buffer, runSequence() or
 * RSSequenceMervo() takes the command through the open port, and the answer lands in reply and
 * reply2. When the exchange fails, a code comes back and both reply buffers keep their old bytes.
 * iInitializePort() has to succeed first, on the port the reader is on, or the sequence ends with
 * 20. Each slot run builds its own reader and link, so open ports, armed faults and logs do not
 * carry over.
 */
#include "czytniktestowy.h"
#include "testsupport.h"

#include <QTest>

// Lets QTest hold a Fault::Kind in a data column. It has to stand outside any namespace and ahead
// of the addColumn() and QFETCH that name the type.
Q_DECLARE_METATYPE(Fault::Kind)

namespace {

using Calls = std::vector<std::string>;

// Buffers filled with a marker, to see that a failed call leaves them alone.
struct Buffers
{
    Buffers()
    {
        reply.fill(0xEE);
        reply2.fill(0xEE);
    }
    // Looks at the full length of both reply buffers, so a stray byte beyond the expected reply is
    // noticed too. send is left out because the caller fills it.
    [[nodiscard]] bool untouched() const
    {
        return std::all_of(reply.begin(), reply.end(), [](auto b) { return b == 0xEE; }) &&
               std::all_of(reply2.begin(), reply2.end(), [](auto b) { return b == 0xEE; });
    }
    Buffer reply{};
    Buffer reply2{};
    Buffer send{};
};

} // namespace

// QTest runs the private slots as tests and pairs a slot with its _data twin by name, once per
// row; renaming one without the other breaks the pair.
class TestSimulatedLink : public QObject
{
    Q_OBJECT

private slots:
    void portsAndCalls()
    {
        VirtualReader reader;
        reader.insertCard(VirtualReader::sampleCustomerCard());
        // Ports 2 and 5 exist and the reader sits on 5, which gives three cases: no such port (1),
        // a port with nobody on it (2), and the working one.
        SimulatedLink link(reader, {2, 5}, 5);
        Buffers b;

        QVERIFY(!link.SerialPortPresent(1));
        QVERIFY(link.SerialPortPresent(5));
        QCOMPARE(link.iInitializePort(1, 19200, 2, 2), KodBledu(20));
        QCOMPARE(link.openPort(), 0);
        QCOMPARE(runSequence(link, commands::kStatus, b.reply, b.reply2, b.send), KodBledu(20));

        // Port 2 exists and opens, but the reader is not on it: nobody answers.
        QCOMPARE(link.iInitializePort(2, 19200, 2, 2), KodBledu(0));
        QCOMPARE(link.openPort(), 2);
        QCOMPARE(runSequence(link, commands::kStatus, b.reply, b.reply2, b.send), KodBledu(20));
        QVERIFY(b.untouched());
        // Neither sequence so far may show up here: the log belongs to the reader, while
        // link.calls also records attempts that got nowhere.
        QVERIFY(reader.log.empty());

        // Opening another port closes the previous one.
        QCOMPARE(link.iInitializePort(5, 19200, 2, 2), KodBledu(0));
        link.WylaczCTS();
        QCOMPARE(runSequence(link, commands::kStatus, b.reply, b.reply2, b.send), KodBledu(0));
        QCOMPARE(int(b.reply[0]), 0x43);
        link.UnInitializePort();
        QCOMPARE(link.openPort(), 0);
        QCOMPARE(runSequence(link, commands::kStatus, b.reply, b.reply2, b.send), KodBledu(20));
        link.UnInitializePort(); // harmless when closed

        // Failed opens and the close of an already closed port are recorded as well. The switch
        // from port 2 to port 5 adds no "close", since that entry stands only for a call of
        // UnInitializePort().
        const Calls expected{"present 1", "present 5", "open 1", "seq 1", "open 2", "seq 1",
                             "open 5",    "cts",       "seq 1",  "close", "seq 1",  "close"};
        QCOMPARE(link.calls, expected);
        QCOMPARE(reader.log.size(), std::size_t(1));
        // What stands for the reader's port, as the operator is told it.
        QCOMPARE(link.portDevice(5), QStringLiteral("czytnik demonstracyjny"));
    }

    void plainReadAndExchange()
    {
        CzytnikTestowy t(VirtualReader::sampleCustomerCard());
        QCOMPARE(t.link.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        Buffers b;
        QCOMPARE(runSequence(t.link, commands::kReadCardNumber, b.reply, b.reply2, b.send),
                 KodBledu(0));
        QCOMPARE(frontOf(b.reply, 5), rawBytes({0x14, 0x1A, 0x99, 0xBE, 0x1C}));
        // This command answers in reply alone, so the marker in reply2 survives a successful call.
        QCOMPARE(int(b.reply2[0]), 0xEE);

        // Only the first sendLen bytes go out, whatever else the buffer holds.
        b.send = sendBuffer(rawBytes({2, 0x77, 0x77}));
        QCOMPARE(runSequence(t.link, commands::kReadPointsRecord, b.reply, b.reply2, b.send),
                 KodBledu(0));
        QCOMPARE(t.reader.log.back().sent, rawBytes({2}));
        // Points are four bytes, lowest first: C4 09 00 00 is 0x09C4, that is 2500.
        QCOMPARE(frontOf(b.reply2, 4), rawBytes({0xC4, 0x09, 0, 0}));

        // Record number first, then the value: 10 27 00 00 is 0x2710, or 10000. Records count from
        // 1, so record 3 ends up in points[2].
        b.send = sendBuffer(rawBytes({3, 0x10, 0x27, 0, 0}));
        QCOMPARE(runSequence(t.link, commands::kWritePointsRecord, b.reply, b.reply2, b.send),
                 KodBledu(0));
        QCOMPARE(t.reader.card().customer.points[2], 10000u);
    }

    // A reply length that does not fit the command's answer: 23, and the buffers stay.
    void wrongReplyLength_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("replyLen");
        QTest::addColumn<int>("sendLen");
        QTest::addColumn<int>("reply2Len");
        // The table's lengths with one of them off.
        const auto row = [](const char* name, const commands::Command& c, int replyOff,
                            int reply2Off) {
            // QTest wants each streamed value to have exactly the column's type, hence the int
            // casts. For the first row the table's reply length 6 with offset -1 gives 5, the
            // number in the row's name.
            QTest::newRow(name) << int(c.number) << c.replyLen + replyOff << int(c.sendLen)
                                << c.reply2Len + reply2Off;
        };
        row("number, reply 5", commands::kReadCardNumber, -1, 0);
        row("number, reply 7", commands::kReadCardNumber, +1, 0);
        row("record, reply2 4", commands::kReadPointsRecord, 0, -1);
        row("write, reply2 2", commands::kWriteCardNumber, 0, +1);
        row("write, reply2 0", commands::kWriteCardNumber, 0, -1);
    }
    void wrongReplyLength()
    {
        QFETCH(int, command);
        QFETCH(int, replyLen);
        QFETCH(int, sendLen);
        QFETCH(int, reply2Len);
        CzytnikTestowy t(VirtualReader::sampleCustomerCard());
        QCOMPARE(t.link.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        Buffers b;
        b.send = sendBuffer(rawBytes({1, 0, 0, 0, 0}));
        // Called directly because runSequence() takes a Command and leaves no room for a wrong
        // length.
        QCOMPARE(t.link.RSSequenceMervo(std::uint8_t(command), std::uint8_t(replyLen),
                                        std::uint8_t(sendLen), std::uint8_t(reply2Len), b.reply,
                                        b.reply2, b.send),
                 KodBledu(23));
        QVERIFY(b.untouched());
    }

    void codesAndFaults_data()
    {
        QTest::addColumn<Fault::Kind>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("stillOpen");
        QTest::newRow("code 2") << Fault::Kind::Code << 2 << 2 << true;
        QTest::newRow("code 21") << Fault::Kind::Code << 21 << 21 << true;
        QTest::newRow("code 24") << Fault::Kind::Code << 24 << 24 << true;
        QTest::newRow("silent") << Fault::Kind::Silent << 0 << 20 << true;
        QTest::newRow("garbage") << Fault::Kind::Garbage << 0 << 23 << true;
        QTest::newRow("port gone") << Fault::Kind::PortGone << 0 << 20 << false;
    }
    void codesAndFaults()
    {
        QFETCH(Fault::Kind, kind);
        QFETCH(int, code);
        QFETCH(int, expected);
        QFETCH(bool, stillOpen);
        CzytnikTestowy t(VirtualReader::sampleServiceCard());
        // Arms the fault for the second call of command 12, so the first read below succeeds, the
        // second is hit and the third is normal again. Opening the port does not use up the count.
        t.reader.injectFault({kind, 12, 2, std::uint8_t(code)});
        QCOMPARE(t.link.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        Buffers b;
        QCOMPARE(runSequence(t.link, commands::kReadPointValue, b.reply, b.reply2, b.send),
                 KodBledu(0));
        // The successful read has overwritten the markers; without fresh buffers untouched() would
        // fail whatever the faulty call did.
        b = Buffers();
        QCOMPARE(runSequence(t.link, commands::kReadPointValue, b.reply, b.reply2, b.send),
                 KodBledu(expected));
        QVERIFY(b.untouched());
        // A silent reader and a vanished port both give 20; only the state of the port tells them
        // apart.
        QCOMPARE(t.link.openPort() == 1, stillOpen);

        // After the fault the reader answers again (once the port is opened anew).
        QCOMPARE(t.link.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        QCOMPARE(runSequence(t.link, commands::kReadPointValue, b.reply, b.reply2, b.send),
                 KodBledu(0));
        QCOMPARE(frontOf(b.reply, 2), rawBytes({10, 0}));
    }

    void readerCodesPassThrough()
    {
        CzytnikTestowy t(VirtualReader::sampleServiceCard());
        QCOMPARE(t.link.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        Buffers b;
        QCOMPARE(runSequence(t.link, commands::kReadCardNumber, b.reply, b.reply2, b.send),
                 KodBledu(51));
        b.send = sendBuffer(rawBytes({11}));
        QCOMPARE(runSequence(t.link, commands::kReadDiscountRow, b.reply, b.reply2, b.send),
                 KodBledu(1));
        // The card stays in and only the reader's side changes, so a command that worked for this
        // card would now be refused with 52.
        t.reader.setNetwork(7); // the station now belongs to another network than the card
        QCOMPARE(runSequence(t.link, commands::kReadPointValue, b.reply, b.reply2, b.send),
                 KodBledu(52));
        // The network still differs at this point, so 50 also shows that a missing card is
        // reported ahead of a wrong network.
        t.reader.removeCard();
        QCOMPARE(runSequence(t.link, commands::kReadPointValue, b.reply, b.reply2, b.send),
                 KodBledu(50));
        // One check covers all four refusals, because no call in this slot succeeds and writes to
        // the buffers.
        QVERIFY(b.untouched());
    }
};

QTEST_GUILESS_MAIN(TestSimulatedLink)
#include "tst_simulatedlink.moc"
