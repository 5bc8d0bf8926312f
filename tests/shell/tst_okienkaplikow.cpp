// The second, smaller line of the shell's file boxes: the file and why it could not be read or
// written; the overwrite question naming the file. The boxes' own texts stay as they were.
#include "oknotestowe.h"
#include "plantedlink.h"

#include "customer/karta/plikklienta.h"
#include "service/karta/plikserwisowy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Box = RecordingPrompts::Box;

using Stanowisko = StanowiskoTestowe;

} // namespace

// Puts the data file's path into a chosen state, presses a read or save button on the customer or
// service page, and compares the recorded boxes with the expected text, caption and second line.
// Qt runs each test once per row of the function that has its name plus the suffix _data. Every
// row builds its own Stanowisko, which supplies the folder, the path and the recorded boxes, so
// the disk is prepared after that object exists and before the press.
class TestOkienkaPlikow : public QObject
{
    Q_OBJECT

private slots:
    // przypadek tells the test what to put at the path, while powod settles both the expected
    // caption and the second line. A new przypadek needs its own branch in the test: a value
    // without one leaves the path empty, which is what "brak" relies on.
    void drugaLiniaOkienPlikow_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<QByteArray>("przycisk");
        QTest::addColumn<QString>("przypadek");
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<QString>("powod"); // empty: no second line
        QTest::newRow("odczyt klienta, brak pliku") << 0 << QByteArray("bOdczytPlik1") << "brak"
                                                    << "Nie odczytano danych karty klienta z pliku"
                                                    << "plik nie istnieje";
        QTest::newRow("odczyt serwisowego, folder")
            << 1 << QByteArray("bOdczytPlik1") << "folder"
            << "Nie odczytano danych karty serwisowej z pliku"
            << "to nie jest zwykły plik";
        QTest::newRow("odczyt klienta, ponad 1 MiB")
            << 0 << QByteArray("bOdczytPlik1") << "duzy"
            << "Nie odczytano danych karty klienta z pliku"
            << "plik jest za duży (plik danych ma najwyżej 1 MiB)";
        QTest::newRow("odczyt klienta, bez sekcji")
            << 0 << QByteArray("bOdczytPlik1") << "serwisowy"
            << "Nie odczytano danych karty klienta z pliku"
            << "brak sekcji [numery]";
        QTest::newRow("zapis klienta, folder tylko do odczytu")
            << 0 << QByteArray("BitBtn1") << "tylko do odczytu"
            << "Nie zapisano danych karty klienta do pliku"
            << "brak uprawnień do zapisu";
        QTest::newRow("zapis serwisowego, folder")
            << 1 << QByteArray("BitBtn1") << "folder"
            << "Nie zapisano danych karty serwisowej do pliku"
            << "to nie jest zwykły plik";
        QTest::newRow("zapis klienta, kolejka FIFO, bez pytania")
            << 0 << QByteArray("BitBtn1") << "fifo"
            << "Nie zapisano danych karty klienta do pliku"
            << "to nie jest zwykły plik";
        QTest::newRow("zapis serwisowego, cudze dowiązanie we wspólnym folderze")
            << 1 << QByteArray("BitBtn1") << "cudze dowiazanie"
            << "Nie zapisano danych karty serwisowej do pliku"
            << "dowiązanie symboliczne innego użytkownika w folderze, do którego każdy może "
               "pisać – program nie zapisuje przez nie";
        QTest::newRow("zapis klienta, cudze dowiązanie do folderu w głębi ścieżki")
            << 0 << QByteArray("BitBtn1") << "cudze dowiazanie do folderu"
            << "Nie zapisano danych karty klienta do pliku"
            << "dowiązanie symboliczne innego użytkownika w folderze, do którego każdy może "
               "pisać – program nie zapisuje przez nie";
        QTest::newRow("zapis klienta, OK") << 0 << QByteArray("BitBtn1") << "brak"
                                           << "Zapis danych karty klienta: OK"
                                           << "";
    }
    void drugaLiniaOkienPlikow()
    {
        // The shell's file boxes keep their texts; the second line names the file and why.
        QFETCH(int, strona);
        QFETCH(QByteArray, przycisk);
        QFETCH(QString, przypadek);
        QFETCH(QString, powod);
        Stanowisko s(strona);
        QString plik = s.plik(strona);
        if (przypadek == "cudze dowiazanie do folderu") {
            // Planted by another user in a shared folder on the way, leading to root's folder:
            // the save is refused before the overwrite question, the file there untouched.
            if (::geteuid() != 0)
                QSKIP("a link of another user needs root to make");
            QVERIFY(QDir().mkpath(s.katalog.filePath("cel")));
            QFile f(s.katalog.filePath("cel/klient.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QVERIFY(makeSharedFolder(s.katalog.filePath("wspolny")));
            QVERIFY(plantLink(s.katalog.filePath("cel"), s.katalog.filePath("wspolny/d")));
            // The global name sends the save through the link; the local copy changes with it
            // because the expected second line is built from it. absoluteFilePath() does not
            // resolve links, so the box has to name the path through wspolny/d, not the one in
            // cel.
            plik = NazwaPlikuKlienta = s.katalog.filePath("wspolny/d/klient.txt");
        }
        if (przypadek == "folder")
            QVERIFY(QDir().mkpath(plik));
        else if (przypadek == "duzy" || przypadek == "serwisowy") {
            QFile f(plik);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One content serves two rows. It lacks [numery], so the customer load refuses it; for
            // "duzy" these 24 bytes plus 1,048,576 line feeds make 1,048,600, just over 1 MiB.
            f.write("[przelicznik]\r\npunkt=1\r\n");
            if (przypadek == "duzy")
                f.write(QByteArray(1024 * 1024, '\n'));
        } else if (przypadek == "tylko do odczytu") {
            // The file does not exist yet, so the save has to create it, and that takes write
            // permission on the folder.
            QFile::setPermissions(s.katalog.path(), QFile::ReadOwner | QFile::ExeOwner);
        } else if (przypadek == "fifo") {
            QVERIFY(::mkfifo(QFile::encodeName(plik).constData(), 0600) == 0);
        } else if (przypadek == "cudze dowiazanie") {
            // Planted by another user in a folder anybody may write, leading to root's file.
            if (::geteuid() != 0)
                QSKIP("a link of another user needs root to make");
            const QString cel = s.katalog.filePath("cel.txt");
            QFile f(cel);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QVERIFY(QFile::link(cel, plik));
            // lchown() changes the owner of the link itself; chown() would follow it and change
            // cel.txt instead.
            QVERIFY(::lchown(QFile::encodeName(plik).constData(), 65534, 65534) == 0);
            QVERIFY(::chmod(QFile::encodeName(s.katalog.path()).constData(), 01777) == 0);
        }
        s.nacisnij(przycisk.constData());
        // Runs before the first check, because a failing QCOMPARE leaves the function at once and
        // the folder would stay read-only.
        QFile::setPermissions(s.katalog.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A single box also proves that no overwrite question came first, even where a folder, a
        // FIFO or a link already lies at the path.
        QCOMPARE(s.okna().size(), 1);
        QTEST(s.okna().front().text, "tekst");
        QCOMPARE(s.okna().front().caption, powod.isEmpty() ? "Informacja" : "Błąd");
        const QString drugaLinia =
            powod.isEmpty() ? QString() : QFileInfo(plik).absoluteFilePath() + ": " + powod;
        QCOMPARE(s.okna().front().informative, drugaLinia);
        // The target was created empty, so size 0 means nothing was written through the link; that
        // it is still a link means no plain file replaced it.
        if (przypadek == "cudze dowiazanie") {
            QVERIFY(QFileInfo(plik).isSymLink());
            QCOMPARE(QFileInfo(s.katalog.filePath("cel.txt")).size(), 0);
        } else if (przypadek == "cudze dowiazanie do folderu") {
            QVERIFY(QFileInfo(s.katalog.filePath("wspolny/d")).isSymLink());
            // Hidden files are listed too, so a leftover temporary file whose name starts with a
            // dot would fail the comparison.
            QCOMPARE(QDir(s.katalog.filePath("cel")).entryList(QDir::Files | QDir::Hidden),
                     QStringList{"klient.txt"});
            QCOMPARE(QFileInfo(s.katalog.filePath("cel/klient.txt")).size(), 0);
        }
    }

    void pytanieNadpisaniaNazywaPlik_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<QString>("wynik");
        QTest::newRow("klienta") << 0 << "Zapis danych karty klienta: OK";
        QTest::newRow("serwisowa") << 1 << "Zapis danych karty serwisowej: OK";
    }
    void pytanieNadpisaniaNazywaPlik()
    {
        // The overwrite question keeps its text and names the file in its second line.
        QFETCH(int, strona);
        QFETCH(QString, wynik);
        Stanowisko s(strona);
        // An empty file is enough to bring up the question. No answer is set, so the expected OK
        // depends on the recorded prompts answering Yes by default.
        QFile f(s.plik(strona));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        s.nacisnij("BitBtn1");
        QCOMPARE(s.teksty(), (QStringList{" Czy nadpisać istniejący plik?", wynik}));
        QCOMPARE(s.okna().front().caption, QStringLiteral("Uwaga"));
        // The question's second line is the bare path, with no colon or reason after it; the
        // result box that follows has none, since the save succeeded.
        QCOMPARE(s.okna().front().informative, QFileInfo(s.plik(strona)).absoluteFilePath());
        QCOMPARE(s.okna().back().informative, QString());
    }
};

QTEST_MAIN(TestOkienkaPlikow)
#include "tst_okienkaplikow.moc"
