// Why a port could not be used: what the system says about a device, kept by both links for
// the port it concerns, and cleared once the port opens.
#include "link/wrappers/tracinglink.h"
#include "serial/pty.h"
#include "serial/seriallink.h"
#include "serial/serialprobe.h"
#include "simulator/simulatedlink.h"
#include "simulator/virtualreader.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

class TestPortProblem : public QObject
{
    Q_OBJECT

    QTemporaryDir m_katalog;

private slots:
    void initTestCase() { QVERIFY(m_katalog.isValid()); }

    void errnoValues_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<PortProblem>("problem");
        QTest::newRow("ENOENT") << ENOENT << PortProblem::NoDevice;
        QTest::newRow("ENXIO") << ENXIO << PortProblem::NoDevice;
        QTest::newRow("ENODEV") << ENODEV << PortProblem::NoDevice;
        QTest::newRow("EACCES") << EACCES << PortProblem::PermissionDenied;
        QTest::newRow("EPERM") << EPERM << PortProblem::PermissionDenied;
        QTest::newRow("EBUSY") << EBUSY << PortProblem::Busy;
        QTest::newRow("ENOTTY") << ENOTTY << PortProblem::NotSerial;
        QTest::newRow("EIO") << EIO << PortProblem::Other;
    }
    void errnoValues()
    {
        QFETCH(int, error);
        QFETCH(PortProblem, problem);
        QCOMPARE(problemOfErrno(error), problem);
    }

    // Devices of every kind, bound to COM1 of the serial link: whether the port counts as
    // present, whether it opens, and the problem kept for it after each.
    void serialDevices_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<PortProblem>("problem");
        QTest::newRow("missing") << "/dev/ttyUSB-mervo-missing" << PortProblem::NoDevice;
        QTest::newRow("not a terminal") << "/dev/null" << PortProblem::NotSerial;
        QTest::newRow("plain file") << "/etc/passwd" << PortProblem::NotSerial;
        QTest::newRow("folder") << m_katalog.path() << PortProblem::NotSerial;
    }
    void serialDevices()
    {
        QFETCH(QString, device);
        QFETCH(PortProblem, problem);
        PortMap ports;
        ports.bind(1, device);
        SerialLink link(ports);
        QCOMPARE(link.portFailure(1).problem, PortProblem::None); // never tried
        QVERIFY(!link.SerialPortPresent(1));
        QCOMPARE(link.portFailure(1).problem, problem);
        QCOMPARE(link.portFailure(1).device, device);
        QCOMPARE(link.portFailure(2).problem, PortProblem::None); // another port: untouched
        QCOMPARE(link.iInitializePort(1, 19200, 2, 2), kCodeNoCommunication);
        QCOMPARE(link.portFailure(1).problem, problem);
        QCOMPARE(probeSerialDevice(device).problem, problem);
    }

    // A terminal is a port that opens; what an earlier failure kept goes when it does.
    void terminalOpensAndClears()
    {
        PseudoTerminal pty;
        QVERIFY2(pty.open(), qPrintable(pty.errorText()));
        QCOMPARE(probeSerialDevice(pty.slavePath()).problem, PortProblem::None);
        PortMap ports;
        ports.bind(3, pty.slavePath() + "-not-yet");
        SerialLink missing(ports);
        QCOMPARE(missing.iInitializePort(3, 19200, 2, 2), kCodeNoCommunication);
        QCOMPARE(missing.portFailure(3).problem, PortProblem::NoDevice);

        ports.bind(3, pty.slavePath());
        SerialLink link(ports);
        QVERIFY(link.SerialPortPresent(3));
        QCOMPARE(link.portFailure(3).problem, PortProblem::None);
        QCOMPARE(link.iInitializePort(3, 19200, 2, 2), KodBledu(0));
        QCOMPARE(link.portFailure(3).problem, PortProblem::None);
        link.UnInitializePort();
    }

    // The simulated link: a port outside its set is no device; one inside opens and clears it.
    // The trace passes the question on.
    void simulatedLink()
    {
        VirtualReader reader;
        SimulatedLink link(reader, {2}, 2);
        QVERIFY(!link.SerialPortPresent(5));
        QCOMPARE(link.portFailure(5).problem, PortProblem::NoDevice);
        QCOMPARE(link.iInitializePort(7, 19200, 2, 2), kCodeNoCommunication);
        QCOMPARE(link.portFailure(7).problem, PortProblem::NoDevice);
        QCOMPARE(link.portFailure(2).problem, PortProblem::None);
        link.setPorts({2, 7});
        QCOMPARE(link.iInitializePort(7, 19200, 2, 2), KodBledu(0));
        QCOMPARE(link.portFailure(7).problem, PortProblem::None);

        QBuffer trace;
        QVERIFY(trace.open(QIODevice::WriteOnly));
        TracingLink traced(link, trace, [](KodBledu) { return QString(); });
        QCOMPARE(traced.portFailure(5).problem, PortProblem::NoDevice);
    }

    // The group to join is the one owning the device.
    void owningGroupOfDevice()
    {
        QCOMPARE(owningGroup(QStringLiteral("/dev/null")), QStringLiteral("root"));
        QCOMPARE(owningGroup(QStringLiteral("/dev/ttyUSB-mervo-missing")), QString());
    }
};

QTEST_GUILESS_MAIN(TestPortProblem)
#include "tst_portproblem.moc"
