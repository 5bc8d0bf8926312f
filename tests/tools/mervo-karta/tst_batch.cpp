// seria inside the test program: an operator who puts cards in when the tool waits for one
// and takes them out when asked; the cards written, the report, a failing card, a resumed run,
// cards refused, Ctrl+C.
#include "batchstation.h"

#include "batchlist.h"
#include "reader/karta.h"

#include <QDir>
#include <QTest>

#include <algorithm>
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(VirtualCard)

namespace {

using cardtool::kExitBadRows;
using cardtool::kExitDiffers;
using cardtool::kExitError;
using cardtool::kExitInterrupted;
using cardtool::kExitOk;
using cardtool::Waiting;

using namespace batchtest;

} // namespace

class TestBatch : public QObject
{
    Q_OBJECT

private slots:
    // The list's name comes back as typed in every line that names it, "%1" included.
    void listNameAsTyped()
    {
        Station s;
        const QString list = s.folder.filePath("karty%1%2.csv");
        QVERIFY(QFile::rename(s.list, list));
        s.list = list;
        QCOMPARE(s.run({"--sprawdz-tylko"}), kExitOk);
        QCOMPARE(s.tool.out.last(), "Lista " + list + ": wierszy poprawnych 3, błędnych 0.");
        s.reader.reader.injectFault({Fault::Kind::Corrupt, 6, 2, 0});
        QCOMPARE(s.run({}), kExitDiffers);
        QCOMPARE(s.tool.out.last(),
                 "Ponowienie niezapisanych: mervo-karta seria " + list + " --od 2");
    }

    // --tylko-chronione: the simulated reader's cards need no code: each row's card is refused
    // before any write, the report saying why and nothing of a half-written card.
    void protectedOnly()
    {
        Station s(kOneRow);
        QCOMPARE(s.run({"--tylko-chronione"}), kExitDiffers);
        QVERIFY(s.numbersWritten().isEmpty());
        const QStringList lines = reportLines(s.report);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(1).contains(OpisBledu(kCodeCardNotProtected)) &&
                     !lines.at(1).contains(QStringLiteral("częściowo")),
                 qPrintable(lines.at(1)));
    }

    void threeRowsOneFailing()
    {
        Station s;
        // The second card's number is spoilt on its way.
        s.reader.reader.injectFault({Fault::Kind::Corrupt, 6, 2, 0});
        QCOMPARE(s.run({}), kExitDiffers);
        QVERIFY2(s.tool.err.isEmpty(), qPrintable(s.tool.errors()));
        QCOMPARE(s.numbersWritten(), (QList<std::uint64_t>{1001, 1002, 1003}));
        QCOMPARE(reportLines(s.report),
                 (QStringList{kHeader, "1;1001;ANNA NOWAK;zapisano;;;",
                              "2;1002;JAN KOWALSKI;różnice;Numer karty: zapisano 1002, na karcie "
                              "1003;;",
                              "3;1003;ŁUCJA ŻAK;zapisano;;;"}));
        QVERIFY(s.tool.out.contains("Wiersz 1 (numer 1001, ANNA NOWAK): włóż czystą kartę."));
        QVERIFY(s.tool.out.contains("Wiersz 2 (numer 1002, JAN KOWALSKI): RÓŻNICE: Numer karty: "
                                    "zapisano 1002, na karcie 1003"));
        QVERIFY(s.tool.out.contains("Wiersz 1 (numer 1001, ANNA NOWAK): wyjmij kartę."));
        QCOMPARE(
            s.tool.out.mid(s.tool.out.size() - 2),
            (QStringList{"Seria zakończona: zapisano 2 z 3 kart. Niezapisane wiersze: 2 "
                         "(różnice).",
                         "Ponowienie niezapisanych: mervo-karta seria " + s.list + " --od 2"}));
        // Two cards taken out; the last one stays in the reader with row 3.
        QCOMPARE(s.issued.size(), std::size_t(2));
        QCOMPARE(numberOf(s.issued[0]), 1001u);
        const CustomerMemory& last = s.reader.reader.card().customer;
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(last.expiry.data()), 6),
                 QByteArray("400331"));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(last.nip.data()), 13),
                 QByteArray("777-000-00-05"));
        QCOMPARE(last.name[0], std::uint8_t(0x9D)); // Ł in code page 852

        // Resumed from row 2: row 2 on a new card; row 3, written by the run before, skipped.
        s.reader.reader.removeCard();
        s.reader.reader.log.clear();
        QCOMPARE(s.run({"--od", "2"}), kExitOk);
        QCOMPARE(s.numbersWritten(), QList<std::uint64_t>{1002});
        QVERIFY(s.tool.out.contains("Wiersze zapisane wcześniej według raportu, pomijam: 3."));
        QCOMPARE(reportLines(s.report).last(), "2;1002;JAN KOWALSKI;zapisano;;;");
        QCOMPARE(s.tool.out.last(), "Seria zakończona: zapisano 1 z 1 kart.");
    }

    // SIGTERM and SIGHUP stop a batch as Ctrl+C does: the card being written is finished and
    // recorded, and the run ends with 128 and the signal's number. A second signal ends it at
    // once: no reader command goes out after it, and the card it cut short is named as possibly
    // half-written on the output and in the report.
    void stoppedBySignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("secondAfter"); // commands since the first write; -1: none
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("result"); // of row 1, on the output and in the report
        QTest::newRow("SIGTERM") << SIGTERM << -1 << 143 << QString();
        QTest::newRow("SIGHUP") << SIGHUP << -1 << 129 << QString();
        QTest::newRow("SIGINT") << SIGINT << -1 << 130 << QString();
        QTest::newRow("SIGTERM, a second during the write")
            << SIGTERM << 2 << 143
            << "karta mogła zostać zapisana tylko częściowo; zapis karty przerwany drugim "
               "sygnałem";
        QTest::newRow("SIGHUP, a second during the read-back")
            << SIGHUP << 6 << 129
            << "karta zapisana, lecz nie sprawdzona; odczyt po zapisie przerwany drugim sygnałem";
    }
    void stoppedBySignals()
    {
        QFETCH(int, signal);
        QFETCH(int, secondAfter);
        QFETCH(int, exit);
        QFETCH(QString, result);
        Station s;
        // Commands since the first write of a card number (command 6); -1 before it.
        const auto sinceWrite = [&s] {
            const auto& log = s.reader.reader.log;
            const auto first =
                std::find_if(log.begin(), log.end(),
                             [](const VirtualReader::Call& c) { return c.command == 6; });
            return first == log.end() ? -1 : int(log.end() - first);
        };
        s.tool.stopSignal = [&] { return sinceWrite() > 0 ? signal : 0; };
        s.tool.stopNow = [&] { return secondAfter >= 0 && sinceWrite() >= secondAfter; };
        QCOMPARE(s.run({}), exit);
        const QString label = QStringLiteral("Wiersz 1 (numer 1001, ANNA NOWAK): ");
        const QString name = signal == SIGINT    ? QStringLiteral("Ctrl+C")
                             : signal == SIGTERM ? QStringLiteral("sygnał SIGTERM")
                                                 : QStringLiteral("sygnał SIGHUP");
        const QStringList report = reportLines(s.report);
        QCOMPARE(report.size(), 2);
        if (result.isEmpty()) {
            QVERIFY(s.tool.out.contains(label + "zapisano."));
            QCOMPARE(report.last(), "1;1001;ANNA NOWAK;zapisano;;;");
            QCOMPARE(s.numbersWritten(), QList<std::uint64_t>{1001});
        } else {
            QVERIFY2(s.tool.out.contains(label + "BŁĄD: " + result),
                     qPrintable(s.tool.out.join('\n')));
            QCOMPARE(report.last(), QStringLiteral("1;1001;ANNA NOWAK;błąd;\"%1\";;").arg(result));
            QCOMPARE(sinceWrite(), secondAfter); // nothing went out after the second signal
        }
        QCOMPARE(s.tool.out.last(),
                 QStringLiteral("Seria przerwana (%1); dalej: mervo-karta seria %2 --od %3")
                         .arg(name, s.list)
                         .arg(result.isEmpty() ? 2 : 1) +
                     (result.isEmpty() ? QString()
                                       : QStringLiteral(" (zapisze też wiersze z błędem: 1)")));
    }

    // Ctrl+C during the first card: the card is finished, the run ends; resumed with --od, the
    // first card put back in is refused (it is issued), the rest are written.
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
        QCOMPARE(s.tool.out.last(),
                 QStringLiteral("Seria przerwana (Ctrl+C); dalej: mervo-karta seria %1 --od 2")
                     .arg(s.list));
        QCOMPARE(reportLines(s.report), (QStringList{kHeader, "1;1001;ANNA NOWAK;zapisano;;;"}));

        // The operator takes the card out and puts it back in first.
        stop = false;
        s.stack.push_back(s.reader.reader.card());
        s.reader.reader.removeCard();
        s.reader.reader.log.clear();
        s.tool.onWait = [&s](Waiting what) { s.act(what); };
        QCOMPARE(s.run({"--od", "2"}), kExitOk);
        QCOMPARE(s.tool.err,
                 QStringList{"mervo-karta: uwaga: wiersz 2: karta ma już numer 1001, ANNA NOWAK "
                             "(zapisana z wiersza 1) – wyjmij ją i włóż czystą kartę."});
        QCOMPARE(s.numbersWritten(), (QList<std::uint64_t>{1002, 1003}));
        QCOMPARE(numberOf(s.issued[0]), 1001u); // the refused card, taken out unchanged
        QCOMPARE(reportLines(s.report),
                 (QStringList{kHeader, "1;1001;ANNA NOWAK;zapisano;;;",
                              "2;1002;JAN KOWALSKI;zapisano;;;", "3;1003;ŁUCJA ŻAK;zapisano;;;"}));
    }

    // A batch writes blank cards only: any other customer card is refused with what it holds,
    // and the row waits for the next card; --nadpisuj-wydane writes over it and the report
    // keeps what it held.
    void onlyBlankCards_data()
    {
        QTest::addColumn<VirtualCard>("card");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("reportLine");
        const QString written = QStringLiteral("1;1003;ŁUCJA ŻAK;zapisano;;");
        // JAN KOWALSKI ŁÓDŹ in code page 852.
        const QByteArray jan("JAN KOWALSKI \x9D\xE0\x44\x8D");
        QTest::newRow("wydana karta") << issuedCard(123456789012, jan) << false
                                      << "mervo-karta: uwaga: wiersz 1: karta ma już numer "
                                         "123456789012, JAN KOWALSKI ŁÓDŹ – wyjmij ją i włóż "
                                         "czystą kartę."
                                      << written + ";";
        QTest::newRow("numer bez nazwy")
            << issuedCard(5, {}) << false
            << "mervo-karta: uwaga: wiersz 1: karta ma już numer 5 – wyjmij ją i włóż czystą "
               "kartę."
            << written + ";";
        QTest::newRow("nazwa bez numeru")
            << issuedCard(0, "X") << false
            << "mervo-karta: uwaga: wiersz 1: karta ma już numer 0, X – wyjmij ją i włóż czystą "
               "kartę."
            << written + ";";
        QTest::newRow("nadpisana") << issuedCard(123456789012, jan) << true << QString()
                                   << written + "123456789012;JAN KOWALSKI ŁÓDŹ";
        // Blank means blank: number 0 and no name are not enough.
        std::array<std::uint32_t, commands::kPointsRecords> points{};
        points.fill(5000);
        QTest::newRow("NIP i punkty bez numeru")
            << blankWith("999", {}, points) << false
            << "mervo-karta: uwaga: wiersz 1: karta ma już numer 0, NIP 999, punkty (Rekord 0: "
               "5000, Rekord 1: 5000, Rekord 2: 5000, Rekord 3: 5000, Rekord 4: 5000, Rekord 5: "
               "5000, Rekord 6: 5000, Rekord 7: 5000) – wyjmij ją i włóż czystą kartę."
            << written + ";";
        QTest::newRow("jeden rekord punktów")
            << blankWith({}, {}, {0, 0, 0, 0, 0, 1, 0, 0}) << false
            << "mervo-karta: uwaga: wiersz 1: karta ma już numer 0, punkty (Rekord 5: 1) – "
               "wyjmij ją i włóż czystą kartę."
            << written + ";";
        QTest::newRow("sama data ważności")
            << blankWith({}, "260131") << false
            << "mervo-karta: uwaga: wiersz 1: karta ma już numer 0, datę ważności 26-01-31 – "
               "wyjmij ją i włóż czystą kartę."
            << written + ";";
        QTest::newRow("wydana karta z danymi")
            << blankWith("1-2", "261231", {0, 9, 0, 0, 0, 0, 0, 0}, issuedCard(77, "AB")) << false
            << "mervo-karta: uwaga: wiersz 1: karta ma już numer 77, AB, NIP 1-2, datę ważności "
               "26-12-31, punkty (Rekord 1: 9) – wyjmij ją i włóż czystą kartę."
            << written + ";";
        // What a blank card may hold: a NIP of zeros, a date of zero bytes.
        QTest::newRow("NIP z zer, data z bajtów zerowych")
            << blankWith("0000000000", QByteArray(6, '\0')) << false << QString() << written + ";";
    }
    void onlyBlankCards()
    {
        QFETCH(VirtualCard, card);
        QFETCH(bool, overwrite);
        QFETCH(QString, warning);
        Station s(kOneRow);
        s.stack.push_back(card);
        QCOMPARE(s.run(overwrite ? QStringList{"--nadpisuj-wydane"} : QStringList{}), kExitOk);
        QCOMPARE(s.tool.err, warning.isEmpty() ? QStringList{} : QStringList{warning});
        QCOMPARE(s.numbersWritten(), QList<std::uint64_t>{1003});
        // Refused: taken out unchanged, the row on the blank card that followed.
        QCOMPARE(s.issued.size(), std::size_t(warning.isEmpty() ? 0 : 1));
        if (!warning.isEmpty())
            QCOMPARE(s.issued[0].customer.nip, card.customer.nip); // taken out unchanged
        QCOMPARE(numberOf(s.reader.reader.card()), 1003u);
        QTEST(reportLines(s.report).last(), "reportLine");
    }

    // The shop's day: a list with bad rows, a spoilt write in row 2, Ctrl+C after row 4; the
    // resumed run writes the failed row and the rows not reached, each good row ends written
    // once, the bad rows are not reported again, and only then the exit code is 0.
    void shopSequence()
    {
        Station s("numer;nazwa;nip;data_wazn\n"
                  "2001;A;;2040-01-01\n"
                  "2002;B;;2040-01-01\n"
                  "20x3;C;;2040-01-01\n"
                  "2004;D;;2040-01-01\n"
                  "2005;E;;2040-01-01\n"
                  "2006;F;;2001-01-01\n"
                  "2007;G;;2040-01-01\n");
        s.reader.reader.injectFault({Fault::Kind::Corrupt, 6, 2, 0});
        s.tool.interrupted = [&s] { return s.numbersWritten().contains(2004); };
        QCOMPARE(s.run({"--pozwol-przeterminowane"}), kExitInterrupted);
        QCOMPARE(s.tool.err.size(), 1); // the bad number; the past date allowed
        QCOMPARE(s.tool.out.last(), QStringLiteral("Seria przerwana (Ctrl+C); dalej: mervo-karta "
                                                   "seria %1 --od 2 (zapisze też wiersze z "
                                                   "błędem: 2)")
                                        .arg(s.list));

        // Resumed without --od: the failed row and those not reached; row 3 is not told again.
        s.tool.interrupted = nullptr;
        s.reader.reader.removeCard();
        QCOMPARE(s.run({"--pozwol-przeterminowane"}), kExitOk);
        QVERIFY2(s.tool.err.isEmpty(), qPrintable(s.tool.errors()));
        QVERIFY(s.tool.out.contains("Wiersze błędne, zgłoszone już w raporcie: 3."));
        QCOMPARE(s.numbersWritten(),
                 (QList<std::uint64_t>{2001, 2002, 2004, 2002, 2005, 2006, 2007}));
        QCOMPARE(s.tool.out.last(), "Seria zakończona: zapisano 4 z 4 kart. Wiersze błędne listy: "
                                    "3.");
        const QStringList report = reportLines(s.report);
        QCOMPARE(report.size(), 1 + 1 + 3 + 4);
        for (const QString& row : QStringList{"1", "2", "4", "5", "6", "7"})
            QCOMPARE(report.filter(QRegularExpression("^" + row + ";.*;zapisano;")).size(), 1);
        QCOMPARE(report.filter(";niepoprawny;").size(), 1);
        QVERIFY(report.contains("2;2002;B;różnice;Numer karty: zapisano 2002, na karcie 2003;;"));
    }

    // A later --od does not lose a failed row: it is named at the end, and the exit code says
    // a row is not written.
    void failedRowBeforeFrom()
    {
        Station s;
        s.reader.reader.injectFault({Fault::Kind::Code, 8, 1, 24}); // the name of row 1
        QCOMPARE(s.run({}), kExitDiffers);
        QVERIFY(s.tool.out.contains(
            "Wiersz 1 (numer 1001, ANNA NOWAK): BŁĄD: karta mogła zostać zapisana tylko "
            "częściowo; zapis karty przerwany: NAK NA SEKWENCJĘ STERUJĄCĄ"));
        QVERIFY(reportLines(s.report).contains(
            "1;1001;ANNA NOWAK;błąd;\"karta mogła zostać zapisana tylko "
            "częściowo; zapis karty przerwany: NAK NA SEKWENCJĘ STERUJĄCĄ\";;"));
        s.reader.reader.removeCard();
        QCOMPARE(s.run({"--od", "3"}), kExitDiffers);
        QCOMPARE(
            s.tool.out.mid(s.tool.out.size() - 2),
            (QStringList{"Seria zakończona: zapisano 0 z 0 kart. Niezapisane wiersze: 1 "
                         "(błąd).",
                         "Ponowienie niezapisanych: mervo-karta seria " + s.list + " --od 1"}));
        QCOMPARE(s.run({}), kExitOk);
        QCOMPARE(numberOf(s.reader.reader.card()), 1001u);
    }

    // Bad rows are told and reported, never written; the others go on; exit 3.
    void badRowsSkipped()
    {
        Station s("numer,nazwa,nip,data_wazn\n1001,A,,2040-01-31\n12a,B,,2040-01-31\n"
                  "1003,C,12345678901234,2040-01-31\n1004,D,,2040-01-31\n");
        QCOMPARE(s.run({}), kExitBadRows);
        QCOMPARE(s.tool.err,
                 (QStringList{"mervo-karta: wiersz 2, numer: „12a” nie jest liczbą "
                              "całkowitą bez znaku",
                              "mervo-karta: wiersz 3, nip: 14 znaków, karta mieści 13"}));
        QCOMPARE(s.numbersWritten(), (QList<std::uint64_t>{1001, 1004}));
        QFile r(s.report);
        QVERIFY(r.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(r.readAll()).split("\r\n");
        QCOMPARE(lines[0], QString(kHeader).replace(u';', u',')); // the list's separator
        QVERIFY(lines[1].startsWith("2,12a,B,niepoprawny,numer: „12a” nie jest liczbą całkowitą"));
        QVERIFY(lines[2].startsWith("3,1003,C,niepoprawny,\"nip: 14 znaków, karta mieści 13\","));
        QVERIFY(lines[3].startsWith("1,1001,A,zapisano,,,,"));
        QVERIFY(lines[4].startsWith("4,1004,D,zapisano,,,,"));
    }

    // A list that is no regular file, or one over the size a list may have, is refused with
    // the reason before any reader command (and never waited on: a FIFO without a writer).
    void listRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString notFile = QStringLiteral("to nie jest zwykły plik");
        QTest::newRow("FIFO") << "fifo" << notFile;
        QTest::newRow("folder") << "folder" << notFile;
        QTest::newRow("link to a device") << "device" << notFile;
        QTest::newRow("over 16 MiB")
            << "large" << QStringLiteral("plik jest za duży (lista ma najwyżej 16 MiB)");
    }
    void listRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Station s;
        const QByteArray list = QFile::encodeName(s.list);
        if (kind == "large") {
            QVERIFY(QFile::resize(s.list, cardtool::kMaxListBytes + 1));
        } else {
            QVERIFY(QFile::remove(s.list));
            if (kind == "fifo")
                QCOMPARE(::mkfifo(list.constData(), 0600), 0);
            else if (kind == "folder")
                QVERIFY(QDir().mkdir(s.list));
            else
                QCOMPARE(::symlink("/dev/zero", list.constData()), 0);
        }
        QCOMPARE(s.run({}), kExitError);
        QCOMPARE(s.tool.err, QStringList{QStringLiteral("mervo-karta: nie można odczytać pliku "
                                                        "%1: %2")
                                             .arg(s.list, reason)});
        QVERIFY(s.reader.reader.log.empty());
        QVERIFY(!QFile::exists(s.report));
    }

    // A report of another layout is not added to.
    void foreignReportRefused()
    {
        Station s;
        QFile f(s.report);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("wiersz;numer;wynik;roznice;czas\r\n1;1001;zapisano;;2026-01-01 10:00:00\r\n");
        f.close();
        QCOMPARE(s.run({}), kExitError);
        QVERIFY2(s.tool.errors().contains("nie jest nagłówkiem raportu tej wersji programu"),
                 qPrintable(s.tool.errors()));
        QVERIFY(s.reader.reader.log.empty());
    }

    // --sprawdz-tylko: every row checked, no card asked for.
    void checkOnly_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("exit");
        QTest::newRow("poprawna") << kList << int(kExitOk);
        QTest::newRow("z błędem") << QByteArray("numer;nazwa;nip;data_wazn\n1;A;;2040-01-01\n"
                                                "x;B;;2040-01-01\n")
                                  << int(kExitBadRows);
    }
    void checkOnly()
    {
        QFETCH(QByteArray, list);
        Station s(list);
        QTEST(s.run({"--sprawdz-tylko"}), "exit");
        QVERIFY(s.reader.reader.log.empty());
        QVERIFY(!QFile::exists(s.report));
    }

    // A card of another kind is refused and must come out; the row waits for the next card.
    void otherCardRefused()
    {
        Station s(kOneRow);
        s.stack.push_back(VirtualReader::sampleServiceCard());
        QCOMPARE(s.run({}), kExitOk);
        QCOMPARE(s.tool.err,
                 QStringList{"mervo-karta: uwaga: wiersz 1: NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT "
                             "SERWIS) – wyjmij ją i włóż czystą kartę."});
        QCOMPARE(s.numbersWritten(), QList<std::uint64_t>{1003});
        QCOMPARE(s.issued.size(), std::size_t(1));
        QCOMPARE(s.issued[0].format, VirtualCard::Format::Service);
        QVERIFY(s.tool.sleeps > 0); // it polled, sleeping between
    }

    // The points columns go onto the card (cbNadpisywanie), empty cells as 0.
    void pointsColumns()
    {
        Station s("numer;nazwa;nip;data_wazn;punkty0;punkty1;punkty2;punkty3;punkty4;punkty5;"
                  "punkty6;punkty7\n7;A;;2040-01-01;1;2;;4;5;6;7;999999999\n");
        QCOMPARE(s.run({}), kExitOk);
        QCOMPARE(s.reader.reader.card().customer.points,
                 (std::array<std::uint32_t, 8>{1, 2, 0, 4, 5, 6, 7, 999999999u}));
    }

    // While the batch waits, it polls the open port with the status command alone: as many
    // polls as it takes, the port is opened the same number of times; the trace begins with
    // its header, marks the row and has one line per poll.
    void pollsKeepThePortOpen_data()
    {
        QTest::addColumn<int>("emptyPolls");
        QTest::newRow("card at once") << 0;
        QTest::newRow("after five polls") << 5;
    }
    void pollsKeepThePortOpen()
    {
        QFETCH(int, emptyPolls);
        Station s("numer;nazwa;nip;data_wazn\n1;A;;2040-01-01\n");
        int waits = 0;
        s.tool.onWait = [&](Waiting what) {
            if (++waits > emptyPolls)
                s.act(what);
        };
        const QString trace = s.folder.filePath("slad.txt");
        QCOMPARE(s.run({"--slad", trace}), kExitOk);
        const auto opens = std::count(s.reader.link.calls.begin(), s.reader.link.calls.end(),
                                      std::string("open 1"));
        QCOMPARE(opens, 4); // the search, the first poll, the write's and the read's card checks
        QFile f(trace);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.first().contains(QStringLiteral(" mervo-karta " MERVO_VERSION
                                                       ", polecenie: seria %1 --slad %2, "
                                                       "czytnik: ")
                                            .arg(s.list, trace)),
                 qPrintable(lines.first()));
        const qsizetype mark = lines.indexOf(QRegularExpression(".* seria: wiersz 1, numer 1$"));
        QVERIFY(mark > 0);
        const qsizetype write = lines.indexOf(QRegularExpression(".* RSSequenceMervo\\(6, .*"));
        // The polls up to the card, then the blank check (every field); the write's card check
        // opens the port again.
        const QStringList between = lines.mid(mark + 1, write - mark - 1);
        // The polls while the operator waits, the one that finds the card, the write's check.
        QCOMPARE(between.filter("RSSequenceMervo(1, ").size(), emptyPolls + 3);
        QCOMPARE(between.filter("iInitializePort").size(), 2);
    }

    // A port the link no longer calls usable (it vanished under a poll) is opened afresh by the
    // next poll, and the row is written; ports that stay usable are polled as they are.
    void portGoneWhileWaiting()
    {
        Station s("numer;nazwa;nip;data_wazn\n1;A;;2040-01-01\n");
        int waits = 0;
        s.tool.onWait = [&](Waiting what) {
            if (++waits == 2)
                s.reader.reader.injectFault({Fault::Kind::PortGone, 1, 1, 0});
            else if (waits > 3)
                s.act(what);
        };
        QCOMPARE(s.run({}), kExitOk);
        QCOMPARE(s.numbersWritten(), QList<std::uint64_t>{1});
        const auto opens = std::count(s.reader.link.calls.begin(), s.reader.link.calls.end(),
                                      std::string("open 1"));
        // The search, the first poll, the poll after the port vanished, the write's and the
        // read's card checks.
        QCOMPARE(opens, 5);
    }

    // A reader gone silent while a card is awaited: its unknown code with the number, and the
    // row to go on from.
    void readerGone()
    {
        Station s;
        s.tool.onWait = [&s](Waiting) {
            s.reader.reader.injectFault({Fault::Kind::Code, 1, 0, 77});
        };
        QCOMPARE(s.run({}), kExitError);
        QCOMPARE(s.tool.err,
                 QStringList{QStringLiteral("mervo-karta: czytnik przestał odpowiadać: NIEZNANY "
                                            "BŁĄD (kod 77); dalej: mervo-karta seria %1 --od 1")
                                 .arg(s.list)});
    }

    // The card not taken out within --czekaj: said so, with the row to go on from.
    void removalTimesOut()
    {
        Station s;
        s.tool.onWait = [&s](Waiting what) {
            if (what == Waiting::ForCard)
                s.act(what);
        };
        QCOMPARE(s.run({"--czekaj", "1"}), kExitError);
        QCOMPARE(s.tool.err,
                 QStringList{QStringLiteral("mervo-karta: nie doczekano się wyjęcia karty w ciągu "
                                            "1 s; dalej: mervo-karta seria %1 --od 2")
                                 .arg(s.list)});
    }
};

QTEST_GUILESS_MAIN(TestBatch)
#include "tst_batch.moc"
