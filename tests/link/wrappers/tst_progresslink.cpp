// The progress line of the card tool: one line per card command, naming what it carries and
// which item of how many; the calls themselves pass through unchanged.
#include "card/commands.h"
#include "link/wrappers/progresslink.h"
#include "simulator/simulatedlink.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QTest>

class TestProgressLink : public QObject
{
    Q_OBJECT

private slots:
    // An empty expected line means that the command shows no progress, as for the status command
    // and an unknown one.
    void lines_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("line");
        QTest::newRow("status") << 1 << QByteArray() << "";
        QTest::newRow("number") << 2 << QByteArray() << "Odczyt: Numer karty";
        QTest::newRow("name written") << 8 << QByteArray("JAN") << "Zapis: Nazwa klienta";
        QTest::newRow("record 3") << 5 << rawBytes({3}) << "Odczyt: Rekord 3/8";
        // The item number is sent low byte first: 0x2C + 0x01 * 256 = 300. The three bytes after
        // it don't appear in the line.
        QTest::newRow("gift 300 written")
            << 15 << rawBytes({0x2C, 0x01, 5, 0, 0}) << "Zapis: Prezent 300/300";
        QTest::newRow("row 10") << 11 << rawBytes({10}) << "Odczyt: Wiersz rabatu 10/10";
        QTest::newRow("transfer") << 19 << rawBytes({1, 0}) << "Zapis: Rozkaz";
        QTest::newRow("no such command") << int(kUnknownCommand) << QByteArray() << "";
    }
    void lines()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, sent);
        QTEST(ProgressLink::describe(std::uint8_t(command), sendBuffer(sent)), "line");
    }

    // Each command shows its line before it runs, and gets the inner link's answer.
    void passesOn()
    {
        VirtualReader reader;
        reader.insertCard(VirtualReader::sampleServiceCard());
        SimulatedLink simulated(reader);
        QStringList shown;
        // Appends the last call the simulated link has recorded at the moment the line is shown,
        // which reveals the order of line and command. calls.back() needs at least one entry, so
        // the port has to be opened before any command is run.
        ProgressLink link(simulated, [&](const QString& line) {
            shown << line + QStringLiteral(" po ") + QString::fromStdString(simulated.calls.back());
        });
        QCOMPARE(link.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        Buffer reply{};
        Buffer reply2{};
        QCOMPARE(
            runSequence(link, commands::kReadGift, reply, reply2, sendBuffer(rawBytes({150, 0}))),
            KodBledu(0));
        // Gift numbers start at 1 and the array at 0, so gift 150 is gifts[149]. Its points come
        // back in the second reply buffer as three bytes, lowest first.
        const std::uint32_t points = reader.card().service.gifts[149];
        QCOMPARE(frontOf(reply2, 3), rawBytes({int(points & 0xFF), int((points >> 8) & 0xFF),
                                               int((points >> 16) & 0xFF)}));
        // The last recorded call is still "open 1", so the line came before the read. It is also
        // the only line: opening the port shows none.
        QCOMPARE(shown, QStringList{"Odczyt: Prezent 150/300 po open 1"});
        link.UnInitializePort();
        QCOMPARE(simulated.calls.back(), std::string("close"));
    }
};

QTEST_GUILESS_MAIN(TestProgressLink)
#include "tst_progresslink.moc"
