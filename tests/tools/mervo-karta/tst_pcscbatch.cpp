// mervo-karta seria as a program on a memory card reader over PC/SC, inside
// tests/support/pcsc-rig.sh: COM1 bound to the first PC/SC reader, the station's network 7,
// mervo-sim --pcsc playing the cards; the test is the operator putting a blank card in and
// taking it out when the tool asks.
#include "card/bytes.h"
#include "pcsccardsim.h"
#include "processrun.h"
#include "simulator/virtualreader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <vector>

namespace {

constexpr std::uint16_t kNetwork = 7;

const QByteArray kList = "numer;nazwa;nip;data_wazn\r\n"
                         "1001;ANNA NOWAK;526-000-12-46;2040-01-31\r\n"
                         "1002;JAN KOWALSKI;;2040-02-28\r\n"
                         "1003;ŁUCJA ŻAK;777-000-00-05;2040-03-31\r\n";

// What each row of kList puts on its card: the name in code page 852, the date as yymmdd.
struct CardRow
{
    std::uint64_t number;
    QByteArray name852;
    QByteArray nip;
    QByteArray expiry;
};
const std::array<CardRow, 3> kCards{{
    {1001, "ANNA NOWAK", "526-000-12-46", "400131"},
    {1002, "JAN KOWALSKI", "", "400228"},
    {1003,
     "\x9DUCJA \xBD"
     "AK",
     "777-000-00-05", "400331"},
}};

// A blank-filled field of the card, its bytes as they are.
template <std::size_t N> QByteArray field(const std::array<std::uint8_t, N>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(N));
}

// The operator at the station: runs mervo-karta to its end, putting a blank card in when it
// asks for one and taking the card out when asked, what the card holds noted first.
struct Operator
{
    explicit Operator(PcscCardSim& cards) : sim(cards) {}

    // The tool's exit code; -1 when it did not start or did not end normally.
    int run(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral(MERVO_KARTA_PATH), arguments);
        if (!tool.waitForStarted(5000))
            return -1;
        while (tool.state() == QProcess::Running || tool.canReadLine()) {
            const QString line = nextLine(tool);
            if (line.isEmpty())
                continue;
            lines << line;
            if (line.endsWith(QStringLiteral("włóż czystą kartę."))) {
                answered = answered && sim.control(QStringLiteral("insert blank"));
            } else if (line.endsWith(QStringLiteral("wyjmij kartę."))) {
                issued.push_back(VirtualReader::cardOf(sim.dump(), kNetwork));
                answered = answered && sim.control(QStringLiteral("remove"));
            }
        }
        (void)tool.waitForFinished(5000); // false when it has ended already
        lines << QString::fromUtf8(tool.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

    PcscCardSim& sim;
    QStringList lines; // its standard output, then its standard error
    std::vector<VirtualCard> issued;
    bool answered = true; // every card went in and out as asked
};

} // namespace

class TestPcscBatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!PcscCardSim::whyNoRig().isEmpty())
            QSKIP(qPrintable(PcscCardSim::whyNoRig()));
    }

    // Three rows, three blank cards: each written, checked and reported "zapisano"; each card
    // holds its row, made for the station's network.
    void blankCards()
    {
        PcscCardSim sim(QStringLiteral(MERVO_SIM_PATH),
                        {QStringLiteral("--network"), QString::number(kNetwork),
                         QStringLiteral("--insert"), QStringLiteral("none")});
        QVERIFY(sim.ready());
        QTemporaryDir folder;
        const QString list = folder.filePath("karty.csv");
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kList);
        f.close();

        Operator op(sim);
        const int exitCode =
            op.run({"seria", list, "--port", "1=pcsc", "--siec", QString::number(kNetwork),
                    "--odstep", "20", "--czekaj", "30"});
        const QString all = op.lines.join(u'\n');
        QVERIFY2(op.answered, qPrintable(all));
        QVERIFY2(exitCode == 0, qPrintable(all));
        QVERIFY2(op.lines.contains(QStringLiteral("Seria zakończona: zapisano 3 z 3 kart.")),
                 qPrintable(all));

        QFile report(folder.filePath("karty-raport.csv"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QStringList rows =
            QString::fromUtf8(report.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 4);
        QVERIFY2(rows[1].startsWith("1;1001;ANNA NOWAK;zapisano;;;;"), qPrintable(rows[1]));
        QVERIFY2(rows[2].startsWith("2;1002;JAN KOWALSKI;zapisano;;;;"), qPrintable(rows[2]));
        QVERIFY2(rows[3].startsWith("3;1003;ŁUCJA ŻAK;zapisano;;;;"), qPrintable(rows[3]));

        // The last card is not asked out: it is still in the reader.
        op.issued.push_back(VirtualReader::cardOf(sim.dump(), kNetwork));
        const std::vector<VirtualCard>& issued = op.issued;
        QCOMPARE(issued.size(), std::size_t(3));
        for (std::size_t i = 0; i < issued.size(); ++i) {
            const CustomerMemory& card = issued[i].customer;
            const CardRow& row = kCards[i];
            QCOMPARE(issued[i].format, VirtualCard::Format::Customer);
            QVERIFY(issued[i].networkCorrect);
            QCOMPARE(bytes::getLe(card.number.data(), 5), row.number);
            QCOMPARE(field(card.name), row.name852.leftJustified(32, ' '));
            QCOMPARE(field(card.nip), row.nip.leftJustified(13, ' '));
            QCOMPARE(field(card.expiry), row.expiry);
        }
    }
};

QTEST_GUILESS_MAIN(TestPcscBatch)
#include "tst_pcscbatch.moc"
