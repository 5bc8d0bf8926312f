// mervo-sim --pcsc inside a PC/SC rig (tests/support/pcsc-rig.sh): what pcscd sees of the
// commands that change the card in the reader. A reset gives the card in the reader its new
// memory while it stays connected, so pcscd counts no event and a port opened afterwards reads
// the new card; a reset without a card in the reader, or to none, is an insertion or a removal.
#include "card/commands.h"
#include "pcsc/systempcsc.h"
#include "pcsccardsim.h"
#include "testsupport.h"

#include <QTest>

namespace {

constexpr std::uint8_t kCom = 1;

// The status byte a freshly opened port reads; -1 when the call fails.
int freshStatus()
{
    SystemPcscLink link({{kCom, PcscCardSim::readerName()}});
    if (link.iInitializePort(kCom, 19200, 2, 2) != 0)
        return -1;
    Buffer reply{};
    Buffer reply2{};
    if (runSequence(link, commands::kStatus, reply, reply2, sendBuffer({})) != 0)
        return -1;
    return reply[0];
}

} // namespace

class TestPcscSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!PcscCardSim::whyNoRig().isEmpty())
            QSKIP(qPrintable(PcscCardSim::whyNoRig()));
    }

    void resetKeepsTheCardConnected()
    {
        PcscCardSim sim(QStringLiteral(MERVO_SIM_PATH));
        QVERIFY(sim.ready());
        bool present = false;
        const int events = sim.events(present);
        QVERIFY(present);
        QCOMPARE(freshStatus(), 0x43);
        QVERIFY(sim.control(QStringLiteral("fault read 0 sw 6A81")));
        QVERIFY(sim.control(QStringLiteral("reset service")));
        QCOMPARE(freshStatus(), 0x45); // and no fault
        QVERIFY(sim.control(QStringLiteral("reset master")));
        QCOMPARE(freshStatus(), 0x49);
        QCOMPARE(sim.events(present), events);
        QVERIFY(present);

        QVERIFY(sim.control(QStringLiteral("reset none")));
        QCOMPARE(freshStatus(), 0x00);
        QVERIFY(sim.control(QStringLiteral("reset customer")));
        QCOMPARE(freshStatus(), 0x43);
        QVERIFY(sim.events(present) > events);
        QVERIFY(present);
    }
};

QTEST_GUILESS_MAIN(TestPcscSim)
#include "tst_pcscsim.moc"
