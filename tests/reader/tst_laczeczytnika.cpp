// The reader link both programs build: the demo reader with its card and commands, the serial
// link of the ports, a link of the caller's, the trace and the progress line on top, and the
// Polish reasons it cannot be built.
#include "card/commands.h"
#include "filesizelimit.h"
#include "reader/karta.h"
#include "reader/laczeczytnika.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The status byte the link's reader gives on COM1, or the code of a failed open.
int status(ReaderLink& link)
{
    StatusCzytnika s = 0;
    const KodBledu code = OtworzPort(link, 1, s);
    return code == 0 ? int(s) : -int(code);
}

} // namespace

class TestLaczeCzytnika : public QObject
{
    Q_OBJECT

private slots:
    // The demo reader on COM1 holds the card asked for, and its commands run first.
    void demo_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("status");
        QTest::newRow("klienta") << int(KartaDemo::Klienta) << QStringList{} << 0x43;
        QTest::newRow("serwisowa") << int(KartaDemo::Serwisowa) << QStringList{} << 0x45;
        QTest::newRow("brak") << int(KartaDemo::Brak) << QStringList{} << 0x00;
        QTest::newRow("polecenie") << int(KartaDemo::Brak) << QStringList{"insert master"} << 0x49;
    }
    void demo()
    {
        QFETCH(int, card);
        OpcjeLacza opcje;
        opcje.demo = KartaDemo(card);
        QFETCH(QStringList, commands);
        opcje.poleceniaDemo = commands;
        QString blad;
        const auto lacze = LaczeCzytnika::zbuduj(opcje, blad);
        QVERIFY2(lacze, qPrintable(blad));
        QVERIFY(lacze->demo() != nullptr);
        QCOMPARE(&lacze->lacze(), &lacze->demo()->lacze());
        QTEST(status(lacze->lacze()), "status");
        QCOMPARE(lacze->lacze().portDevice(1), QStringLiteral("czytnik demonstracyjny"));
    }

    void demoCommandRefused()
    {
        OpcjeLacza opcje;
        opcje.demo = KartaDemo::Klienta;
        opcje.poleceniaDemo = QStringList{"remove", "insert nothing"};
        QString blad;
        QVERIFY(!LaczeCzytnika::zbuduj(opcje, blad));
        QVERIFY2(blad.startsWith(QStringLiteral(
                     "czytnik demonstracyjny odrzucił polecenie „insert nothing”: ERR")),
                 qPrintable(blad));
    }

    // Without --demo: the serial link over the port map, no demo reader.
    void ports()
    {
        OpcjeLacza opcje;
        opcje.porty.bind(3, QStringLiteral("/dev/ttyUSB-mervo-brak"));
        QString blad;
        const auto lacze = LaczeCzytnika::zbuduj(opcje, blad);
        QVERIFY(lacze);
        QVERIFY(lacze->demo() == nullptr);
        QCOMPARE(lacze->lacze().portDevice(3), QStringLiteral("/dev/ttyUSB-mervo-brak"));
        QCOMPARE(lacze->lacze().portDevice(2), QStringLiteral("/dev/ttyS1"));
        QVERIFY(!lacze->lacze().SerialPortPresent(3));
    }

    // The trace under the progress line, over a link of the caller's: every call in the file,
    // every card command on the progress line.
    void traceAndProgress()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        CzytnikDemonstracyjny wlasny(KartaDemo::Klienta);
        QStringList postep;
        OpcjeLacza opcje;
        opcje.demo = KartaDemo::Serwisowa; // the caller's link wins
        opcje.wlasne = &wlasny.lacze();
        opcje.slad = folder.filePath(QStringLiteral("slad.txt"));
        opcje.postep = [&postep](const QString& linia) { postep << linia; };
        opcje.naglowekSladu = QStringLiteral("mervo-test 1.0");
        QString blad;
        const auto lacze = LaczeCzytnika::zbuduj(opcje, blad);
        QVERIFY(lacze);
        QVERIFY(lacze->demo() == nullptr);
        QCOMPARE(status(lacze->lacze()), 0x43);
        QCOMPARE(commands::run(lacze->lacze(), commands::kReadPointsRecord, rawBytes({3})),
                 KodBledu(0));
        // The status command is no card step: no progress line for it.
        QCOMPARE(postep, QStringList{"Odczyt: Rekord 3/8"});

        QFile slad(opcje.slad);
        QVERIFY(slad.open(QIODevice::ReadOnly));
        const QStringList linie =
            QString::fromUtf8(slad.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(linie.size(), 6); // header, close, open, CTS, status, record
        QVERIFY2(linie.first().endsWith(QStringLiteral(" mervo-test 1.0, czytnik: łącze programu "
                                                       "wywołującego")),
                 qPrintable(linie.first()));
        QVERIFY2(linie.last().contains(QStringLiteral("RSSequenceMervo(5, 0, 1, 5) wysłano 03")),
                 qPrintable(linie.last()));
        QVERIFY(wlasny.czytnik().log.size() == 2);
    }

    // A failing command's text in the trace comes from OpisBledu.
    void traceDescribes()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        OpcjeLacza opcje;
        opcje.demo = KartaDemo::Brak;
        opcje.slad = folder.filePath(QStringLiteral("slad.txt"));
        QString blad;
        {
            const auto lacze = LaczeCzytnika::zbuduj(opcje, blad);
            QVERIFY(lacze);
            QCOMPARE(status(lacze->lacze()), 0x00);
            QVERIFY(commands::run(lacze->lacze(), commands::kReadCardNumber) != 0);
        }
        QFile slad(opcje.slad);
        QVERIFY(slad.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(slad.readAll()).contains(OpisBledu(50)));
    }

    // A trace that can no longer be written (a file-size limit at its first line or at a later
    // one, a full disk) is told once, with the file and the reason; nothing more goes to it,
    // and the reader's calls go on as before.
    void traceWriteFails_data()
    {
        QTest::addColumn<int>("held");  // the bytes the trace holds before the run
        QTest::addColumn<int>("limit"); // the file-size limit; 0: a full tmpfs of 4 KiB instead
        QTest::addColumn<QString>("reason");
        const QString tooLarge = QStringLiteral("błąd systemu: plik osiągnął największy rozmiar, "
                                                "na jaki pozwala system");
        QTest::newRow("limit at the first line") << 4096 << 4096 << tooLarge;
        QTest::newRow("limit at a later line") << 0 << 200 << tooLarge;
        QTest::newRow("full tmpfs") << 4096 << 0 << QStringLiteral("brak miejsca na dysku");
    }
    void traceWriteFails()
    {
        QFETCH(int, held);
        QFETCH(int, limit);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString disk = folder.filePath(QStringLiteral("dysk"));
        QVERIFY(QDir().mkpath(disk));
        const auto unmount = qScopeGuard([&] {
            if (limit == 0)
                ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
        });
        if (limit == 0 && (::geteuid() != 0 || !mountSmallDisk(disk, "size=4k")))
            QSKIP("a tmpfs of its own needs root and a mount namespace");
        OpcjeLacza opcje;
        opcje.demo = KartaDemo::Klienta;
        opcje.slad = disk + QStringLiteral("/slad.txt");
        QVERIFY(fillFile(opcje.slad, held));
        QStringList told;
        qint64 sizeWhenTold = -1;
        opcje.bladSladu = [&](const QString& tekst) {
            told << tekst;
            sizeWhenTold = QFileInfo(opcje.slad).size();
        };
        std::optional<FileSizeLimit> fileSize;
        if (limit > 0)
            fileSize.emplace(rlim_t(limit));
        QString blad;
        const auto lacze = LaczeCzytnika::zbuduj(opcje, blad);
        QVERIFY2(lacze, qPrintable(blad));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(status(lacze->lacze()), 0x43);
            QCOMPARE(commands::run(lacze->lacze(), commands::kReadPointsRecord, rawBytes({3})),
                     KodBledu(0));
        }
        fileSize.reset();
        QCOMPARE(told, QStringList{QStringLiteral("nie można dopisać do pliku śladu %1: %2 – ślad "
                                                  "nie będzie dalej zapisywany")
                                       .arg(opcje.slad, reason)});
        QCOMPARE(QFileInfo(opcje.slad).size(), sizeWhenTold);
        QVERIFY(sizeWhenTold <= std::max(held, limit));
    }

    void traceUnopenable()
    {
        OpcjeLacza opcje;
        opcje.demo = KartaDemo::Klienta;
        opcje.slad = QStringLiteral("/nonexistent-mervo/slad.txt");
        QString blad;
        QVERIFY(!LaczeCzytnika::zbuduj(opcje, blad));
        // The system's reason in Polish, as the file boxes give it.
        QCOMPARE(blad, QStringLiteral("nie można otworzyć pliku śladu /nonexistent-mervo/slad.txt: "
                                      "folder nie istnieje"));
    }
};

QTEST_GUILESS_MAIN(TestLaczeCzytnika)
#include "tst_laczeczytnika.moc"
