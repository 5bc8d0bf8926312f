// seria inside the test program: an operator who puts cards in when the tool waits for one
// and takes them out when asked; the cards written, the report, a failing card, a resumed run,
// cards refused, Ctrl+C.
#include "toolrun.h"

#include "czytniktestowy.h"

#include "environment.h"
#include "link/bytes.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

namespace {

using cardtool::kExitDiffers;
using cardtool::kExitInterrupted;
using cardtool::kExitOk;
using cardtool::Waiting;

const QByteArray kList = "numer;nazwa;nip;data_wazn\r\n"
                         "1001;ANNA NOWAK;526-000-12-46;2027-01-31\r\n"
                         "1002;JAN KOWALSKI;;2027-02-28\r\n"
                         "1003;ŁUCJA ŻAK;777-000-00-05;2027-03-31\r\n";

// The report's lines without their times, which must be there.
QStringList reportLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("no report")};
    static const QRegularExpression kTime(
        QStringLiteral(";\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    QStringList out;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.isEmpty())
            continue;
        if (i > 0) {
            const QRegularExpressionMatch m = kTime.match(line);
            if (!m.hasMatch())
                return {QStringLiteral("no time: ") + line};
            line.chop(m.capturedLength());
        }
        out << line;
    }
    return out;
}

std::uint64_t numberOf(const VirtualCard& card)
{
    return bytes::getLe(card.customer.number.data(), 5);
}

// The reader, the list, and an operator with a stack of cards: when a card is awaited the
// next one goes in (a blank card once the stack is empty); when asked, the card comes out and
// is kept.
struct Station
{
    Station()
    {
        list = folder.filePath("karty.csv");
        report = folder.filePath("karty-raport.csv");
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the list");
        f.write(kList);
        tool.onWait = [this](Waiting what) { act(what); };
    }

    void act(Waiting what)
    {
        if (what == Waiting::ForCard && !reader.reader.hasCard()) {
            reader.reader.insertCard(stack.empty() ? VirtualReader::blankCustomerCard()
                                                   : stack.front());
            if (!stack.empty())
                stack.pop_front();
        } else if (what == Waiting::ForRemoval && reader.reader.hasCard()) {
            issued.push_back(reader.reader.card());
            reader.reader.removeCard();
        }
    }

    int run(QStringList arguments)
    {
        tool.out.clear();
        tool.err.clear();
        arguments.prepend(list);
        arguments.prepend(QStringLiteral("seria"));
        return tool.run(arguments, reader.link);
    }

    // Card numbers sent by the writes, in order.
    [[nodiscard]] QList<std::uint64_t> numbersWritten() const
    {
        QList<std::uint64_t> out;
        for (const VirtualReader::Call& c : reader.reader.log)
            if (c.command == 6)
                out << bytes::getLe(c.sent, 0, 5);
        return out;
    }

    CzytnikTestowy reader;
    QTemporaryDir folder;
    QString list;
    QString report;
    ToolRun tool;
    std::deque<VirtualCard> stack;
    std::vector<VirtualCard> issued; // cards taken out, in order
};

} // namespace

class TestBatch : public QObject
{
    Q_OBJECT

private slots:
    void threeRowsOneFailing()
    {
        Station s;
        // The second card's number is spoilt on its way.
        s.reader.reader.injectFault({Fault::Kind::Corrupt, 6, 2, 0});
        QCOMPARE(s.run({}), kExitDiffers);
        QVERIFY2(s.tool.err.isEmpty(), qPrintable(s.tool.errors()));
        QCOMPARE(s.numbersWritten(), (QList<std::uint64_t>{1001, 1002, 1003}));
        QCOMPARE(reportLines(s.report),
                 (QStringList{"wiersz;numer;wynik;roznice;czas", "1;1001;zapisano;",
                              "2;1002;różnice;Numer karty: zapisano 1002, na karcie 1003",
                              "3;1003;zapisano;"}));
        QVERIFY(s.tool.out.contains("Wiersz 1 (numer 1001): włóż kartę."));
        QVERIFY(s.tool.out.contains(
            "Wiersz 2 (numer 1002): RÓŻNICE: Numer karty: zapisano 1002, na karcie 1003"));
        QVERIFY(s.tool.out.contains("Wiersz 1: wyjmij kartę."));
        QCOMPARE(s.tool.out.last(), "Seria zakończona: zapisano 2 z 3 kart; wiersze błędne: 0.");
        // Two cards taken out; the last one stays in the reader with row 3.
        QCOMPARE(s.issued.size(), std::size_t(2));
        QCOMPARE(numberOf(s.issued[0]), 1001u);
        const CustomerMemory& last = s.reader.reader.card().customer;
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(last.expiry.data()), 6),
                 QByteArray("270331"));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(last.nip.data()), 13),
                 QByteArray("777-000-00-05"));
        QCOMPARE(last.name[0], std::uint8_t(0x9D)); // Ł in code page 852

        // Resumed from row 2: row 2 on a new card; row 3, written by the run before, skipped.
        s.reader.reader.removeCard();
        s.reader.reader.log.clear();
        QCOMPARE(s.run({"--od", "2"}), kExitOk);
        QCOMPARE(s.numbersWritten(), QList<std::uint64_t>{1002});
        QVERIFY(s.tool.out.contains(
            "Wiersz 3 (numer 1003): zapisany wcześniej według raportu, pomijam."));
        QCOMPARE(reportLines(s.report),
                 (QStringList{"wiersz;numer;wynik;roznice;czas", "1;1001;zapisano;",
                              "2;1002;różnice;Numer karty: zapisano 1002, na karcie 1003",
                              "3;1003;zapisano;", "2;1002;zapisano;"}));
    }

    // Ctrl+C during the first card: the card is finished, the run ends; resumed with --od, the
    // first card put back in is refused (its row is written), the rest are written.
    void interruptedAndResumed()
    {
        Station s;
        bool stop = false;
        s.tool.interrupted = [&stop] { return stop; };
        s.tool.onWait = [&s, &stop](Waiting what) {
            s.act(what);
            stop = what == Waiting::ForCard; // pressed while the first card goes in
        };
        QCOMPARE(s.run({}), kExitInterrupted);
        QCOMPARE(s.numbersWritten(), QList<std::uint64_t>{1001});
        QCOMPARE(s.tool.out.last(), QStringLiteral("Seria przerwana (Ctrl+C); dalsze wiersze: "
                                                   "mervo-karta seria %1 --od 2")
                                        .arg(s.list));
        QCOMPARE(reportLines(s.report),
                 (QStringList{"wiersz;numer;wynik;roznice;czas", "1;1001;zapisano;"}));

        // The operator takes the card out and puts it back in first.
        stop = false;
        s.stack.push_back(s.reader.reader.card());
        s.reader.reader.removeCard();
        s.reader.reader.log.clear();
        s.tool.onWait = [&s](Waiting what) { s.act(what); };
        QCOMPARE(s.run({"--od", "2"}), kExitOk);
        QCOMPARE(s.tool.err,
                 QStringList{"mervo-karta: uwaga: wiersz 2: karta ma już numer 1001 z zapisanego "
                             "wiersza 1; pomijam tę kartę – wyjmij ją."});
        QCOMPARE(s.numbersWritten(), (QList<std::uint64_t>{1002, 1003}));
        QCOMPARE(numberOf(s.issued[0]), 1001u); // the refused card, taken out unchanged
        QCOMPARE(reportLines(s.report),
                 (QStringList{"wiersz;numer;wynik;roznice;czas", "1;1001;zapisano;",
                              "2;1002;zapisano;", "3;1003;zapisano;"}));
    }

    // Bad rows are told and reported, never written; the others go on.
    void badRowsSkipped()
    {
        Station s;
        QFile f(s.list);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("numer,nazwa,nip,data_wazn\n1001,A,,2027-01-31\n12a,B,,2027-01-31\n"
                "1003,C,12345678901234,2027-01-31\n1004,D,,2027-01-31\n");
        f.close();
        QCOMPARE(s.run({}), kExitDiffers);
        QCOMPARE(s.tool.err,
                 (QStringList{"mervo-karta: wiersz 2, numer: „12a” nie jest liczbą "
                              "całkowitą bez znaku",
                              "mervo-karta: wiersz 3, nip: 14 znaków, karta mieści 13"}));
        QCOMPARE(s.numbersWritten(), (QList<std::uint64_t>{1001, 1004}));
        QFile r(s.report);
        QVERIFY(r.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(r.readAll()).split("\r\n");
        QCOMPARE(lines[0], "wiersz,numer,wynik,roznice,czas"); // the list's separator
        QVERIFY(lines[1].startsWith("2,12a,niepoprawny,numer: „12a” nie jest liczbą całkowitą"));
        QVERIFY(lines[2].startsWith("3,1003,niepoprawny,\"nip: 14 znaków, karta mieści 13\","));
        QVERIFY(lines[3].startsWith("1,1001,zapisano,,"));
        QVERIFY(lines[4].startsWith("4,1004,zapisano,,"));
    }

    // --sprawdz-tylko: every row checked, no card asked for.
    void checkOnly_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("exit");
        QTest::newRow("poprawna") << kList << int(kExitOk);
        QTest::newRow("z błędem") << QByteArray("numer;nazwa;nip;data_wazn\n1;A;;2027-01-01\n"
                                                "x;B;;2027-01-01\n")
                                  << int(kExitDiffers);
    }
    void checkOnly()
    {
        QFETCH(QByteArray, list);
        Station s;
        QFile f(s.list);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(list);
        f.close();
        QTEST(s.run({"--sprawdz-tylko"}), "exit");
        QVERIFY(s.reader.reader.log.empty());
        QVERIFY(!QFile::exists(s.report));
    }

    // A card of another kind is refused and must come out; the row waits for the next card.
    void otherCardRefused()
    {
        Station s;
        s.stack.push_back(VirtualReader::sampleServiceCard());
        QCOMPARE(s.run({"--od", "3"}), kExitOk);
        QCOMPARE(s.tool.err,
                 QStringList{"mervo-karta: uwaga: wiersz 3: NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT "
                             "SERWIS); pomijam tę kartę – wyjmij ją."});
        QCOMPARE(s.numbersWritten(), QList<std::uint64_t>{1003});
        QCOMPARE(s.issued.size(), std::size_t(1));
        QCOMPARE(s.issued[0].format, VirtualCard::Format::Service);
        QVERIFY(s.tool.sleeps > 0); // it polled, sleeping between
    }

    // The points columns go onto the card (cbNadpisywanie), empty cells as 0.
    void pointsColumns()
    {
        Station s;
        QFile f(s.list);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("numer;nazwa;nip;data_wazn;punkty0;punkty1;punkty2;punkty3;punkty4;punkty5;"
                "punkty6;punkty7\n7;A;;2027-01-01;1;2;;4;5;6;7;4294967295\n");
        f.close();
        QCOMPARE(s.run({}), kExitOk);
        QCOMPARE(s.reader.reader.card().customer.points,
                 (std::array<std::uint32_t, 8>{1, 2, 0, 4, 5, 6, 7, 4294967295u}));
    }
};

QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
