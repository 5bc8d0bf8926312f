#include "card/commands.h"
#include "link/wrappers/routinglink.h"
#include "simulator/simulatedlink.h"

#include <QTest>

// Two readers behind one link: the serial ports' stand-in on COM1 and COM2 and a second
// reader bound to COM3 (as a PC/SC reader is).
class TestRoutingLink : public QObject
{
    Q_OBJECT

    struct Rig
    {
        Rig()
        {
            first.insertCard(VirtualReader::sampleCustomerCard());
            second.insertCard(VirtualReader::sampleServiceCard());
            second.setNetwork(7);
            routing.route(3, secondLink);
        }
        // The status byte through the routing link on `port`; -1 when the port does not open.
        int status(std::uint8_t port)
        {
            if (routing.iInitializePort(port, 19200, 2, 2) != 0)
                return -1;
            QByteArray answer;
            const KodBledu code = commands::run(routing, *commands::find(1), {}, &answer);
            return code == 0 ? std::uint8_t(answer.at(0)) : -int(code);
        }
        VirtualReader first;
        VirtualReader second;
        SimulatedLink firstLink{first, {1, 2}, 1};
        SimulatedLink secondLink{second, {3}, 3};
        RoutingLink routing{firstLink};
    };

private slots:
    void portsGoToTheirReader()
    {
        Rig r;
        QVERIFY(r.routing.SerialPortPresent(1));
        QVERIFY(r.routing.SerialPortPresent(3));
        QVERIFY(!r.routing.SerialPortPresent(4));
        QCOMPARE(r.secondLink.calls, (std::vector<std::string>{"present 3"}));
        QCOMPARE(r.routing.portFailure(4).problem, PortProblem::NoDevice);
        QCOMPARE(r.routing.portFailure(3).problem, PortProblem::None);
        // Each port's reader says its own, whichever port is open.
        QCOMPARE(r.routing.stationNetwork(3), std::uint16_t(7));
        QCOMPARE(r.routing.stationNetwork(1), std::uint16_t(0));
        QVERIFY(!r.routing.portUsable());

        QCOMPARE(r.status(3), int(r.second.status()));
        QCOMPARE(r.routing.stationNetwork(3), std::uint16_t(7));
        QVERIFY(r.routing.portUsable());
        std::optional<cardlayout::Header> header;
        QCOMPARE(r.routing.readCardHeader(header), KodBledu(0));
        QCOMPARE(header->format, cardlayout::Format::Service);

        // Opening a port of the other reader closes this one first.
        r.secondLink.calls.clear();
        QCOMPARE(r.status(1), int(r.first.status()));
        QCOMPARE(r.secondLink.calls, (std::vector<std::string>{"close"}));
        QCOMPARE(r.routing.stationNetwork(1), std::uint16_t(0));

        // Closed: nothing answers, and no link is asked.
        r.routing.UnInitializePort();
        QVERIFY(!r.routing.portUsable());
        r.firstLink.calls.clear();
        QCOMPARE(commands::run(r.routing, *commands::find(1)), kCodeNoCommunication);
        cardlayout::Found found;
        QCOMPARE(r.routing.formatCard(cardlayout::Format::Customer,
                                      cardlayout::Overwrite::BlankOnly, found),
                 kCodeNoCommunication);
        QVERIFY(r.firstLink.calls.empty());
    }
};

QTEST_GUILESS_MAIN(TestRoutingLink)
#include "tst_routinglink.moc"
