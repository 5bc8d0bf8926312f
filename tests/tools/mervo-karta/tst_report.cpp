// The batch report as the run's memory: a line on disk whole or not at all (a full disk stops
// the run before another card, and the resume writes every remaining row once), a line cut
// short at its end cut off on resume with the row's card compared before it is written again,
// one run at a time, only a report of this list read, formulas written as text.
#include "batchstation.h"

#include "filesizelimit.h"
#include "report.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

#include <sys/file.h>
#include <sys/mount.h>

namespace {

using cardtool::kExitError;
using cardtool::kExitInterrupted;
using cardtool::kExitOk;

using namespace batchtest;

// A list of `rows` customers, numbers 5001 on.
QByteArray longList(int rows)
{
    QByteArray text = "numer;nazwa;nip;data_wazn\r\n";
    for (int r = 1; r <= rows; ++r)
        text += QByteArray::number(5000 + r) + ";KLIENT NUMER " + QByteArray::number(r) +
                ";;2040-01-01\r\n";
    return text;
}

QList<std::uint64_t> numbers(int from, int to)
{
    QList<std::uint64_t> out;
    for (int r = from; r <= to; ++r)
        out << 5000 + std::uint64_t(r);
    return out;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The report's last line cut short, as by a run killed while it wrote it: `keep` bytes of it.
void cutLastLine(const QString& path, int keep)
{
    QByteArray bytes = contents(path);
    const qsizetype start = bytes.lastIndexOf("\r\n", bytes.size() - 3) + 2;
    bytes.truncate(start + keep);
    writeFile(path, bytes);
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    // The report cannot take a row's line: the run stops at once, before another card, exit 2,
    // naming the row whose card is written but not recorded; the report ends in its last whole
    // line. Resumed with room again, the card still in the reader is that row's, equal to it:
    // recorded, not written again; every later row is written once.
    void fullDiskStopsTheRun_data()
    {
        QTest::addColumn<bool>("tmpfs");
        QTest::newRow("file size limit") << false;
        QTest::newRow("full tmpfs") << true;
    }
    void fullDiskStopsTheRun()
    {
        QFETCH(bool, tmpfs);
        constexpr int kRows = 200;
        Station s(longList(kRows));
        QStringList options;
        std::optional<FileSizeLimit> limit;
        const QByteArray disk = QFile::encodeName(s.folder.filePath("dysk"));
        const auto unmount = qScopeGuard([&] {
            if (tmpfs)
                ::umount2(disk.constData(), MNT_DETACH);
        });
        if (tmpfs) {
            QVERIFY(QDir().mkpath(s.folder.filePath("dysk")));
            if (::geteuid() != 0 || !mountSmallDisk(s.folder.filePath("dysk"), "size=8k"))
                QSKIP("a tmpfs of its own needs root and a mount namespace");
            s.report = s.folder.filePath("dysk/karty-raport.csv");
            options << "--raport" << s.report;
        } else {
            limit.emplace(2000);
        }
        QCOMPARE(s.run(options), kExitError);
        limit.reset();
        const QStringList lines = reportLines(s.report);
        const int failed = lines.size(); // the header, then rows 1 to failed - 1
        QVERIFY2(failed > 10 && failed < kRows, qPrintable(QString::number(failed)));
        QVERIFY(contents(s.report).endsWith("\r\n"));
        QCOMPARE(lines.last(), QStringLiteral("%1;%2;KLIENT NUMER %1;zapisano;;;")
                                   .arg(failed - 1)
                                   .arg(5000 + failed - 1));
        QCOMPARE(s.numbersWritten(), numbers(1, failed)); // nothing after the failed row
        const QString label =
            QStringLiteral("Wiersz %1 (numer %2, KLIENT NUMER %1)").arg(failed).arg(5000 + failed);
        QCOMPARE(s.tool.err.size(), 2);
        QVERIFY2(s.tool.err[0].startsWith(
                     QStringLiteral("mervo-karta: nie można dopisać wiersza %1 do raportu %2: %3")
                         .arg(failed)
                         .arg(s.report, tmpfs ? "brak miejsca na dysku"
                                              : "błąd systemu: plik osiągnął największy rozmiar")),
                 qPrintable(s.tool.err[0]));
        QCOMPARE(s.tool.err[1],
                 QStringLiteral("mervo-karta: %1: karta została zapisana, lecz raport tego nie "
                                "pokazuje; seria zatrzymana przed następną kartą. Karta tego "
                                "wiersza zostanie przy wznowieniu porównana z wierszem, jeśli "
                                "będzie w czytniku; dalej: mervo-karta seria %2 --od %3")
                     .arg(label, s.list)
                     .arg(failed));

        if (tmpfs)
            QCOMPARE(::mount(nullptr, disk.constData(), nullptr, MS_REMOUNT, "size=1m"), 0);
        s.reader.reader.log.clear();
        QCOMPARE(s.run(options), kExitOk);
        QCOMPARE(s.numbersWritten(), numbers(failed + 1, kRows));
        QVERIFY(s.tool.out.contains(label + ": karta w czytniku ma już numer tego wiersza i "
                                            "zgadza się z nim w każdym polu (zapisana przez "
                                            "przerwane uruchomienie) – nie zapisuję jej "
                                            "ponownie."));
        const QStringList all = reportLines(s.report);
        QCOMPARE(all.size(), 1 + kRows);
        for (int r = 1; r <= kRows; ++r)
            QVERIFY(all[r].startsWith(QStringLiteral("%1;%2;").arg(r).arg(5000 + r)));
        QCOMPARE(all[failed], QStringLiteral("%1;%2;KLIENT NUMER %1;zapisano;karta zapisana "
                                             "wcześniej, zgodna z wierszem – nie zapisano jej "
                                             "ponownie;;")
                                  .arg(failed)
                                  .arg(5000 + failed));
    }

    // A run killed while it wrote row 2's line, its card in the reader: the resume cuts the
    // line off, quoting it, and compares the card with the row before writing anything. A card
    // written whole is recorded; one half-written (its name failed) is written again; so is one
    // whose whole line says it may be half-written.
    void lineCutShortOnResume_data()
    {
        QTest::addColumn<bool>("nameFails"); // row 2's name write fails: a half-written card
        QTest::addColumn<int>("keep");       // bytes kept of row 2's line; -1: the whole line
        QTest::addColumn<QList<std::uint64_t>>("resumeWrites");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("written whole, line cut")
            << false << 14 << QList<std::uint64_t>{1003} << "2;1002;JAN KOW";
        QTest::newRow("half-written, line cut")
            << true << 25 << QList<std::uint64_t>{1002, 1003} << "2;1002;JAN KOWALSKI;błą";
        QTest::newRow("half-written, its line whole")
            << true << -1 << QList<std::uint64_t>{1002, 1003} << "";
    }
    void lineCutShortOnResume()
    {
        QFETCH(bool, nameFails);
        QFETCH(int, keep);
        QFETCH(QString, fragment);
        Station s;
        if (nameFails)
            s.reader.reader.injectFault({Fault::Kind::Code, 8, 2, 24});
        s.tool.interrupted = [&s] { return s.numbersWritten().contains(1002); };
        QCOMPARE(s.run({}), kExitInterrupted);
        if (keep >= 0)
            cutLastLine(s.report, keep);
        s.tool.interrupted = nullptr;
        s.reader.reader.log.clear();
        QCOMPARE(s.run({}), kExitOk);
        QTEST(s.numbersWritten(), "resumeWrites");
        const QString cut =
            QStringLiteral("mervo-karta: uwaga: raport %1 kończył się niepełnym wierszem „%2” "
                           "(zapis przerwany); usunięto go. Karta wiersza 2 mogła zostać "
                           "zapisana: jeśli w czytniku będzie karta z numerem tego wiersza, "
                           "zostanie porównana z wierszem, zanim cokolwiek zostanie zapisane.")
                .arg(s.report, fragment);
        QCOMPARE(s.tool.err, fragment.isEmpty() ? QStringList{} : QStringList{cut});
        QCOMPARE(s.tool.out.contains("Wiersz 2 (numer 1002, JAN KOWALSKI): karta w czytniku ma "
                                     "numer tego wiersza, lecz różni się od niego (Nazwa "
                                     "klienta: w wierszu „JAN KOWALSKI”, na karcie „”) – "
                                     "zapisuję ją ponownie."),
                 nameFails);
        const QStringList report = reportLines(s.report);
        QCOMPARE(report.filter(QRegularExpression("^2;1002;JAN KOWALSKI;zapisano;")).size(), 1);
        QCOMPARE(report.filter(QRegularExpression("^3;1003;.*;zapisano;")).size(), 1);
        QVERIFY(contents(s.report).endsWith("\r\n"));
        QCOMPARE(numberOf(s.reader.reader.card()), 1003u);
    }

    // A report holding only its header cut short: taken off, the header written anew.
    void headerCutShort()
    {
        Station s(kOneRow);
        writeFile(s.report, "wiersz;numer;naz");
        QCOMPARE(s.run({}), kExitOk);
        QCOMPARE(s.tool.err, QStringList{QStringLiteral("mervo-karta: uwaga: raport %1 kończył "
                                                        "się niepełnym wierszem „wiersz;numer;"
                                                        "naz” (zapis przerwany); usunięto go.")
                                             .arg(s.report)});
        QCOMPARE(reportLines(s.report), (QStringList{kHeader, "1;1003;ŁUCJA ŻAK;zapisano;;;"}));
    }

    // A second run on a report another run holds is refused before any card.
    void secondRunRefused()
    {
        Station s;
        QFile held(s.report);
        QVERIFY(held.open(QIODevice::ReadWrite));
        QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
        QCOMPARE(s.run({}), kExitError);
        QCOMPARE(s.tool.err,
                 QStringList{QStringLiteral("mervo-karta: raport %1 jest w użyciu: pisze do niego "
                                            "inna seria (inne uruchomienie mervo-karta) – "
                                            "poczekaj, aż się skończy, albo podaj inny plik "
                                            "opcją --raport")
                                 .arg(s.report)});
        QVERIFY(s.reader.reader.log.empty());
        QCOMPARE(held.size(), 0);
    }

    // Only a report of this list is read and added to; any other stays as it was.
    void otherFilesRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: a sparse file past the limit
        QTest::addColumn<QString>("error");    // after "mervo-karta: raport FILE: "
        const QByteArray header = kHeader.toUtf8() + "\r\n";
        QTest::newRow("too large")
            << QByteArray()
            << "4206593 bajtów, a raport listy o 3 wierszach ma najwyżej "
               "4206592 – to nie jest raport tej listy; podaj inny plik opcją "
               "--raport";
        QTest::newRow("a row the list has not")
            << header + "9;1009;X;zapisano;;;;2026-01-01 10:00:00\r\n"
            << "wiersz 1 raportu dotyczy wiersza 9 listy, a lista kończy się na wierszu 3 – to "
               "nie jest raport tej listy; podaj inny plik opcją --raport";
        QTest::newRow("a line of another program")
            << header + "1;1001;zapisano\r\n"
            << "wiersz 1 raportu („1;1001;zapisano”) nie jest wierszem zapisanym przez ten "
               "program; podaj inny plik opcją --raport";
        QTest::newRow("one line of text") << QByteArray("notatki sklepu")
                                          << "to nie jest raport serii (brak nagłówka wiersz "
                                             "numer nazwa wynik roznice poprzedni_numer "
                                             "poprzednia_nazwa czas); podaj inny plik opcją "
                                             "--raport";
    }
    void otherFilesRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        Station s;
        writeFile(s.report, bytes);
        if (bytes.isEmpty())
            QVERIFY(QFile::resize(s.report, cardtool::Report::kBaseSize +
                                                3 * cardtool::Report::kSizePerRow + 1));
        const QByteArray before = contents(s.report);
        QCOMPARE(s.run({}), kExitError);
        QCOMPARE(s.tool.err, QStringList{"mervo-karta: raport " + s.report + ": " + error});
        QVERIFY(s.reader.reader.log.empty());
        QCOMPARE(contents(s.report), before);
    }

    // --pozwol-formuly: a name a spreadsheet would run goes onto the card as it is, and into
    // the report after a "'"; the resumed run knows the row as written.
    void formulasWrittenAsText()
    {
        Station s("numer;nazwa;nip;data_wazn\n1001;\"=HYPERLINK(\"\"x\"\")\";;2040-01-01\n"
                  "-5;@A;;2040-01-01\n");
        QCOMPARE(s.run({"--pozwol-formuly"}), cardtool::kExitBadRows);
        const QStringList report = reportLines(s.report);
        QVERIFY2(report.last() == "1;1001;\"'=HYPERLINK(\"\"x\"\")\";zapisano;;;",
                 qPrintable(report.last()));
        QVERIFY2(report[1].startsWith("2;'-5;'@A;niepoprawny;"), qPrintable(report[1]));
        const QByteArray name(
            reinterpret_cast<const char*>(s.reader.reader.card().customer.name.data()), 15);
        QCOMPARE(name, QByteArray("=HYPERLINK(\"x\")"));
        s.reader.reader.log.clear();
        QCOMPARE(s.run({"--pozwol-formuly"}), kExitOk);
        QVERIFY(s.tool.out.contains("Wiersze zapisane wcześniej według raportu, pomijam: 1."));
        QVERIFY(s.tool.out.contains("Wiersze błędne, zgłoszone już w raporcie: 2."));
        QVERIFY(s.numbersWritten().isEmpty());
    }

    // How a field goes into the report and comes back.
    void fieldGuard_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("written");
        for (const char* formula : {"=1+2", "+48", "-5", "@A"})
            QTest::newRow(formula) << formula << QStringLiteral("'") + formula;
        QTest::newRow("a quote before a formula") << "'=1"
                                                  << "''=1";
        QTest::newRow("a quote before text") << "'abc"
                                             << "'abc";
        QTest::newRow("a quote alone") << "'"
                                       << "'";
        QTest::newRow("text") << "ANNA"
                              << "ANNA";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fieldGuard()
    {
        QFETCH(QString, field);
        QTEST(cardtool::guardedField(field), "written");
        QCOMPARE(cardtool::unguardedField(cardtool::guardedField(field)), field);
    }
};

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
