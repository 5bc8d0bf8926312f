// The simulator's command language: what each command line answers and what it does to the
// reader, and the wallet that keeps a card's memory while the card is out of the reader.
#include "card/commands.h"
#include "simulator/simulatorcontrol.h"
#include "testsupport.h"

#include <QTest>

// Every slot declares the reader before the control built on it, so the reader is destroyed last.
// The tests act on both: commands go through the control, while card traffic goes straight to
// reader.execute(), as if from the wire.
class TestSimulatorControl : public QObject
{
    Q_OBJECT

private slots:
    // Starting with the customer card in: the answer, then the status byte the reader gives.
    void commands_data()
    {
        // The status column matters most in the ERR rows: it stays 0x43, the customer card's
        // status, which shows that a refused line leaves the card in the reader.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("status");
        QTest::newRow("insert service") << "insert service"
                                        << "OK inserted service" << 0x45;
        QTest::newRow("insert master") << "insert master"
                                       << "OK inserted master" << 0x49;
        QTest::newRow("insert wrongnet") << "insert wrongnet"
                                         << "OK inserted wrongnet" << 0x03;
        QTest::newRow("insert customer") << "insert customer"
                                         << "OK inserted customer" << 0x43;
        QTest::newRow("insert blank") << "insert blank"
                                      << "OK inserted blank" << 0x43;
        QTest::newRow("insert unformatted") << "insert unformatted"
                                            << "OK inserted unformatted" << 0x01;
        QTest::newRow("insert badheader") << "insert badheader"
                                          << "OK inserted badheader" << 0x01;
        QTest::newRow("insert undersized") << "insert undersized"
                                           << "OK inserted undersized" << 0x01;
        QTest::newRow("insert none") << "insert none"
                                     << "OK inserted none" << 0x00;
        QTest::newRow("blanks around") << "  insert   service "
                                       << "OK inserted service" << 0x45;
        // A known verb with a bad argument gets its own message here, while "remove card" and
        // "service-mode maybe" are reported as unknown commands with the whole line repeated.
        QTest::newRow("insert dragon") << "insert dragon"
                                       << "ERR unknown card kind" << 0x43;
        QTest::newRow("remove") << "remove"
                                << "OK removed" << 0x00;
        QTest::newRow("remove what") << "remove card"
                                     << "ERR unknown command: remove card" << 0x43;
        // Service mode adds 0x80 to the status and leaves the rest alone: 0x43 becomes 0xC3.
        QTest::newRow("service mode on") << "service-mode on"
                                         << "OK service-mode on" << 0xC3;
        QTest::newRow("service mode off") << "service-mode off"
                                          << "OK service-mode off" << 0x43;
        QTest::newRow("service mode maybe") << "service-mode maybe"
                                            << "ERR unknown command: service-mode maybe" << 0x43;
        QTest::newRow("fault armed") << "fault 10 3 code 50"
                                     << "OK fault armed" << 0x43;
        // A count of 0 means every call, yet the status is still 0x43: status() is read directly
        // and is not a call that a fault can hit.
        QTest::newRow("fault any") << "fault any 0 silent"
                                   << "OK fault armed" << 0x43;
        QTest::newRow("fault command") << "fault x 1 silent"
                                       << "ERR bad fault" << 0x43;
        // Zero is allowed as a count, so the lower limit lies between 0 and -1.
        QTest::newRow("fault nth") << "fault 5 -1 silent"
                                   << "ERR bad fault" << 0x43;
        // A code has to fit in one byte, and 300 is above 255.
        QTest::newRow("fault code") << "fault 5 1 code 300"
                                    << "ERR bad code" << 0x43;
        QTest::newRow("fault corrupt") << "fault 6 1 corrupt"
                                       << "OK fault armed" << 0x43;
        QTest::newRow("corrupt with number") << "fault 6 1 corrupt 2"
                                             << "ERR bad fault kind" << 0x43;
        QTest::newRow("fault kind") << "fault 5 1 loud"
                                    << "ERR bad fault kind" << 0x43;
        // Only "code" takes a number, and it must have one; "silent" and "corrupt" are refused if
        // a number follows.
        QTest::newRow("code without number") << "fault 5 1 code"
                                             << "ERR bad fault kind" << 0x43;
        QTest::newRow("silent with number") << "fault 5 1 silent 2"
                                            << "ERR bad fault kind" << 0x43;
        QTest::newRow("fault alone") << "fault"
                                     << "ERR unknown command: fault" << 0x43;
        QTest::newRow("clear faults") << "clear-faults"
                                      << "OK faults cleared" << 0x43;
        // Blanks alone count as an empty line and get their own message instead of "unknown
        // command" with nothing after it.
        QTest::newRow("empty") << "   "
                               << "ERR empty command" << 0x43;
        QTest::newRow("unknown") << "bogus"
                                 << "ERR unknown command: bogus" << 0x43;
        QTest::newRow("port is mervo-sim's") << "port"
                                             << "ERR unknown command: port" << 0x43;
    }
    void commands()
    {
        QFETCH(QString, line);
        QFETCH(QString, reply);
        QFETCH(int, status);
        VirtualReader reader;
        SimulatorControl control(reader);
        // Inserted through the enum overload, so the starting state does not depend on the parser
        // under test.
        control.insert(SimulatorControl::Card::Customer);
        QCOMPARE(control.execute(line), reply);
        QCOMPARE(int(reader.status()), status);
    }

    // An armed fault hits the calls it names; clear-faults disarms it.
    void faults_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<int>>("codes"); // of the calls 2, 3, 2, 2; -1: no answer at all
        // The count runs over calls of command 2 only. In the order 2, 3, 2, 2 its second call is
        // the third overall, so the 24 stands at index 2.
        QTest::newRow("2nd call of 2") << "fault 2 2 code 24" << QList<int>{0, 0, 24, 0};
        QTest::newRow("every call of 2") << "fault 2 0 code 50" << QList<int>{50, 0, 50, 50};
        // With "any" the call of command 3 counts too, so the third call is again index 2, reached
        // by a different count than in the first row.
        QTest::newRow("3rd call of any") << "fault any 3 code 1" << QList<int>{0, 0, 1, 0};
        QTest::newRow("silent 3") << "fault 3 1 silent" << QList<int>{0, -1, 0, 0};
    }
    void faults()
    {
        QFETCH(QString, line);
        QFETCH(QList<int>, codes);
        VirtualReader reader;
        SimulatorControl control(reader);
        control.insert(SimulatorControl::Card::Customer);
        QVERIFY(control.execute(line).startsWith(QLatin1String("OK")));
        const std::uint8_t calls[] = {2, 3, 2, 2};
        for (int i = 0; i < 4; ++i) {
            const VirtualReader::Answer a = reader.execute(calls[i], {});
            // An injected code is still an answer and sets no transportFault; only silence does.
            // That is why the code is compared only when one is expected.
            QCOMPARE(a.transportFault.has_value(), codes[i] < 0);
            if (codes[i] >= 0)
                QCOMPARE(int(a.code), codes[i]);
        }
        // The "every call" row is the one that proves this step: its fault would go on giving 50,
        // while the others have already been used up.
        QCOMPARE(control.execute(QStringLiteral("clear-faults")),
                 QStringLiteral("OK faults cleared"));
        QCOMPARE(reader.execute(2, {}).code, KodBledu(0));
    }

    // What was written on a card is there again when the card comes back; a card of the
    // wrong network or a MASTER card gives nothing back.
    void walletKeepsCards()
    {
        VirtualReader reader;
        SimulatorControl control(reader);
        int kept = 0;
        // Counts how often a card is kept. The expected numbers below show that putting a card
        // into an empty reader, or removing one from it, does not count.
        control.setOnCardKept([&kept] { ++kept; });
        control.insert(SimulatorControl::Card::Customer);
        QCOMPARE(kept, 0); // the reader was empty
        QCOMPARE(
            reader.execute(commands::kWritePointsRecord.number, rawBytes({3, 0x10, 0x27, 0, 0}))
                .code,
            KodBledu(0));

        QCOMPARE(control.execute(QStringLiteral("insert service")),
                 QStringLiteral("OK inserted service"));
        // Swapping cards keeps the outgoing one: the customer card with its new points goes to the
        // wallet before the service card takes its place.
        QCOMPARE(kept, 1);
        // The value travels low byte first, so 34 12 is read back as 0x1234.
        QCOMPARE(reader.execute(commands::kWritePointValue.number, rawBytes({0x34, 0x12})).code,
                 KodBledu(0));
        QCOMPARE(reader.card().service.pointValue, std::uint16_t{0x1234});
        control.remove();
        QCOMPARE(kept, 2);
        control.remove(); // nothing in the reader: nothing kept
        QCOMPARE(kept, 2);

        // The text overload reports by its bool whether the kind is known. The 10000 points can
        // only come from the wallet, as the sample card was changed in an earlier stay in the
        // reader.
        QVERIFY(control.insert(QStringLiteral("customer")));
        QCOMPARE(reader.card().customer.points[2], 10000u);
        QCOMPARE(control.wallet().service.pointValue, std::uint16_t{0x1234});

        // Whatever becomes of a card of the wrong network or a MASTER card stays with it.
        const auto changeInSlot = [&reader](std::uint32_t points) {
            // Swaps the card's memory behind the control's back, through the reader itself. The
            // image is made for a network one above cardNetwork(), so the card in the slot belongs
            // to the wrong network.
            VirtualCard c = reader.card();
            c.customer.points[2] = points;
            reader.insertImage(VirtualReader::imageOf(c, std::uint16_t(reader.cardNetwork() + 1)));
        };
        QVERIFY(control.insert(QStringLiteral("wrongnet")));
        QCOMPARE(reader.card().customer.points[2], 10000u); // the same memory, wrong network
        QVERIFY(!reader.card().networkCorrect);
        changeInSlot(5);
        QVERIFY(control.insert(QStringLiteral("master")));
        QCOMPARE(reader.card().format, VirtualCard::Format::Master);
        changeInSlot(6);
        // Had either card been kept when it left, points[2] would now be 5 or 6 in place of 10000.
        QVERIFY(control.insert(QStringLiteral("customer")));
        QCOMPARE(reader.card().customer.points[2], 10000u);
        QCOMPARE(control.wallet().service.pointValue, std::uint16_t{0x1234});

        // keepCard() alone, as after a write through the wire.
        QCOMPARE(
            reader.execute(commands::kWritePointsRecord.number, rawBytes({1, 1, 0, 0, 0})).code,
            KodBledu(0));
        // Copies the card into the wallet while it stays in the reader. Record 1 with the bytes 1,
        // 0, 0, 0 is points[0] equal to 1.
        control.keepCard();
        QCOMPARE(control.wallet().customer.points[0], 1u);
    }

    // Each blank card is a new one: what is written on it leaves with it, and the wallet's
    // customer card is as it was.
    void blankCardsAreNewCards()
    {
        VirtualReader reader;
        SimulatorControl control(reader);
        control.insert(SimulatorControl::Card::Customer);
        QCOMPARE(control.execute(QStringLiteral("insert blank")),
                 QStringLiteral("OK inserted blank"));
        // The extra parentheses keep the comma inside the template arguments from splitting the
        // macro's argument list.
        QCOMPARE(reader.card().customer.number, (std::array<std::uint8_t, 5>{}));
        QCOMPARE(reader.execute(commands::kWriteCardNumber.number, rawBytes({7, 0, 0, 0, 0})).code,
                 KodBledu(0));
        // A blank card has the same status as a customer card, so this is where its number 7 could
        // overwrite the customer card in the wallet; the last check of this test would then fail.
        control.keepCard(); // as after a write through the wire
        QCOMPARE(control.execute(QStringLiteral("remove")), QStringLiteral("OK removed"));
        QCOMPARE(control.execute(QStringLiteral("insert blank")),
                 QStringLiteral("OK inserted blank"));
        // The first byte is 0 and not 7, so the second blank is a fresh card and not the one just
        // removed.
        QCOMPARE(int(reader.card().customer.number[0]), 0);
        QVERIFY(control.insert(QStringLiteral("customer")));
        QCOMPARE(reader.card().customer.number,
                 VirtualReader::sampleCustomerCard().customer.number);
    }

    // "dump" shows the memory of the card in the reader, as the card layout has it.
    void dump()
    {
        VirtualReader reader;
        SimulatorControl control(reader);
        // An empty reader is a valid state to ask about, hence OK and not ERR.
        QCOMPARE(control.execute(QStringLiteral("dump")), QStringLiteral("OK none"));
        control.insert(SimulatorControl::Card::Customer);
        const QString dump = control.execute(QStringLiteral("dump"));
        // Three characters for "OK " and two hex digits for each of the 2048 bytes, 4099 in all.
        // The length is checked first because fromHex() skips characters that are not hex digits.
        QCOMPARE(dump.size(), 3 + 2 * 2048);
        QCOMPARE(QByteArray::fromHex(dump.mid(3).toLatin1()), *reader.cardImage());
        // Pins the lower-case digits as well, which the comparison through fromHex() cannot do
        // because it accepts both cases.
        QVERIFY(dump.startsWith(QLatin1String("OK 4d45525601"))); // "MERV", version 1
        // The cards of unknown format are never the wallet's: what they hold stays with them.
        control.insert(SimulatorControl::Card::Undersized);
        // The undersized card holds only 256 bytes but starts with the same 16 bytes as the
        // service card, so its beginning alone does not tell the two apart.
        QCOMPARE(reader.cardImage()->size(), 256);
        QCOMPARE(reader.cardImage()->left(16),
                 control.imageOf(SimulatorControl::Card::Service).left(16));
        // The service card comes back with the sample gifts, so the short image was not kept in
        // its place.
        control.insert(SimulatorControl::Card::Service);
        QCOMPARE(reader.card().service.gifts, VirtualReader::sampleServiceCard().service.gifts);
    }

    void walletStartsWithTheSampleCards()
    {
        VirtualReader reader;
        const SimulatorControl control(reader);
        // Building the control fills the wallet but puts no card into the reader; that takes an
        // insert().
        QVERIFY(!reader.hasCard());
        QCOMPARE(control.wallet().customer.number,
                 VirtualReader::sampleCustomerCard().customer.number);
        QCOMPARE(control.wallet().customer.points,
                 VirtualReader::sampleCustomerCard().customer.points);
        QCOMPARE(control.wallet().service.gifts, VirtualReader::sampleServiceCard().service.gifts);
        QCOMPARE(control.wallet().service.configuration,
                 VirtualReader::sampleServiceCard().service.configuration);
    }
};

QTEST_GUILESS_MAIN(TestSimulatorControl)
#include "tst_simulatorcontrol.moc"
