// The editor's command line through the built program: a wrong argument gets its own Polish
// message and exit code 2 whether or not there is a display, a missing display one Polish line
// and exit code 1, and --help, --version and --porty answer without a display.
#include "filesizelimit.h"
#include "plantedlink.h"
#include "rawrun.h"
#include "serial/pty.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

struct Wynik
{
    int kod = -1;
    QString wyjscie;
    QString bledy;
};

// The environment without any display; with `platforma`, QT_QPA_PLATFORM set to it.
QProcessEnvironment srodowisko(const QString& platforma)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* nazwa : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(nazwa));
    if (!platforma.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platforma);
    return env;
}

Wynik uruchom(const QStringList& argumenty, const QString& platforma)
{
    QProcess p;
    p.setProcessEnvironment(srodowisko(platforma));
    p.start(QStringLiteral(MERVO_EDYTOR_PATH), argumenty);
    Wynik w;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return w;
    }
    w.kod = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    w.wyjscie = QString::fromUtf8(p.readAllStandardOutput());
    w.bledy = QString::fromUtf8(p.readAllStandardError());
    return w;
}

const QString kBrakEkranu = QStringLiteral(
    "mervo-edytor: brak ekranu: nie ustawiono DISPLAY ani WAYLAND_DISPLAY – edytor potrzebuje "
    "sesji graficznej (--help, --version i --porty działają bez niej)\n");

} // namespace

class TestArgumenty : public QObject
{
    Q_OBJECT

    QTemporaryDir m_katalog;
    PseudoTerminal m_terminal; // a device that is a terminal, as a serial port is

private slots:
    void initTestCase()
    {
        QVERIFY(m_katalog.isValid());
        QVERIFY2(m_terminal.open(), qPrintable(m_terminal.errorText()));
    }

    // Every bad line is refused before the window system starts: with no display, and on the
    // offscreen platform (where the editor would otherwise start).
    void bledne_data()
    {
        QTest::addColumn<QStringList>("argumenty");
        QTest::addColumn<QString>("komunikat");
        QTest::addColumn<QString>("platforma");
        const QString folder = m_katalog.path();
        const struct
        {
            const char* nazwa;
            QStringList argumenty;
            QString komunikat;
        } przypadki[] = {
            {"nieznana opcja", {"--demo", "--xyz"}, "nieznana opcja: --xyz"},
            {"opcja Qt spoza listy", {"-reverse"}, "nieznana opcja: -reverse"},
            {"argument pozycyjny", {"klient.txt"}, "nadmiarowy argument: „klient.txt”"},
            {"argument po opcji", {"--slad", "s.txt", "x"}, "nadmiarowy argument: „x”"},
            {"port 0",
             {"--port", "0=/dev/ttyS0"},
             "błędna wartość --port: „0=/dev/ttyS0” (oczekiwano N=URZĄDZENIE lub N=pcsc[:NAZWA], N "
             "od 1 do 9)"},
            {"port bez numeru",
             {"--port", "/dev/ttyUSB0"},
             "błędna wartość --port: „/dev/ttyUSB0” (oczekiwano N=URZĄDZENIE lub N=pcsc[:NAZWA], N "
             "od 1 do 9)"},
            {"port 10",
             {"--port=10=/dev/ttyUSB0"},
             "błędna wartość --port: „10=/dev/ttyUSB0” (oczekiwano N=URZĄDZENIE lub "
             "N=pcsc[:NAZWA], N od 1 do 9)"},
            {"port bez urządzenia",
             {"--port", "1="},
             "błędna wartość --port: „1=” (oczekiwano N=URZĄDZENIE lub N=pcsc[:NAZWA], N od 1 do "
             "9)"},
            {"zwykły plik",
             {"--port", "1=/etc/passwd"},
             "--port 1=/etc/passwd: to nie jest urządzenie znakowe (port szeregowy)"},
            {"folder",
             {"--port", "2=" + folder},
             "--port 2=" + folder + ": to nie jest urządzenie znakowe (port szeregowy)"},
            {"urządzenie nie terminal",
             {"--port", "3=/dev/null"},
             "--port 3=/dev/null: to urządzenie nie jest terminalem (portem szeregowym)"},
            {"port bez wartości", {"--port"}, "opcja --port wymaga wartości"},
            {"slad bez wartości", {"--demo", "--slad"}, "opcja --slad wymaga wartości"},
            {"slad pusty", {"--slad="}, "opcja --slad wymaga nazwy pliku"},
            {"flaga z wartością", {"--demo=1"}, "opcja --demo nie przyjmuje wartości"},
            {"sieć poza zakresem",
             {"--siec", "65536"},
             "błędna wartość --siec: „65536” (numer sieci od 0 do 65535)"},
            {"sieć nie liczbą",
             {"--siec= 7"},
             "błędna wartość --siec: „ 7” (numer sieci od 0 do 65535)"},
            // Found by fuzzing: the value as typed, never a number put in its place.
            {"sieć %2",
             {"--siec", "%2"},
             "błędna wartość --siec: „%2” (numer sieci od 0 do 65535)"},
            {"port przypisany dwa razy",
             {"--port", "1=pcsc", "--port", "1=pcsc:ACS"},
             "port COM1 przypisano dwa razy: „1=pcsc” i „1=pcsc:ACS”"},
        };
        for (const auto& p : przypadki) {
            for (const char* platforma : {"", "offscreen"}) {
                QTest::addRow("%s, %s", p.nazwa, *platforma ? platforma : "bez ekranu")
                    << p.argumenty << p.komunikat << QString::fromLatin1(platforma);
            }
        }
    }
    void bledne()
    {
        QFETCH(QStringList, argumenty);
        QFETCH(QString, komunikat);
        QFETCH(QString, platforma);
        const Wynik w = uruchom(argumenty, platforma);
        QCOMPARE(w.kod, 2);
        QCOMPARE(w.bledy, "mervo-edytor: " + komunikat + "\nPomoc: mervo-edytor --help\n");
        QCOMPARE(w.wyjscie, QString());
    }

    // Lines that are good: the exit code, standard output's beginning and standard error.
    void dobre_data()
    {
        QTest::addColumn<QStringList>("argumenty");
        QTest::addColumn<int>("kod");
        QTest::addColumn<QString>("poczatekWyjscia");
        QTest::addColumn<QString>("bledy");
        const QString pomoc = QStringLiteral("Użycie: mervo-edytor [OPCJE]\n");
        const QString wersja = QStringLiteral("mervo-edytor " MERVO_VERSION "\n");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << pomoc << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << pomoc << QString();
        QTest::newRow("--help-all") << QStringList{"--help-all"} << 0 << pomoc << QString();
        QTest::newRow("--demo --help")
            << QStringList{"--demo", "--help"} << 0 << pomoc << QString();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << wersja << QString();
        QTest::newRow("-v") << QStringList{"-v"} << 0 << wersja << QString();
        QTest::newRow("--porty") << QStringList{"--porty"} << 0
                                 << "COM1 = /dev/ttyS0: " << QString();
        QTest::newRow("bez argumentów") << QStringList{} << 1 << QString() << kBrakEkranu;
        QTest::newRow("--demo") << QStringList{"--demo"} << 1 << QString() << kBrakEkranu;
        QTest::newRow("port na terminalu") << QStringList{"--port", "1=" + m_terminal.slavePath()}
                                           << 1 << QString() << kBrakEkranu;
        QTest::newRow("urządzenia jeszcze nie ma")
            << QStringList{"--port", "4=/dev/ttyUSB-mervo-brak"} << 1 << QString()
            << "mervo-edytor: uwaga: urządzenie /dev/ttyUSB-mervo-brak (COM4) jeszcze nie "
               "istnieje; edytor użyje go, gdy się pojawi\n" +
                   kBrakEkranu;
        QTest::newRow("urządzenie z %1 w nazwie")
            << QStringList{"--port", "4=/dev/ttyUSB-%1-brak"} << 1 << QString()
            << "mervo-edytor: uwaga: urządzenie /dev/ttyUSB-%1-brak (COM4) jeszcze nie "
               "istnieje; edytor użyje go, gdy się pojawi\n" +
                   kBrakEkranu;
    }
    void dobre()
    {
        QFETCH(QStringList, argumenty);
        QFETCH(int, kod);
        QFETCH(QString, poczatekWyjscia);
        QFETCH(QString, bledy);
        const Wynik w = uruchom(argumenty, QString());
        QCOMPARE(w.kod, kod);
        QVERIFY2(w.wyjscie.startsWith(poczatekWyjscia), qPrintable(w.wyjscie));
        QCOMPARE(w.bledy, bledy);
    }

    // The help is Polish through and through: none of Qt's own option texts.
    void pomocPolska()
    {
        const Wynik w = uruchom({"--help"}, QString());
        for (const char* angielski : {"Displays", "Usage", "Options", "help on commandline"})
            QVERIFY2(!w.wyjscie.contains(QLatin1String(angielski)), angielski);
        for (const char* opcja :
             {"--demo", "--port N=URZĄDZENIE", "--port N=pcsc[:NAZWA]", "--siec N", "--porty",
              "--slad PLIK", "-h, --help, --help-all", "-v, --version"})
            QVERIFY2(w.wyjscie.contains(QString::fromUtf8(opcja)), opcja);
    }

    // --porty: nine lines, each port with its device; a port bound to a terminal is there, one
    // bound to a device that does not exist says so, one bound to a PC/SC reader that is not
    // there too; then the PC/SC readers (none outside a PC/SC rig, with the reason).
    void porty()
    {
        const Wynik w = uruchom({"--porty", "--port", "2=" + m_terminal.slavePath(), "--port",
                                 "5=/dev/ttyUSB-mervo-brak", "--port", "6=pcsc:Mervo-brak"},
                                QString());
        QCOMPARE(w.kod, 0);
        QVERIFY2(!w.bledy.contains(QLatin1String("pcsc")), qPrintable(w.bledy));
        const QStringList linie = w.wyjscie.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(linie.size() >= 10, qPrintable(w.wyjscie));
        QVERIFY2(linie[5].startsWith(QStringLiteral("COM6 = czytnik PC/SC Mervo-brak: brak (")),
                 qPrintable(linie[5]));
        QVERIFY2(linie[9].startsWith(QStringLiteral("Czytniki PC/SC")), qPrintable(linie[9]));
        for (int i = 0; i < 9; ++i)
            QVERIFY2(linie[i].startsWith(QStringLiteral("COM%1 = ").arg(i + 1)),
                     qPrintable(linie[i]));
        QCOMPARE(linie[1], "COM2 = " + m_terminal.slavePath() + ": jest");
        QCOMPARE(linie[4],
                 QStringLiteral("COM5 = /dev/ttyUSB-mervo-brak: brak (nie ma takiego urządzenia)"));
        QCOMPARE(linie[0].section(": ", 0, 0), QStringLiteral("COM1 = /dev/ttyS0"));
    }

    // A trace the files rule refuses (a device, a FIFO, a folder, a link another user planted
    // at any depth of its path) ends the editor before its window with one Polish line: no
    // warning of Qt's, nothing written where the link leads.
    void sladOdrzucony_data()
    {
        QTest::addColumn<QString>("slad");    // "@": the test's folder
        QTest::addColumn<bool>("dowiazanie"); // nobody plants @/S/d leading to @/cel first
        QTest::addColumn<QString>("powod");
        const QString zwykly = QStringLiteral("to nie jest zwykły plik");
        QTest::newRow("/dev/full") << "/dev/full" << false << zwykly;
        QTest::newRow("kolejka FIFO") << "@/fifo" << false << zwykly;
        QTest::newRow("folder") << "@" << false << zwykly;
        QTest::newRow("cudze dowiązanie do folderu")
            << "@/S/d/slad.txt" << true
            << "dowiązanie symboliczne innego użytkownika w folderze, do którego każdy może pisać "
               "– program nie zapisuje przez nie";
    }
    void sladOdrzucony()
    {
        QFETCH(QString, slad);
        QFETCH(bool, dowiazanie);
        QFETCH(QString, powod);
        QTemporaryDir katalog;
        const QString sciezka = slad.replace(u'@', katalog.path());
        const QString fifo = katalog.filePath("fifo");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QVERIFY(QDir().mkpath(katalog.filePath("cel")));
        if (dowiazanie) {
            if (::geteuid() != 0)
                QSKIP("a link of another user needs root to make");
            QVERIFY(makeSharedFolder(katalog.filePath("S")));
            QVERIFY(plantLink(katalog.filePath("cel"), katalog.filePath("S/d")));
        }
        QProcess p;
        QProcessEnvironment env = srodowisko(QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_katalog.path()); // no warning of its own
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(MERVO_EDYTOR_PATH), {"--demo", "--slad", sciezka});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
                 QStringLiteral("mervo-edytor: nie można otworzyć pliku śladu %1: %2\n")
                     .arg(sciezka, powod));
        QVERIFY(QDir(katalog.filePath("cel")).isEmpty());
    }

    // A trace that reached the file-size limit is told once on standard error, and the editor
    // goes on (SIGXFSZ does not end it): still running a while later, its window up.
    void sladPelny()
    {
        QTemporaryDir katalog;
        const QString slad = katalog.filePath("slad.txt");
        constexpr int kLimit = 65536;
        QVERIFY(fillFile(slad, kLimit));
        QProcess p;
        QProcessEnvironment env = srodowisko(QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_katalog.path());
        p.setProcessEnvironment(env);
        limitFileSizeOf(p, kLimit);
        p.start(QStringLiteral(MERVO_EDYTOR_PATH), {"--demo", "--slad", slad});
        QVERIFY(p.waitForStarted());
        const bool running = !p.waitForFinished(2000);
        p.kill();
        p.waitForFinished();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(running, qPrintable(err));
        // Once, whatever else the window system says there.
        const QString line = QStringLiteral("mervo-edytor: uwaga: nie można dopisać do pliku "
                                            "śladu %1: błąd systemu: plik osiągnął największy "
                                            "rozmiar, na jaki pozwala system – ślad nie będzie "
                                            "dalej zapisywany\n")
                                 .arg(slad);
        QVERIFY2(err.startsWith(line) || err.contains(u'\n' + line), qPrintable(err));
        QCOMPARE(err.count(QStringLiteral("pliku śladu")), 1);
        QCOMPARE(QFileInfo(slad).size(), kLimit);
    }

    // An argument whose bytes are no UTF-8 is refused before anything, named with those bytes
    // escaped; no file is made under another name.
    void nazwaNieUtf8()
    {
        QTemporaryDir katalog;
        const RawRun w =
            runWithBytes(MERVO_EDYTOR_PATH, {"--demo", "--slad", "k\xFF\xFE.txt"}, katalog.path());
        QCOMPARE(w.exit, 2);
        QCOMPARE(QString::fromUtf8(w.err),
                 QStringLiteral("mervo-edytor: argument „k\\xFF\\xFE.txt” nie jest tekstem UTF-8 "
                                "(bajty spoza UTF-8 zapisano jako \\xNN); program nie użyje "
                                "nazwy pliku, której nie może przekazać dokładnie tak, jak ją "
                                "podano – zmień nazwę pliku\n"));
        QVERIFY(QDir(katalog.path()).isEmpty());
    }

    // A good line with a window system that needs no display starts the editor: chosen by
    // QT_QPA_PLATFORM or by -platform.
    void startuje_data()
    {
        QTest::addColumn<QStringList>("argumenty");
        QTest::addColumn<QString>("platforma");
        QTest::newRow("QT_QPA_PLATFORM") << QStringList{"--demo"} << "offscreen";
        QTest::newRow("-platform") << QStringList{"--demo", "-platform", "offscreen"} << "";
        QTest::newRow("lista platform")
            << QStringList{"--port", "1=" + m_terminal.slavePath()} << "xcb;offscreen";
    }
    void startuje()
    {
        QFETCH(QStringList, argumenty);
        QFETCH(QString, platforma);
        QProcess p;
        p.setProcessEnvironment(srodowisko(platforma));
        p.start(QStringLiteral(MERVO_EDYTOR_PATH), argumenty);
        QVERIFY(p.waitForStarted());
        // Still running after a while: the window is up and waits for the operator.
        QVERIFY2(!p.waitForFinished(1500), p.readAllStandardError().constData());
        p.kill();
        p.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestArgumenty)
#include "tst_argumenty.moc"
