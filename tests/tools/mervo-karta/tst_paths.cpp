// Every file the tool writes by one rule, before the reader is asked anything: the data file
// of czytaj, the trace (--slad) and the batch report (--raport) refuse a link another user
// planted in a shared sticky folder at any depth of the path (the file it leads to untouched),
// and a FIFO, a device or a folder, each with its Polish reason, at once and without any
// warning of Qt's.
#include "toolrun.h"

#include "czytniktestowy.h"
#include "plantedlink.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kRootsFile = "[numery]\r\nnumer_karty=1\r\n";
const QByteArray kList = "numer;nazwa;nip;data_wazn\r\n1001;ANNA NOWAK;;2040-01-31\r\n";
const QString kUnsafe = QStringLiteral("dowiązanie symboliczne innego użytkownika w folderze, do "
                                       "którego każdy może pisać – program nie zapisuje przez nie");
const QString kNotAFile = QStringLiteral("to nie jest zwykły plik");

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestPaths : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    [[nodiscard]] QString path(const QString& name) const { return m_dir.filePath(name); }

    // What the root-only folder "cel" holds, name and bytes.
    [[nodiscard]] QStringList targetFolder() const
    {
        QStringList out;
        const QDir dir(path("cel"));
        for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden)) {
            QFile f(dir.filePath(file));
            out << file + u'=' + QString::fromUtf8(f.open(QIODevice::ReadOnly) ? f.readAll() : "");
        }
        return out;
    }

private slots:
    void init()
    {
        // Any warning of Qt's (an English "QIODevice::seek" among them) fails the case.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(path("cel")));
        QVERIFY(::chmod(QFile::encodeName(path("cel")).constData(), 0700) == 0);
        for (const char* name : {"klient.txt", "t.txt", "r.csv"})
            put(path("cel/") + name, kRootsFile);
        put(path("karty.csv"), kList);
        QVERIFY(QDir().mkpath(path("folder")));
        QVERIFY(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600) == 0);
    }

    // `arguments`: "@" stands for the test's folder. `planted`: the links nobody plants in
    // the shared folder S first (name, then where it leads), none without root.
    void refusedBeforeTheReader_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("planted");
        QTest::addColumn<QString>("error"); // "@" as in the arguments
        const QString trace = QStringLiteral("mervo-karta: nie można otworzyć pliku śladu ");
        const QString report = QStringLiteral("mervo-karta: nie można zapisać raportu ");
        const QString data = QStringLiteral("mervo-karta: nie można zapisać pliku ");
        const QStringList folderLink{"d", "@/cel"};
        const QStringList fileLink{"k", "@/cel/klient.txt"};
        const QStringList read{"czytaj", "@/nowy.txt"};
        const QStringList batch{"seria", "@/karty.csv"};
        QTest::newRow("czytaj, a planted link to a folder")
            << QStringList{"czytaj", "@/S/d/klient.txt"} << folderLink
            << data + "@/S/d/klient.txt: " + kUnsafe;
        QTest::newRow("czytaj, a planted link to a folder, a new file")
            << QStringList{"czytaj", "@/S/d/nowy.txt"} << folderLink
            << data + "@/S/d/nowy.txt: " + kUnsafe;
        QTest::newRow("--slad, a planted link")
            << read + QStringList{"--slad", "@/S/k"} << fileLink << trace + "@/S/k: " + kUnsafe;
        QTest::newRow("--slad, a planted link to a folder")
            << read + QStringList{"--slad", "@/S/d/t.txt"} << folderLink
            << trace + "@/S/d/t.txt: " + kUnsafe;
        QTest::newRow("--slad /dev/full") << read + QStringList{"--slad", "/dev/full"}
                                          << QStringList{} << trace + "/dev/full: " + kNotAFile;
        QTest::newRow("--slad, a FIFO") << read + QStringList{"--slad", "@/fifo"} << QStringList{}
                                        << trace + "@/fifo: " + kNotAFile;
        QTest::newRow("--slad, a folder") << read + QStringList{"--slad", "@/folder"}
                                          << QStringList{} << trace + "@/folder: " + kNotAFile;
        QTest::newRow("--raport, a planted link")
            << batch + QStringList{"--raport", "@/S/k"} << fileLink << report + "@/S/k: " + kUnsafe;
        QTest::newRow("--raport, a planted link to a folder")
            << batch + QStringList{"--raport", "@/S/d/r.csv"} << folderLink
            << report + "@/S/d/r.csv: " + kUnsafe;
        for (const char* device : {"/dev/zero", "/dev/full"})
            QTest::addRow("--raport %s", device)
                << batch + QStringList{"--raport", device} << QStringList{}
                << report + device + ": " + kNotAFile;
        QTest::newRow("--raport, a FIFO") << batch + QStringList{"--raport", "@/fifo"}
                                          << QStringList{} << report + "@/fifo: " + kNotAFile;
        QTest::newRow("--raport, a folder") << batch + QStringList{"--raport", "@/folder"}
                                            << QStringList{} << report + "@/folder: " + kNotAFile;
    }
    void refusedBeforeTheReader()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, planted);
        QFETCH(QString, error);
        if (!planted.isEmpty()) {
            if (::geteuid() != 0)
                QSKIP("links of another user need root to make");
            QVERIFY(makeSharedFolder(path("S")));
            QVERIFY(plantLink(planted[1].replace(u'@', m_dir.path()), path("S/") + planted[0]));
        }
        arguments.replaceInStrings(QStringLiteral("@"), m_dir.path());
        const QStringList before = targetFolder();
        CzytnikTestowy reader(VirtualReader::sampleCustomerCard());
        ToolRun tool;
        QCOMPARE(tool.run(arguments, reader.link), 2);
        QCOMPARE(tool.err, QStringList{error.replace(u'@', m_dir.path())});
        QVERIFY(reader.reader.log.empty());
        QCOMPARE(targetFolder(), before);
        QVERIFY(!QFileInfo::exists(path("nowy.txt")));
        QVERIFY(!QFileInfo::exists(path("karty-raport.csv")));
        QVERIFY(QFileInfo(path("fifo")).isFile() == false);
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
