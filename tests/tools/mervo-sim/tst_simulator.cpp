// mervo-sim as a program: its options, the memory card it plays to PC/SC while no driver is
// there yet, and a card file written before the cards became memories.
#include "card/commands.h"
#include "serial/portmap.h"
#include "serial/seriallink.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the simulator as a child process for the length of one test and talks to it line by line: a
// command goes to its standard input and one line of output is taken as the reply. The line the
// program prints on starting must be read with line() before the first answer(), or each later
// reply would be compared one step behind.
struct Sim
{
    explicit Sim(const QStringList& arguments)
    {
        process.start(QStringLiteral(MERVO_SIM_PATH), arguments);
        process.waitForStarted(5000);
    }
    ~Sim() { quitSimulator(process); }
    // Waits up to five seconds for a whole line. The loop is needed because waitForReadyRead can
    // return when only part of a line has come. After the time limit readLine gives whatever has
    // arrived, possibly nothing, so the caller's comparison fails instead of the test hanging.
    QByteArray line()
    {
        QElapsedTimer t;
        t.start();
        while (!process.canReadLine() && t.elapsed() < 5000)
            process.waitForReadyRead(100);
        return process.readLine().trimmed();
    }
    QByteArray answer(const char* command)
    {
        process.write(QByteArray(command) + '\n');
        return line();
    }
    QProcess process;
};

} // namespace

class TestSimulator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs wrongOptions() once for each row. The numbers lie just or well outside the port
    // range 1 to 65535, and the service mode row puts --pcsc second, so the clash must be found in
    // that order too.
    void wrongOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        QTest::newRow("port 0") << QStringList{"--pcsc", "0"} << "błędna wartość --pcsc";
        QTest::newRow("port 70000") << QStringList{"--pcsc", "70000"} << "błędna wartość --pcsc";
        QTest::newRow("pcsc with pace")
            << QStringList{"--pcsc", "35963", "--pace", "19200"} << "z --pcsc nie działają";
        QTest::newRow("pcsc with service mode")
            << QStringList{"--service-mode", "--pcsc", "35963"} << "z --pcsc nie działają";
        QTest::newRow("network 65536")
            << QStringList{"--network", "65536"} << "błędna wartość --network";
        QTest::newRow("network word")
            << QStringList{"--network", "sieć"} << "błędna wartość --network";
        QTest::newRow("network alone") << QStringList{"--network"} << "opcja wymaga wartości";
    }
    void wrongOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        QProcess sim;
        sim.start(QStringLiteral(MERVO_SIM_PATH), arguments);
        // The program has to end by itself; if it kept running with such options, this wait would
        // fail after five seconds.
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), 2);
        const QString err = QString::fromUtf8(sim.readAllStandardError());
        QVERIFY2(err.contains(says), qPrintable(err));
    }

    // With --pcsc and no driver listening the simulator waits for one and takes its commands;
    // service mode is the station's there.
    void pcscWithoutDriver()
    {
        // Nothing is expected to listen on port 1, so the simulator stays in its waiting state for
        // the whole test.
        Sim sim({QStringLiteral("--pcsc"), QStringLiteral("1"), QStringLiteral("--insert"),
                 QStringLiteral("unformatted")});
        QCOMPARE(sim.line(), QByteArray("PCSC 127.0.0.1:1"));
        QCOMPARE(sim.answer("port"), QByteArray("OK 127.0.0.1:1 waiting for the driver"));
        // The unformatted card is 2048 bytes of FF, so the reply carries 4096 hex digits.
        QCOMPARE(sim.answer("dump"), "OK " + QByteArray(2048, '\xFF').toHex());
        QCOMPARE(sim.answer("service-mode on"), QByteArray("ERR this reader has no service mode"));
        QCOMPARE(sim.answer("fault write 2 tear"), QByteArray("OK fault armed"));
        QCOMPARE(sim.answer("fault 2 1 code 50"), QByteArray("ERR bad fault"));
        QCOMPARE(sim.answer("remove"), QByteArray("OK removed"));
        // With the card out, the same command reports the missing card and no longer the wait for
        // the driver, so this check has to follow the removal.
        QCOMPARE(sim.answer("port"), QByteArray("OK 127.0.0.1:1 no card"));
        QCOMPARE(sim.answer("quit"), QByteArray("OK bye"));
        // The exit code means something only once the process has finished.
        QVERIFY(sim.process.waitForFinished(5000));
        QCOMPARE(sim.process.exitCode(), 0);
    }

    // A card file as mervo-sim wrote it before cards were memories still gives its cards.
    void oldCardFile()
    {
        // Declared before the simulator, so it is destroyed after it: the program has stopped by
        // the time the directory with its card file is removed.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("karty.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The gift list holds 300 entries, 299 repeated and one closing 9 without a comma. The
        // name is padded with spaces to 32 bytes before it is turned into hex.
        file.write("MERVO-SIM CARD 1\n"
                   "numer=0102030405\n"
                   "data=323731323331\n"
                   "nazwa=" +
                   QByteArray("ANNA").leftJustified(32, ' ').toHex() +
                   "\n"
                   "nip=" +
                   QByteArray("1234567890   ").toHex() +
                   "\n"
                   "punkty=1,2,3,4,5,6,7,8\n"
                   "prezenty=" +
                   QByteArray("9,").repeated(299) +
                   "9\n"
                   "prog=10,20,30,0,0,0,0,0,0,0\n"
                   "procent=1,2,3,0,0,0,0,0,0,0\n"
                   "przelicznik=77\n"
                   "konfiguracja=a152\n"
                   "rozkaz=00af\n");
        // Closing flushes the text to disk; the simulator started next could otherwise find an
        // incomplete file.
        file.close();
        Sim sim({QStringLiteral("--card"), path, QStringLiteral("--insert"),
                 QStringLiteral("service")});
        const QByteArray first = sim.line();
        QVERIFY2(first.startsWith("PORT "), first.constData());
        PortMap ports;
        // The first five characters are "PORT " with its space; the rest is the name that port
        // number 1 is bound to for the link.
        ports.bind(1, QString::fromLocal8Bit(first.mid(5)));
        SerialLink link(ports);
        QCOMPARE(link.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        QByteArray answer;
        QCOMPARE(commands::run(link, commands::kReadPointValue, {}, &answer), KodBledu(0));
        QCOMPARE(answer, rawBytes({77, 0}));
        // The gift number goes low byte first: 0x2C + 1 * 256 = 300, the last entry in the file.
        QCOMPARE(commands::run(link, commands::kReadGift, rawBytes({0x2C, 1}), &answer),
                 KodBledu(0));
        QCOMPARE(answer, rawBytes({9, 0, 0}));
        // The card is changed while the link stays open, so the reads below get the customer card
        // through the port opened for the service card.
        QCOMPARE(sim.answer("insert customer"), QByteArray("OK inserted customer"));
        QCOMPARE(commands::run(link, commands::kReadCardNumber, {}, &answer), KodBledu(0));
        QCOMPARE(answer, rawBytes({1, 2, 3, 4, 5}));
        QCOMPARE(commands::run(link, commands::kReadPointsRecord, rawBytes({8}), &answer),
                 KodBledu(0));
        QCOMPARE(answer, rawBytes({8, 0, 0, 0}));
        link.UnInitializePort();
    }
};

// Runs without a GUI application object, so the test needs no display.
QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
