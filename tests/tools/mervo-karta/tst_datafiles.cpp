// What czytaj does to the file it saves into: it keeps every section and key it does not write,
// and the file's mode; it replaces only a data file, an empty file or nothing, through a
// symbolic link only where the kernel would follow it, and refuses anything else before the
// reader is asked (also a write-protected file or folder and a missing folder, which the save
// would refuse); its temporary file is the editor's, which the next save removes.
#include "toolrun.h"

#include "czytniktestowy.h"

#include "platform/files/atomicsave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<brak>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

const QByteArray kOwnSection = "[moje]\r\nuwagi=stały klient\r\n";
const QByteArray kCustomerFile = "[numery]\r\nnumer_karty=5\r\n[uzytkownik]\r\nnazwa=A\r\n";

// The file of a service card as the tool reads it.
QByteArray serviceFile(const QString& path)
{
    CzytnikTestowy reader(VirtualReader::sampleServiceCard());
    ToolRun tool;
    return tool.run({"czytaj", path}, reader.link) == 0 ? contents(path) : QByteArray();
}

} // namespace

class TestDataFiles : public QObject
{
    Q_OBJECT

private slots:
    // A read into an existing data file writes its own keys and nothing else: a section of
    // the operator's, a key of theirs in a section the read writes, a service file's sections.
    void readKeepsWhatItDoesNotOwn_data()
    {
        QTest::addColumn<QByteArray>("before"); // empty: a service card's file
        QTest::addColumn<QByteArrayList>("kept");
        QTest::newRow("section and key of the operator's")
            << QByteArray("[numery]\r\nnumer_karty=1\r\n[uzytkownik]\r\nnazwa=X\r\n"
                          "telefon=600100200\r\n") +
                   kOwnSection
            << QByteArrayList{"telefon=600100200\r\n", kOwnSection};
        QTest::newRow("service file") << QByteArray() << QByteArrayList{};
    }
    void readKeepsWhatItDoesNotOwn()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArrayList, kept);
        QTemporaryDir folder;
        CzytnikTestowy reader(VirtualReader::sampleCustomerCard());
        const QString file = folder.filePath("klient.txt");
        if (before.isEmpty()) {
            // Every line of the service card's file stays.
            const QByteArray service = serviceFile(file);
            QVERIFY(service.contains("[prezenty]"));
            kept = service.split('\n');
        } else {
            put(file, before);
        }
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
        ToolRun tool;
        QCOMPARE(tool.run({"czytaj", file}, reader.link), 0);
        const QByteArray after = contents(file);
        QVERIFY2(after.contains("numer_karty=123456789012\r\n"), after.constData());
        for (const QByteArray& part : kept)
            QVERIFY2(after.contains(part), part.constData());
        struct stat st = {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0640));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"klient.txt"});
    }

    // Names a read must not save to: told why, the reader not asked, the name as it was.
    void refusedBeforeTheReader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("reason");
        QTest::newRow("another program's file") << "skrypt.sh" << QStringList{}
                                                << "to nie jest plik danych kart – program go "
                                                   "nie zastąpi";
        QTest::newRow("fifo") << "fifo" << QStringList{} << "to nie jest zwykły plik";
        QTest::newRow("folder") << "folder" << QStringList{} << "to nie jest zwykły plik";
        QTest::newRow("device") << "/dev/full" << QStringList{} << "to nie jest zwykły plik";
        QTest::newRow("link to a device")
            << "urzadzenie" << QStringList{} << "to nie jest zwykły plik";
        QTest::newRow("too large to be a data file")
            << "duzy.txt" << QStringList{}
            << "to nie jest plik danych kart – program go nie zastąpi";
        QTest::newRow("existing file, no overwriting")
            << "klient.txt" << QStringList{"--bez-nadpisywania"} << "";
        // What the save would find, found before the card is read (write-protected holds for
        // root too).
        QTest::newRow("write-protected file (0444)")
            << "chroniony.txt" << QStringList{} << "brak uprawnień do zapisu";
        QTest::newRow("write-protected folder (0555)")
            << "zamkniety/klient.txt" << QStringList{} << "brak uprawnień do zapisu";
        QTest::newRow("missing folder")
            << "brak/klient.txt" << QStringList{} << "folder nie istnieje";
    }
    void refusedBeforeTheReader()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, options);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QDir dir(folder.path());
        put(dir.filePath("skrypt.sh"), "#!/bin/sh\necho\n");
        put(dir.filePath("klient.txt"), kCustomerFile);
        put(dir.filePath("duzy.txt"), QByteArray(2 * 1024 * 1024, '\n') + "[numery]\r\n");
        QVERIFY(dir.mkdir("folder"));
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600) == 0);
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), dir.filePath("urzadzenie")));
        put(dir.filePath("chroniony.txt"), kCustomerFile);
        QVERIFY(::chmod(QFile::encodeName(dir.filePath("chroniony.txt")).constData(), 0444) == 0);
        QVERIFY(dir.mkdir("zamkniety"));
        QVERIFY(::chmod(QFile::encodeName(dir.filePath("zamkniety")).constData(), 0555) == 0);
        const QString file = name.startsWith(u'/') ? name : dir.filePath(name);
        const QByteArray before = QFileInfo(file).isFile() ? contents(file) : QByteArray();

        CzytnikTestowy reader(VirtualReader::sampleCustomerCard());
        ToolRun tool;
        QCOMPARE(tool.run(QStringList{"czytaj", file} + options, reader.link), 2);
        const QString expected =
            reason.isEmpty()
                ? QStringLiteral("mervo-karta: plik %1 już istnieje (--bez-nadpisywania)").arg(file)
                : QStringLiteral("mervo-karta: nie można zapisać pliku %1: %2").arg(file, reason);
        QCOMPARE(tool.err, QStringList{expected});
        QVERIFY(reader.reader.log.empty());
        if (QFileInfo(file).isFile())
            QCOMPARE(contents(file), before);
        QVERIFY(QFileInfo(dir.filePath("urzadzenie")).isSymLink());
        QVERIFY(!QFileInfo(dir.filePath("fifo")).isFile());
    }

    // Through a link the file it leads to is saved and the link stays a link; a link another
    // user put in a folder open to all is not a way in.
    void throughLinks()
    {
        QTemporaryDir folder;
        const QDir dir(folder.path());
        QVERIFY(dir.mkdir("dane"));
        QVERIFY(dir.mkdir("wspolny"));
        const QString target = dir.filePath("dane/klient.txt");
        put(target, kCustomerFile + kOwnSection);
        const QString link = dir.filePath("wspolny/klient.txt");
        QVERIFY(QFile::link(target, link));

        CzytnikTestowy reader(VirtualReader::sampleCustomerCard());
        ToolRun tool;
        QCOMPARE(tool.run({"czytaj", link}, reader.link), 0);
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(contents(target).contains("numer_karty=123456789012"));
        QVERIFY(contents(target).contains(kOwnSection));

        if (::geteuid() != 0)
            QSKIP("a link of another user needs root to make");
        const QByteArray shared = QFile::encodeName(dir.filePath("wspolny"));
        QVERIFY(::lchown(QFile::encodeName(link).constData(), 65534, 65534) == 0);
        QVERIFY(::chmod(shared.constData(), 01777) == 0);
        put(target, kCustomerFile);
        reader.reader.log.clear();
        QCOMPARE(tool.run({"czytaj", link}, reader.link), 2);
        QCOMPARE(tool.err.size(), 1);
        QVERIFY2(tool.err.first().contains("dowiązanie symboliczne innego użytkownika"),
                 qPrintable(tool.err.first()));
        QCOMPARE(contents(target), kCustomerFile);
        QVERIFY(reader.reader.log.empty());
        QVERIFY(::chmod(shared.constData(), 0700) == 0);
    }

    // A save killed halfway leaves the editor's temporary file, which the next save removes.
    void leftoverTemporaryFileGoes()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("klient.txt");
        put(atomicSaveTempPath(file), "urwany zapis");
        CzytnikTestowy reader(VirtualReader::sampleCustomerCard());
        ToolRun tool;
        QCOMPARE(tool.run({"czytaj", file}, reader.link), 0);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"klient.txt"});
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
