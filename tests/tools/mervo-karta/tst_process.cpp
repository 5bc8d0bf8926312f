// mervo-karta as a program: exit codes and messages of bad input, the demo reader, the trace,
// and the whole serial path against mervo-sim on a pseudo-terminal, a batch included.
#include "customer/karta/kartaklienta.h"
#include "filesizelimit.h"
#include "processrun.h"
#include "serial/portlock.h"
#include "serial/pty.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

#include <poll.h>
#include <unistd.h>

namespace {

// A failed QVERIFY returns from this helper only: the failure is recorded, but the calling test
// goes on. The file is closed on return, so the tool started next sees the full contents.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The reader simulator on a pseudo-terminal, driven through its standard input.
struct Simulator
{
    explicit Simulator(const QString& card, const QStringList& more = {})
    {
        process.start(QStringLiteral(MERVO_SIM_PATH),
                      QStringList{QStringLiteral("--insert"), card} + more);
        const QString first = process.waitForStarted(5000) ? nextLine(process) : QString();
        if (first.startsWith(QLatin1String("PORT ")))
            port = QStringLiteral("1=") + first.mid(5);
    }
    ~Simulator()
    {
        process.write("quit\n");
        process.closeWriteChannel();
        if (!process.waitForFinished(2000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
    // One command; its answer.
    QString command(const QByteArray& line)
    {
        process.write(line + '\n');
        return nextLine(process);
    }

    QProcess process;
    QString port; // "1=/dev/pts/N"
};

const QByteArray kList = "numer;nazwa;nip;data_wazn\r\n"
                         "1001;ANNA NOWAK;526-000-12-46;2040-01-31\r\n"
                         "1002;JAN KOWALSKI;;2040-02-28\r\n"
                         "1003;ŁUCJA ŻAK;777-000-00-05;2040-03-31\r\n";

} // namespace

class TestProcess : public QObject
{
    Q_OBJECT

private slots:
    void helpAndVersion()
    {
        const Result help = runTool({"--help"});
        QCOMPARE(help.exit, 0);
        QVERIFY(help.out.contains("Kody wyjścia:"));
        QVERIFY(help.out.contains("seria LISTA.csv"));
        QCOMPARE(runTool({"--version"}).out, "mervo-karta 1.32\n");
    }

    // Each bad input: a Polish message on standard error and exit code 2 (1 for a list that
    // only checks).
    void badInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("message");
        QTest::newRow("nieznana opcja") << QStringList{"czytaj", "k.txt", "--szybko"} << 2
                                        << "mervo-karta: nieznana opcja: --szybko\nPomoc: "
                                           "mervo-karta --help\n";
        QTest::newRow("brak pliku")
            << QStringList{"zapisz", "--demo", "@/nie-ma.txt"} << 2
            << "mervo-karta: nie można odczytać pliku @/nie-ma.txt: plik nie "
               "istnieje\n";
        QTest::newRow("katalog zamiast pliku")
            << QStringList{"porownaj", "--demo", "@"} << 2
            << "mervo-karta: nie można odczytać pliku @: to nie jest "
               "zwykły plik\n";
        QTest::newRow("plik innego rodzaju")
            << QStringList{"zapisz", "--demo", "--karta", "serwisowa", "@/klient.txt"} << 2
            << "mervo-karta: zapis karty klienta: NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT SERWIS)\n";
        // A date a read could not give back (a file without one: the zero date) is refused
        // before the reader is asked anything, the card check included.
        QTest::newRow("data, której karta nie odda")
            << QStringList{"zapisz", "--demo", "--karta", "serwisowa", "@/bez-daty.txt"} << 2
            << "mervo-karta: zapis karty klienta: " +
                   dataPozaKarta(QDate(1899, 12, 30), zakresDatyWaznosci(QDate::currentDate())) +
                   "\n";
        QTest::newRow("lista: numer nie liczbą, NIP za długi")
            << QStringList{"seria", "--sprawdz-tylko", "@/zla.csv"} << 3
            << "mervo-karta: wiersz 1, numer: „12a” nie jest liczbą całkowitą bez znaku\n"
               "mervo-karta: wiersz 2, nip: 14 znaków, karta mieści 13\n";
        QTest::newRow("brak czytnika")
            << QStringList{"czytaj", "--port", "5=@/nie-ma-portu", "@/k.txt"} << 2
            << "mervo-karta: czytnik na porcie COM5 nie odpowiada: BRAK KOMUNIKACJI Z CZYTNIKIEM "
               "(TIMEOUT NADAWANIA)\n"
               "mervo-karta: COM5 = @/nie-ma-portu: nie ma takiego urządzenia\n";
        QTest::newRow("czytnik demonstracyjny bez karty")
            << QStringList{"czytaj", "--demo", "--demo-polecenie", "remove", "@/k.txt"} << 2
            << "mervo-karta: odczyt karty: BRAK KARTY W CZYTNIKU\n";
    }
    void badInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir folder;
        put(folder.filePath("klient.txt"),
            "[numery]\r\nnumer_karty=1\r\ndata_wazn=26-05-14\r\n[uzytkownik]\r\nnazwa=A\r\n");
        put(folder.filePath("bez-daty.txt"),
            "[numery]\r\nnumer_karty=1\r\n[uzytkownik]\r\nnazwa=A\r\n");
        put(folder.filePath("zla.csv"), "numer;nazwa;nip;data_wazn\n12a;A;;2040-01-01\n"
                                        "5;B;12345678901234;2040-01-01\n");
        for (QString& a : arguments)
            a.replace(QLatin1Char('@'), folder.path());
        const Result r = runTool(arguments);
        QTEST(r.exit, "exit");
        QCOMPARE(r.err, message.replace(QLatin1Char('@'), folder.path()));
    }

    // The demo reader: read, compare equal and different, a write the reader spoils.
    void demo()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("klient.txt");
        Result r = runTool({"czytaj", "--demo", file});
        QCOMPARE(r.exit, 0);
        QCOMPARE(
            r.out,
            QStringLiteral("Odczytano kartę klienta nr 123456789012 do pliku %1.\n").arg(file));
        r = runTool({"porownaj", "--demo", file});
        QCOMPARE(r.exit, 0);
        // Equality is told by the exit code alone; the output stays empty.
        QCOMPARE(r.out, QString());

        QByteArray text = contents(file);
        // Only the file changes, so the comparison must show 77 on the file's side and the old
        // number on the card's.
        text.replace("numer_karty=123456789012", "numer_karty=77");
        put(file, text);
        r = runTool({"porownaj", "--demo", file});
        QCOMPARE(r.exit, 1);
        QCOMPARE(r.out, "Numer karty: w pliku 77, na karcie 123456789012\n");

        // The fault changes the lowest bit of the number on its way to the card: 77 becomes 76.
        // The tool finds it by comparing the card with the file after the write, and answers 1,
        // not 2, because the write itself went through.
        r = runTool({"zapisz", "--demo", "--demo-polecenie", "fault 6 1 corrupt", file});
        QCOMPARE(r.exit, 1);
        QCOMPARE(r.err, QStringLiteral("mervo-karta: karta po zapisie różni się od danych pliku "
                                       "%1:\n  Numer karty: zapisano 77, na karcie 76\n")
                            .arg(file));
        // The same write without the fault succeeds, and --cicho suppresses the success line that
        // would otherwise be printed.
        r = runTool({"zapisz", "--demo", "--cicho", file});
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out + r.err, QString());
    }

    // The progress line goes to a terminal only: with standard error on a pseudo-terminal the
    // tool counts the gifts in place; on a pipe it writes nothing of the sort.
    void progressOnTerminal()
    {
        QTemporaryDir folder;
        PseudoTerminal terminal;
        QVERIFY(terminal.open());
        QProcess tool;
        // Must be set before start(). Only standard error goes to the terminal.
        tool.setStandardErrorFile(terminal.slavePath());
        tool.start(QStringLiteral(MERVO_KARTA_PATH),
                   {"czytaj", "--demo", "--karta", "serwisowa", folder.filePath("s.txt")});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        QByteArray shown;
        pollfd p{terminal.masterFd(), POLLIN, 0};
        // Two ways out: 200 ms without data, or a read that fails once the other end is closed and
        // the buffer is drained.
        while (::poll(&p, 1, 200) > 0) {
            char buf[4096];
            const ssize_t n = ::read(terminal.masterFd(), buf, sizeof buf);
            if (n <= 0)
                break;
            shown.append(buf, n);
        }
        // "\r" goes back to the start of the line and "\033[K" clears it, so each count overwrites
        // the one before. A count from the middle shows that progress is reported along the way,
        // not just at the end.
        QVERIFY(shown.contains(QStringLiteral("\r\033[KOdczyt: Prezent 150/300").toUtf8()));
        QVERIFY(shown.contains(QStringLiteral("\r\033[KOdczyt: Wiersz rabatu 10/10").toUtf8()));
        QVERIFY(shown.endsWith("\r\033[K")); // cleared at the end

        const Result piped =
            runTool({"czytaj", "--demo", "--karta", "serwisowa", folder.filePath("t.txt")});
        QCOMPARE(piped.exit, 0);
        QCOMPARE(piped.err, QString());
    }

    // Under a file-size limit a write past it fails as on a full disk, never ending the
    // program (SIGXFSZ): a trace that cannot grow is told once and the run goes on; a data file
    // that cannot be written is the command's failure, with the reason.
    void fileSizeLimit_data()
    {
        QTest::addColumn<bool>("trace"); // the trace full up to the limit, or the data file
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("err"); // "@": the test's folder
        const QString tooLarge = QStringLiteral("błąd systemu: plik osiągnął największy rozmiar, "
                                                "na jaki pozwala system");
        QTest::newRow("the trace")
            << true << 0
            << "mervo-karta: uwaga: nie można dopisać do pliku śladu @/slad.txt: " + tooLarge +
                   " – ślad nie będzie dalej zapisywany\n";
        QTest::newRow("the data file")
            << false << 2 << "mervo-karta: nie można zapisać pliku @/k.txt: " + tooLarge + "\n";
    }
    void fileSizeLimit()
    {
        QFETCH(bool, trace);
        QFETCH(int, exit);
        QFETCH(QString, err);
        QTemporaryDir folder;
        const QString traceFile = folder.filePath("slad.txt");
        const QString dataFile = folder.filePath("k.txt");
        constexpr int kLimit = 65536;
        QVERIFY(fillFile(traceFile, kLimit));
        QProcess p;
        limitFileSizeOf(p, trace ? kLimit : 100);
        p.start(QStringLiteral(MERVO_KARTA_PATH),
                QStringList{"czytaj", "--demo", dataFile} +
                    (trace ? QStringList{"--slad", traceFile} : QStringList{}));
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()), err.replace('@', folder.path()));
        QCOMPARE(p.exitCode(), exit);
        QCOMPARE(QFileInfo(traceFile).size(), kLimit);
        QCOMPARE(QFileInfo::exists(dataFile), trace);
    }

    // --slad: a line per call, both ways in hex, with the code's text.
    void trace()
    {
        QTemporaryDir folder;
        const QString trace = folder.filePath("slad.log");
        QCOMPARE(runTool({"czytaj", "--demo", "--slad", trace, folder.filePath("k.txt")}).exit, 0);
        // The fault makes the call whose first argument is 4 return code 24, so the read fails
        // with exit code 2 and the log gets a line with an error text.
        QCOMPARE(runTool({"czytaj", "--demo", "--demo-polecenie", "fault 4 1 code 24", "--slad",
                          trace, folder.filePath("l.txt")})
                     .exit,
                 2);
        const QString text = QString::fromUtf8(contents(trace));
        // Checks only the shape of the time stamp, down to milliseconds, since its value differs
        // from run to run.
        const QString stamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ");
        for (const QString& line :
             {QStringLiteral("iInitializePort\\(1, 19200, 2, 2\\) = 0"),
              QStringLiteral("RSSequenceMervo\\(1, 2, 0, 0\\) wysłano - odebrano 43 = 0"),
              QStringLiteral(
                  "RSSequenceMervo\\(2, 6, 0, 0\\) wysłano - odebrano 14 1A 99 BE 1C = 0"),
              QStringLiteral("RSSequenceMervo\\(5, 0, 1, 5\\) wysłano 08 odebrano FF C9 9A 3B = 0"),
              QStringLiteral("RSSequenceMervo\\(4, 33, 0, 0\\) wysłano - odebrano - = 24 NAK NA "
                             "SEKWENCJĘ STERUJĄCĄ")}) {
            // Anchored at both ends, so a pattern has to match a whole log line and extra text in
            // it would fail. The parentheses in the patterns are escaped because they are literal.
            const QRegularExpression re(QStringLiteral("(^|\n)") + stamp + line +
                                        QStringLiteral("\n"));
            QVERIFY2(re.match(text).hasMatch(), qPrintable(line));
        }
    }

    // The real serial path: mervo-sim behind a pseudo-terminal, the tool on --port 1=DEVICE.
    void againstSimulator()
    {
        Simulator sim(QStringLiteral("customer"));
        QVERIFY(!sim.port.isEmpty());
        QTemporaryDir folder;
        const QString file = folder.filePath("klient.txt");
        QCOMPARE(runTool({"czytaj", "--port", sim.port, file}).exit, 0);
        QByteArray text = contents(file);
        QVERIFY(text.contains("numer_karty=123456789012"));
        // The points section is changed so that the next write has something of its own to prove:
        // with --punkty the 5 must reach the card, and the comparison that follows reads it back
        // in a new process.
        text.replace("rekord0=100", "rekord0=5");
        put(file, text);
        QCOMPARE(runTool({"zapisz", "--punkty", "--port", sim.port, file}).exit, 0);
        QCOMPARE(runTool({"porownaj", "--port", sim.port, file}).exit, 0);

        // Armed after the good write and before the next one, so it hits only the second. The
        // lowest bit changes again: 5 arrives as 4.
        QCOMPARE(sim.command("fault 9 1 corrupt"), QStringLiteral("OK fault armed"));
        const Result r = runTool({"zapisz", "--punkty", "--port", sim.port, file});
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains("  Rekord 0: zapisano 5, na karcie 4\n"), qPrintable(r.err));
        // A separate run finds the same 4, so the wrong value is really on the card and not just
        // in the reading made after the write.
        const Result cmp = runTool({"porownaj", "--port", sim.port, file});
        QCOMPARE(cmp.exit, 1);
        QCOMPARE(cmp.out, "Rekord 0: w pliku 5, na karcie 4\n");
    }

    // A batch on the serial path, the test as the operator answering the tool's lines: three
    // rows, the second card's number spoilt; resumed from row 2.
    void batchAgainstSimulator()
    {
        Simulator sim(QStringLiteral("none"));
        QVERIFY(!sim.port.isEmpty());
        QTemporaryDir folder;
        const QString list = folder.filePath("karty.csv");
        put(list, kList);
        QCOMPARE(sim.command("fault 6 2 corrupt"), QStringLiteral("OK fault armed"));

        BatchOperator op;
        op.putInBlank = [&sim] { return sim.command("insert blank").startsWith("OK"); };
        op.takeOut = [&sim] { return sim.command("remove").startsWith("OK"); };
        const QStringList batch{"seria",    list, "--port",   sim.port,
                                "--odstep", "20", "--czekaj", "30"};

        QCOMPARE(op.run(batch), 1);
        QVERIFY(op.answered);
        const QStringList& lines = op.lines;
        QVERIFY2(lines.contains("Wiersz 2 (numer 1002, JAN KOWALSKI): RÓŻNICE: Numer karty: "
                                "zapisano 1002, na karcie 1003"),
                 qPrintable(lines.join('\n')));
        QVERIFY(lines.contains("Seria zakończona: zapisano 2 z 3 kart. Niezapisane wiersze: 2 "
                               "(różnice)."));
        const QString report = folder.filePath("karty-raport.csv");
        QStringList rows = QString::fromUtf8(contents(report)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 4);
        QVERIFY(rows[1].startsWith("1;1001;ANNA NOWAK;zapisano;;;;"));
        QVERIFY(rows[2].startsWith(
            "2;1002;JAN KOWALSKI;różnice;Numer karty: zapisano 1002, na karcie 1003;;;"));
        QVERIFY(rows[3].startsWith("3;1003;ŁUCJA ŻAK;zapisano;;;;"));

        // Resumed without --od, with a trace: the failed row alone.
        sim.command("remove");
        const QString trace = folder.filePath("slad.txt");
        QCOMPARE(op.run(batch + QStringList{"--slad", trace}), 0);
        QVERIFY(op.answered);
        rows = QString::fromUtf8(contents(report)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 5);
        QVERIFY(rows[4].startsWith("2;1002;JAN KOWALSKI;zapisano;;;;"));
        QVERIFY(lines.contains("Wiersze zapisane wcześniej według raportu, pomijam: 1, 3."));
        QString text = QString::fromUtf8(contents(trace));
        const QString header = text.section(u'\n', 0, 0);
        QVERIFY2(header.endsWith(QStringLiteral("mervo-karta " MERVO_VERSION
                                                ", polecenie: seria %1 --port %2 --odstep 20 "
                                                "--czekaj 30 --slad %3, czytnik: COM1 = %4")
                                     .arg(list, sim.port, trace, sim.port.mid(2))),
                 qPrintable(header));
        QVERIFY(text.contains(" seria: wiersz 2, numer 1002\n"));

        // The serial link repeats a command that got no answer; the trace shows each repeat.
        QCOMPARE(sim.command("fault 2 1 silent"), QStringLiteral("OK fault armed"));
        QCOMPARE(
            runTool({"czytaj", "--port", sim.port, "--slad", trace, folder.filePath("k.txt")}).exit,
            2);
        text = QString::fromUtf8(contents(trace));
        QVERIFY2(text.contains(" rozkaz 2: próba 2 z 3 (rozkaz ponownie) po: brak odpowiedzi\n"),
                 qPrintable(text));
    }

    // SIGTERM or SIGHUP during a card's write on the serial path: the card is finished and
    // recorded, the run ends with 128 and the signal's number; a second signal ends it at once
    // and the output and the report name the card as possibly half-written, or as written but
    // not checked. The simulator answers at 1200 baud, so that the signals come while the card
    // is being written.
    void signalsDuringACard_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("exit");
        QTest::newRow("SIGTERM") << SIGTERM << 1 << 143;
        QTest::newRow("SIGHUP") << SIGHUP << 1 << 129;
        QTest::newRow("SIGTERM twice") << SIGTERM << 2 << 143;
    }
    void signalsDuringACard()
    {
        QFETCH(int, signal);
        QFETCH(int, count);
        QFETCH(int, exit);
        Simulator sim(QStringLiteral("none"), {"--pace", "1200"});
        QVERIFY(!sim.port.isEmpty());
        QTemporaryDir folder;
        const QString list = folder.filePath("karty.csv");
        const QString trace = folder.filePath("slad.txt");
        put(list, kList);
        QProcess tool;
        tool.start(QStringLiteral(MERVO_KARTA_PATH),
                   {"seria", list, "--port", sim.port, "--odstep", "20", "--slad", trace});
        QVERIFY(tool.waitForStarted(5000));
        QString line;
        while (!(line = nextLine(tool)).endsWith(QStringLiteral("włóż czystą kartę.")))
            QVERIFY2(!line.isEmpty(), "no line asking for a card");
        sim.command("insert blank");
        // The expiry date written: the rest of the card is under way.
        QElapsedTimer clock;
        clock.start();
        while (!contents(trace).contains(" RSSequenceMervo(7, ") && clock.elapsed() < 5000)
            QTest::qWait(5);
        // Each signal on its own: one sent while the last is still pending would be lost in it.
        QByteArray notes;
        for (int i = 0; i < count; ++i) {
            QVERIFY(::kill(pid_t(tool.processId()), signal) == 0);
            clock.restart();
            while (!notes.contains(i == 0 ? "przerywam" : "natychmiast") &&
                   clock.elapsed() < 2000) {
                tool.waitForReadyRead(5);
                notes += tool.readAllStandardError();
            }
        }
        QVERIFY(tool.waitForFinished(10000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), exit);
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        const QStringList rows = QString::fromUtf8(contents(folder.filePath("karty-raport.csv")))
                                     .split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 2);
        const QString label = QStringLiteral("Wiersz 1 (numer 1001, ANNA NOWAK): ");
        if (count == 1) {
            QVERIFY2(rows[1].startsWith("1;1001;ANNA NOWAK;zapisano;;;;"), qPrintable(rows[1]));
            QVERIFY(out.contains(label + "zapisano."));
        } else {
            static const QRegularExpression kCut(
                "^1;1001;ANNA NOWAK;błąd;\"(karta mogła zostać zapisana tylko częściowo; zapis "
                "karty|karta zapisana, lecz nie sprawdzona; odczyt po zapisie) przerwany drugim "
                "sygnałem\";;;");
            QVERIFY2(kCut.match(rows[1]).hasMatch(), qPrintable(rows[1]));
            QVERIFY2(out.contains(label + "BŁĄD: " + rows[1].section(u'"', 1, 1)), qPrintable(out));
        }
        QVERIFY2(out.contains(QStringLiteral("Seria przerwana (sygnał %1); dalej: mervo-karta "
                                             "seria %2 --od %3")
                                  .arg(signal == SIGTERM ? "SIGTERM" : "SIGHUP", list)
                                  .arg(count == 1 ? 2 : 1)),
                 qPrintable(out));
    }

    // A lock file left empty by a run killed while it opened the port: a few seconds old, it
    // goes and the port opens; a fresh one stays, and the message says where it lies.
    void leftPortLock()
    {
        Simulator sim(QStringLiteral("customer"));
        QVERIFY(!sim.port.isEmpty());
        const QString device = sim.port.mid(2);
        const QString lock = serialLockPath(device);
        QVERIFY(!lock.isEmpty());
        QTemporaryDir folder;
        for (const int age : {0, 10}) {
            put(lock, {});
            const timespec times[2] = {{std::time(nullptr) - age, 0},
                                       {std::time(nullptr) - age, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(lock).constData(), times, 0), 0);
            const Result r = runTool({"czytaj", "--port", sim.port, folder.filePath("k.txt")});
            const bool left = QFile::exists(lock);
            const QString where = QFileInfo(lock).canonicalFilePath();
            QFile::remove(lock);
            if (age > 0) {
                QCOMPARE(r.exit, 0);
                QVERIFY(!left);
                continue;
            }
            QCOMPARE(r.exit, 2);
            QVERIFY(left);
            QVERIFY2(r.err.contains(QStringLiteral("COM1 = %1: urządzenie zajęte przez inny "
                                                   "program albo przez blokadę portu, którą "
                                                   "zostawił przerwany program (plik %2;")
                                        .arg(device, where)),
                     qPrintable(r.err));
        }
    }

    // Ctrl+C while the tool waits for a card: it ends at once, naming the row to resume from.
    void interrupt()
    {
        Simulator sim(QStringLiteral("none"));
        QVERIFY(!sim.port.isEmpty());
        QTemporaryDir folder;
        const QString list = folder.filePath("karty.csv");
        put(list, kList);
        QProcess tool;
        tool.start(QStringLiteral(MERVO_KARTA_PATH),
                   {"seria", list, "--port", sim.port, "--odstep", "20"});
        QVERIFY(tool.waitForStarted(5000));
        QString line;
        while (!(line = nextLine(tool)).endsWith(QStringLiteral("włóż czystą kartę.")))
            QVERIFY2(!line.isEmpty(), "no line asking for a card");
        QVERIFY(::kill(pid_t(tool.processId()), SIGINT) == 0);
        QVERIFY(tool.waitForFinished(5000));
        QCOMPARE(tool.exitCode(), 130);
        QVERIFY(QString::fromUtf8(tool.readAllStandardOutput())
                    .contains(QStringLiteral("Seria przerwana (Ctrl+C); dalej: "
                                             "mervo-karta seria %1 --od 1")
                                  .arg(list)));
    }
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
