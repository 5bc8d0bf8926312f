// mervo-karta as a program on a PC/SC reader (run inside tests/support/pcsc-rig.sh, mervo-sim
// --pcsc playing the card): a blank memory card formatted, then a data file written onto it and
// read back unchanged; a card pulled out while it is formatted.
#include "pcsccardsim.h"
#include "processrun.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every gift of a service data file given a price of its own; how many there were (none in a
// customer file).
int priceEveryGift(const QString& path)
{
    QString text = QString::fromLatin1(contents(path));
    static const QRegularExpression kGift(QStringLiteral("\\bprez(\\d+)=\\d+"));
    QString priced;
    qsizetype from = 0;
    int gifts = 0;
    for (const QRegularExpressionMatch& m : kGift.globalMatch(text)) {
        priced +=
            text.mid(from, m.capturedStart() - from) +
            QStringLiteral("prez%1=%2").arg(m.captured(1)).arg(1000 + 7 * m.captured(1).toInt());
        from = m.capturedEnd();
        ++gifts;
    }
    priced += text.mid(from);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(priced.toLatin1()) < 0)
        return -1;
    return gifts;
}

const QStringList kReader{"--port", "1=pcsc", "--siec", "7"};

} // namespace

class TestPcscProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!PcscCardSim::whyNoRig().isEmpty())
            QSKIP(qPrintable(PcscCardSim::whyNoRig()));
    }

    // formatuj on an unformatted card, then a data file of the demo reader's card written onto
    // it and read back: the file comes back byte for byte. The card carries the network asked
    // for: the station of network 0 refuses it.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("demoCard");
        QTest::addColumn<int>("gifts");
        QTest::addColumn<QStringList>("writeOptions");
        QTest::addColumn<QString>("done");
        QTest::newRow("klienta") << "klienta" << QStringList{"--karta", "klienta"} << 0
                                 << QStringList{"--punkty"}
                                 << "Sformatowano kartę klienta dla sieci 7.\n";
        QTest::newRow("serwisowa, 300 prezentów")
            << "serwisowa" << QStringList{"--karta", "serwisowa"} << 300 << QStringList{}
            << "Sformatowano kartę serwisową dla sieci 7.\n";
    }
    void roundTrip()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, demoCard);
        QFETCH(int, gifts);
        QFETCH(QStringList, writeOptions);
        QFETCH(QString, done);
        QTemporaryDir folder;
        const QString file = folder.filePath("karta.txt");
        const QString back = folder.filePath("z-karty.txt");
        QCOMPARE(runTool(QStringList{"czytaj", "--demo", "--cicho", file} + demoCard).exit, 0);
        QCOMPARE(priceEveryGift(file), gifts);

        PcscCardSim sim(QStringLiteral(MERVO_SIM_PATH), {"--insert", "unformatted"});
        QVERIFY(sim.ready());
        Result r = runTool(QStringList{"formatuj", word} + kReader);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, done);
        QCOMPARE(r.exit, 0);

        r = runTool(QStringList{"zapisz", "--cicho", file} + writeOptions + kReader);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exit, 0);
        r = runTool(QStringList{"czytaj", "--cicho", back} + kReader);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exit, 0);
        QCOMPARE(contents(back), contents(file));

        r = runTool({"porownaj", file, "--port", "1=pcsc"});
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.contains("BŁĘDNY NUMER SIECI NA KARCIE"), qPrintable(r.err));
    }

    // No --port: the search finds no serial reader, and the run names the PC/SC readers no port
    // is bound to and how to bind one, after the lines it has always printed. With two ports
    // bound to "pcsc" each takes a reader of its own: the one with the card, and the other.
    void searchAndBindings()
    {
        PcscCardSim sim(QStringLiteral(MERVO_SIM_PATH), {"--insert", "customer"});
        QVERIFY(sim.ready());
        QTemporaryDir folder;
        const QString file = folder.filePath("k.txt");
        Result r = runTool({"czytaj", file});
        QCOMPARE(r.exit, 2);
        const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.first().startsWith("mervo-karta: nie znaleziono czytnika na portach "
                                          "COM1..COM9: "),
                 qPrintable(r.err));
        QVERIFY2(
            lines.last().startsWith("mervo-karta: Czytnik") &&
                lines.last().contains("PC/SC bez portu COM: „" + PcscCardSim::readerName() + "”") &&
                lines.last().endsWith("– uruchom program z opcją --port N=pcsc (np. --port "
                                      "1=pcsc)"),
            qPrintable(r.err));

        r = runTool({"--porty", "--port", "1=pcsc", "--port", "2=pcsc"});
        QCOMPARE(r.exit, 0);
        QVERIFY2(r.out.contains("COM1 = " + PcscCardSim::readerName() + ": jest"),
                 qPrintable(r.out));
        QVERIFY2(r.out.contains("COM2 = Virtual PCD 00 01: jest"), qPrintable(r.out));
        // A name in another case, taken before the port bound to "pcsc" alone.
        r = runTool({"czytaj", "--cicho", file, "--port", "1=pcsc", "--port", "2=pcsc:virtual",
                     "--port", "2"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exit, 0);
    }

    // The card pulled out after the first field of the format: the run says it may be
    // half-formatted.
    void pulledOut()
    {
        PcscCardSim sim(QStringLiteral(MERVO_SIM_PATH), {"--insert", "unformatted"});
        QVERIFY(sim.ready());
        QVERIFY(sim.control(QStringLiteral("fault write 2 pull")));
        const Result r = runTool(QStringList{"formatuj", "serwisowa"} + kReader);
        QCOMPARE(r.exit, 2);
        QCOMPARE(r.err, "mervo-karta: formatowanie karty serwisowej przerwane: BRAK KARTY W "
                        "CZYTNIKU; karta mogła zostać sformatowana tylko częściowo – sformatuj ją "
                        "ponownie\n");
    }
};

QTEST_GUILESS_MAIN(TestPcscProcess)
#include "tst_pcscprocess.moc"
