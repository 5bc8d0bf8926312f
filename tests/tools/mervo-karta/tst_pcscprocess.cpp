// mervo-karta as a program on a PC/SC reader (run inside tests/support/pcsc-rig.sh, mervo-sim
// --pcsc playing the card): a blank memory card formatted, then a data file written onto it and
// read back unchanged; a card pulled out while it is formatted; formatuj on cards of every size
// answering past their end each way, blank, broken or formatted.
#include "pcsccardsim.h"
#include "processrun.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

// The refusal of a card that holds something, and the overwrite's line.
QString notBlank(const QString& held)
{
    return QStringLiteral("mervo-karta: karta nie jest pusta: %1 – użyj --nadpisz, aby sformatować "
                          "ją od nowa (jej dane przepadną)\n")
        .arg(held);
}

// A card too small for the format.
QString tooSmall(const QString& card, int bytes, int needed)
{
    return QStringLiteral("mervo-karta: formatowanie %1: karta ma za mało pamięci na format %1: "
                          "%2 bajtów, a potrzeba %3 (DANA PRZESŁANA DO CZYTNIKA POZA ZAKRESEM)\n")
        .arg(card)
        .arg(bytes)
        .arg(needed);
}

} // namespace

class TestPcscProcess : public QObject
{
    Q_OBJECT

    // The emulator of sizes() (the last test: a rig plays one card), started for its first row.
    std::unique_ptr<PcscCardSim> m_sim;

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

    // formatuj on cards of every size, answering past their end each way (one emulator, the
    // card changed by a reset): a card too small for the format and a card that holds something
    // refused, the card as it was; the rest formatted, with --nadpisz over what they held.
    void sizes_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString customer = QStringLiteral("karty klienta");
        const QString service = QStringLiteral("karty serwisowej");
        const QString doneCustomer = QStringLiteral("Sformatowano kartę klienta dla sieci 7.\n");
        const QString doneService = QStringLiteral("Sformatowano kartę serwisową dla sieci 7.\n");
        const QString broken =
            QStringLiteral("nagłówek z błędną sumą kontrolną (karta klienta, numer sieci 1)");
        QTest::newRow("24C01, wraps, klienta") << "unformatted 24C01 wrap" << QStringList{"klienta"}
                                               << 2 << "" << tooSmall(customer, 128, 256);
        QTest::newRow("24C01, 6B 00, klienta") << "unformatted 24C01 6B00" << QStringList{"klienta"}
                                               << 2 << "" << tooSmall(customer, 128, 256);
        QTest::newRow("24C02, wraps, klienta")
            << "unformatted 24C02 wrap" << QStringList{"klienta"} << 0 << doneCustomer << "";
        QTest::newRow("24C02, 6A 82, klienta")
            << "unformatted 24C02 6A82" << QStringList{"klienta"} << 0 << doneCustomer << "";
        QTest::newRow("24C02, wraps, serwisowa")
            << "unformatted 24C02 wrap" << QStringList{"serwisowa"} << 2 << ""
            << tooSmall(service, 256, 2048);
        QTest::newRow("24C04, 6A 82, serwisowa")
            << "unformatted 24C04 6A82" << QStringList{"serwisowa"} << 2 << ""
            << tooSmall(service, 512, 2048);
        QTest::newRow("24C04, wraps, serwisowa")
            << "unformatted 24C04 wrap" << QStringList{"serwisowa"} << 2 << ""
            << tooSmall(service, 512, 2048);
        QTest::newRow("24C04, FF past its end, serwisowa")
            << "unformatted 24C04 ff" << QStringList{"serwisowa"} << 2 << ""
            << "mervo-karta: formatowanie karty serwisowej: odczytana ponownie po formatowaniu "
               "karta nie zawiera tego, co na nią zapisano – ma mniej pamięci, niż pokazuje "
               "czytnik, albo jest uszkodzona\n";
        QTest::newRow("24C16, wraps, serwisowa")
            << "unformatted 24C16 wrap" << QStringList{"serwisowa"} << 0 << doneService << "";
        QTest::newRow("a broken header, 24C02, wraps")
            << "badheader 24C02 wrap" << QStringList{"klienta"} << 2 << "" << notBlank(broken);
        QTest::newRow("a broken header, 24C02, wraps, --nadpisz")
            << "badheader 24C02 wrap" << QStringList{"klienta", "--nadpisz"} << 0
            << "Karta nie była pusta: " + broken + " – formatowanie od nowa (--nadpisz).\n" +
                   doneCustomer
            << "";
        QTest::newRow("a broken header, 24C16, serwisowa")
            << "badheader 24C16 6B00" << QStringList{"serwisowa"} << 2 << "" << notBlank(broken);
        QTest::newRow("a customer card on a 24C16 made a service card, --nadpisz")
            << "customer" << QStringList{"serwisowa", "--nadpisz"} << 0
            << "Karta była już sformatowana: karta klienta, numer sieci 0 – formatowanie od nowa "
               "(--nadpisz).\n" +
                   doneService
            << "";
        QTest::newRow("a service card on a 24C16 made a customer card, --nadpisz")
            << "service" << QStringList{"klienta", "--nadpisz"} << 0
            << "Karta była już sformatowana: karta serwisowa, numer sieci 0 – formatowanie od "
               "nowa (--nadpisz).\n" +
                   doneCustomer
            << "";
        QTest::newRow("a customer card on a 24C02 made a service card, --nadpisz")
            << "customer 24C02 wrap" << QStringList{"serwisowa", "--nadpisz"} << 2
            << "Karta była już sformatowana: karta klienta, numer sieci 0 – formatowanie od nowa "
               "(--nadpisz).\n"
            << tooSmall(service, 256, 2048);
    }
    void sizes()
    {
        QFETCH(QString, card);
        QFETCH(QStringList, arguments);
        QFETCH(int, exit);
        QFETCH(QString, out);
        QFETCH(QString, err);
        if (!m_sim)
            m_sim = std::make_unique<PcscCardSim>(QStringLiteral(MERVO_SIM_PATH));
        QVERIFY(m_sim->ready());
        QVERIFY(m_sim->control(QStringLiteral("reset ") + card));
        const QByteArray before = m_sim->dump();
        const Result r = runTool(QStringList{"formatuj"} + arguments + kReader);
        QCOMPARE(r.err, err);
        QCOMPARE(r.out, out);
        QCOMPARE(r.exit, exit);
        if (exit != 0 && !card.endsWith(QLatin1String(" ff"))) {
            QCOMPARE(m_sim->dump(), before);
            return;
        }
        if (exit != 0) { // written, then found not kept: marked as being formatted
            QCOMPARE(m_sim->dump().left(5), QByteArray("MERV\xFF", 5));
            return;
        }
        // The card's header: this layout, the format asked for, network 7.
        const char format = arguments.first() == QLatin1String("klienta") ? 1 : 2;
        QCOMPARE(m_sim->dump().left(8),
                 QByteArray("MERV\x01", 5) + format + QByteArray("\x07\x00", 2));
    }
    void cleanupTestCase() { m_sim.reset(); }
};

QTEST_GUILESS_MAIN(TestPcscProcess)
#include "tst_pcscprocess.moc"
