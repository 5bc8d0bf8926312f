// Page texts as the service card takes them.

#include "service/karta/daneserwisowe.h"

#include <QTest>

// Checks the three conversions from page text to number against one shared table of texts. The
// data function lists each text with the 32-bit value expected for thresholds and gift prices and
// the byte expected for percents. Qt Test then runs the test function once per row, so a new case
// needs just a new row.
class TestDaneSerwisowe : public QObject
{
    Q_OBJECT

private slots:
    void konwersje_data();
    void konwersje();
};

void TestDaneSerwisowe::konwersje_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<quint32>("prog"); // also the gift price: the same 64-bit reading
    QTest::addColumn<int>("procent");

    QTest::newRow("plain") << "1000" << quint32(1000) << 232; // 1000 = 0x3E8
    // 999999999 = 0x3B9AC9FF, whose low byte 0xFF is the 255 expected as percent.
    QTest::newRow("top of the table") << "999999999" << quint32(999999999) << 255;
    QTest::newRow("empty") << "" << quint32(0) << 0;
    QTest::newRow("lone minus") << "-" << quint32(0) << 0;
    QTest::newRow("decimal comma") << "12,5" << quint32(0) << 0;
    QTest::newRow("percent above 99") << "150" << quint32(150) << 150;
    // 300 = 256 + 44: the low byte remains.
    QTest::newRow("percent wraps") << "300" << quint32(300) << 44;
    QTest::newRow("negative") << "-1" << quint32(0xFFFFFFFFu) << 255;
    QTest::newRow("2^32 + 5") << "4294967301" << quint32(5) << 0; // percent: beyond 32 bits
    QTest::newRow("24-bit top") << "16777215" << quint32(16777215) << 255;
    QTest::newRow("beyond 24 bits") << "16777217" << quint32(16777217) << 1;
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << quint32(0) << 0;
    QTest::newRow("blanks around") << " 42 " << quint32(42) << 42;
}

void TestDaneSerwisowe::konwersje()
{
    QFETCH(QString, tekst);
    QFETCH(quint32, prog);
    QFETCH(int, procent);
    QCOMPARE(progZTekstu(tekst), prog);
    QCOMPARE(prezentZTekstu(tekst), prog);
    // QCOMPARE wants both sides of one type.
    QCOMPARE(int(procentZTekstu(tekst)), procent);
}

QTEST_APPLESS_MAIN(TestDaneSerwisowe)
#include "tst_daneserwisowe.moc"
