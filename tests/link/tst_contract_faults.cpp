// The contract's rows on faults: the reader's own codes and the codes of the link's failures,
// and the call after a fault.
#include "tst_contract.h"

#include "card/bytes.h"
#include "contractcalls.h"

#include <QElapsedTimer>
#include <QTest>

using namespace contract;

namespace {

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

// The reader's own codes, and the codes of the link's failures; a failed call leaves
// both reply buffers as they were.
void TestReaderLinkContract::failures_data()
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
                << impl << QString::fromLatin1(card) << QString::fromLatin1(fault) << call << code;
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

void TestReaderLinkContract::failures()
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
void TestReaderLinkContract::afterFault_data()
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

void TestReaderLinkContract::afterFault()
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
