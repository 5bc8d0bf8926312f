// The PC/SC link when pcscd is not there: CTest points the client library at a socket that does
// not exist (PCSCLITE_CSOCK_NAME), so this runs anywhere, without root and without a rig.
#include "pcsc/systempcsc.h"

#include "card/commands.h"

#include <QTest>

class TestPcscService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("PCSCLITE_CSOCK_NAME"))
            QSKIP("needs PCSCLITE_CSOCK_NAME pointing at no socket (CTest sets it)");
    }

    // Every call says the same: pcscd is not running (its own code, never a serial line's 20).
    void noService()
    {
        SystemPcscLink link({{2, QString()}, {3, QStringLiteral("ACS ACR39U")}});
        QVERIFY(!link.SerialPortPresent(2));
        QCOMPARE(link.portFailure(2).problem, PortProblem::NoService);
        QCOMPARE(link.portFailure(2).device, QStringLiteral("czytnik PC/SC"));
        QCOMPARE(link.iInitializePort(3, 19200, 2, 2), kCodeServiceDown);
        QCOMPARE(link.portFailure(3).problem, PortProblem::NoService);
        QCOMPARE(link.portDevice(3), QStringLiteral("czytnik PC/SC ACS ACR39U"));
        QCOMPARE(commands::run(link, commands::kStatus), kCodeServiceDown);
        // A port not bound to PC/SC is no device of this link.
        QVERIFY(!link.SerialPortPresent(1));
        QCOMPARE(link.portFailure(1).problem, PortProblem::NoDevice);
        QCOMPARE(link.portDevice(1), QString());
    }
};

QTEST_GUILESS_MAIN(TestPcscService)
#include "tst_pcscservice.moc"
