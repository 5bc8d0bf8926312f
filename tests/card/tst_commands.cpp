// Running one command with the lengths of its table line, and little-endian packing.
#include "card/bytes.h"
#include "card/commands.h"
#include "simulator/simulatedlink.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QTest>

// Runs table commands through a SimulatedLink into a VirtualReader and compares the codes, the
// answer bytes and what the reader logged or stored; a last data-driven test checks the byte
// packing by itself. Each command test builds its own reader and link and opens the port before
// the first run, so no card state passes from one test to another.
class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void runReadsAnswers()
    {
        VirtualReader reader;
        reader.insertCard(VirtualReader::sampleServiceCard());
        SimulatedLink link(reader);
        QCOMPARE(link.iInitializePort(1, 19200, 2, 2), KodBledu(0));

        QByteArray answer;
        QCOMPARE(commands::run(link, commands::kReadPointValue, {}, &answer), KodBledu(0));
        QCOMPARE(answer, rawBytes({10, 0}));
        // The gift number goes out low byte first: 0x2C + 1 * 256 = 300, the last gift of the
        // table.
        QCOMPARE(commands::run(link, commands::kReadGift, rawBytes({0x2C, 1}), &answer),
                 KodBledu(0));
        QCOMPARE(answer, rawBytes({0x3F, 0x42, 0x0F})); // 999999
        QCOMPARE(commands::run(link, commands::kReadDiscountRow, rawBytes({2}), &answer),
                 KodBledu(0));
        // Row 2 is a four-byte row end, 0x01F4 = 500, followed by one byte of percent, 10.
        QCOMPARE(answer, rawBytes({0xF4, 0x01, 0, 0, 10}));
        // A write answers with no data.
        QCOMPARE(commands::run(link, commands::kWritePointValue, rawBytes({1, 2}), &answer),
                 KodBledu(0));
        QCOMPARE(answer, QByteArray());
        QCOMPARE(commands::run(link, commands::kWritePointValue, rawBytes({3, 4})), KodBledu(0));
        // The bytes 3, 4 are stored low byte first, giving 0x0403; the value also shows that the
        // second write replaced the first.
        QCOMPARE(reader.card().service.pointValue, std::uint16_t{0x0403});
    }

    void runSendsTheLineLength()
    {
        VirtualReader reader;
        reader.insertCard(VirtualReader::sampleCustomerCard());
        SimulatedLink link(reader);
        QCOMPARE(link.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        // Bytes beyond the send length stay behind; missing ones go out as zeros.
        QCOMPARE(commands::run(link, commands::kReadPointsRecord, rawBytes({2, 9, 9})),
                 KodBledu(0));
        QCOMPARE(reader.log.back().sent, rawBytes({2}));
        QCOMPARE(commands::run(link, commands::kWriteCustomerName, "AB"), KodBledu(0));
        QCOMPARE(reader.log.back().sent, QByteArray("AB") + QByteArray(30, '\0'));
    }

    void failedRunLeavesTheAnswer()
    {
        // No card is inserted: the port opens all the same, and the read then fails with 50.
        VirtualReader reader;
        SimulatedLink link(reader);
        QCOMPARE(link.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        QByteArray answer("kept");
        QCOMPARE(commands::run(link, commands::kReadCardNumber, {}, &answer), KodBledu(50));
        QCOMPARE(answer, QByteArray("kept"));
        link.UnInitializePort();
        // The status command needs no card, so the 20 here comes from the closed port alone.
        QCOMPARE(commands::run(link, commands::kStatus, {}, &answer), KodBledu(20));
        QCOMPARE(answer, QByteArray("kept"));
    }

    void littleEndian_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("le");
        QTest::addColumn<quint64>("back"); // what the bytes read as
        QTest::newRow("16 bits") << qint64(0x1234) << 2 << rawBytes({0x34, 0x12})
                                 << quint64(0x1234);
        // The value needs 37 bits, so a packing that went through 32 bits would lose the top byte
        // 0x1C.
        QTest::newRow("40 bits") << qint64(123456789012) << 5
                                 << rawBytes({0x14, 0x1A, 0x99, 0xBE, 0x1C})
                                 << quint64(123456789012);
        QTest::newRow("cut to 24 bits")
            << qint64(0x01ABCDEF) << 3 << rawBytes({0xEF, 0xCD, 0xAB}) << quint64(0xABCDEF);
        // The bytes read back unsigned: -2 in 40 bits becomes 2^40 - 2, with no sign extension.
        QTest::newRow("negative, two's complement")
            << qint64(-2) << 5 << rawBytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF}) << quint64(0xFFFFFFFFFE);
        QTest::newRow("zero width") << qint64(7) << 0 << QByteArray() << quint64(0);
    }
    void littleEndian()
    {
        QFETCH(qint64, value);
        QFETCH(int, width);
        QFETCH(QByteArray, le);
        QFETCH(quint64, back);
        QCOMPARE(bytes::toLeBytes(std::uint64_t(value), width), le);
        QCOMPARE(bytes::getLe(le, 0, width), std::uint64_t(back));
        // One byte in front makes the value start at offset 1, so a read that ignored its offset
        // would fail.
        const QByteArray shifted = QByteArray("x") + le;
        QCOMPARE(bytes::getLe(shifted, 1, width), std::uint64_t(back));
        // The width of toLe is a template argument, fixed at compile time, so only the five-byte
        // rows can be compared with it.
        if (width == 5) {
            const std::array<std::uint8_t, 5> a = bytes::toLe<5>(std::uint64_t(value));
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(a.data()), 5), le);
        }
    }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
