// The contract's rows on the port and on what a link says of itself: the port opened, closed
// and missing, the link's capabilities, its reader's name, whether the port is usable, the wait
// for a card. The main of the test program (tst_contract.h: its files and what each holds).
#include "tst_contract.h"

#include "contractcalls.h"

#include <QElapsedTimer>
#include <QTest>

using namespace contract;

std::unique_ptr<Rig> TestReaderLinkContract::makeRig(const QString& kind)
{
    if (kind == QLatin1String("serial"))
        return std::make_unique<SerialRig>();
    if (kind == QLatin1String("pcsc") || kind == kProtectedPcsc) {
        if (!m_pcscSim)
            m_pcscSim = std::make_unique<PcscCardSim>(QStringLiteral(MERVO_SIM_PATH));
        return std::make_unique<PcscRig>(*m_pcscSim, kind == kProtectedPcsc, m_protectedInReader);
    }
    if (wrapper(kind))
        return std::make_unique<WrappedRig>(kind);
    return std::make_unique<SimulatedRig>();
}

bool TestReaderLinkContract::openRig()
{
    QFETCH(QString, impl);
    m_rig = makeRig(impl);
    if (!m_rig->ready())
        return false;
    return m_rig->link().iInitializePort(kCom, 19200, 2, 2) == 0;
}

void TestReaderLinkContract::addImplColumn()
{
    QTest::addColumn<QString>("impl");
}

void TestReaderLinkContract::ports_data()
{
    addImplColumn();
    for (const QString& impl : kImplementations)
        QTest::newRow(qPrintable(impl)) << impl;
}

void TestReaderLinkContract::ports()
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

// What a link says its reader can do is what it says of the port, open or not, and the same
// through every link that wraps it.
void TestReaderLinkContract::capabilities_data()
{
    ports_data();
}

void TestReaderLinkContract::capabilities()
{
    QFETCH(QString, impl);
    QVERIFY(openRig());
    QCOMPARE(link().capabilities(kCom), capabilitiesOf(impl));
    link().UnInitializePort();
    QCOMPARE(link().capabilities(kCom), capabilitiesOf(impl));
}

// With Capability::ReaderName the open port's reader is named, with none it is not; a port
// with no reader is never named.
void TestReaderLinkContract::readerName_data()
{
    ports_data();
}

void TestReaderLinkContract::readerName()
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

// The port is usable from its opening until a call on it fails or it closes; a call that
// gets through makes it usable again, a port that did not open is not.
void TestReaderLinkContract::portUsable_data()
{
    ports_data();
}

void TestReaderLinkContract::portUsable()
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
void TestReaderLinkContract::waitForCard_data()
{
    ports_data();
}

void TestReaderLinkContract::waitForCard()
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

QTEST_GUILESS_MAIN(TestReaderLinkContract)
