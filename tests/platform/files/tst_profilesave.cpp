// What a profile file's save and load guarantee beyond the entries: why they fail, that a new
// file appears only whole and a failed save leaves nothing new, that a replaced file keeps its
// owner, group and mode, that temporary files never stay, and that a file larger than a data
// file can be is not read.
#include "filesizelimit.h"
#include "plainuser.h"
#include "platform/files/atomicsave.h"
#include "platform/files/profilefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Kind = FileProblem::Kind;

void writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every name in the folder, hidden ones included.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

FileResult saveOne(const QString& path, const QString& value = QStringLiteral("2"))
{
    ProfileFile f(path);
    f.writeString(QStringLiteral("s"), QStringLiteral("k"), value);
    return f.save();
}

struct stat statOf(const QString& path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

} // namespace

class TestProfileSave : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    [[nodiscard]] QString path(const QString& name = QStringLiteral("klient.txt")) const
    {
        return m_folder.filePath(name);
    }

private slots:
    void init();
    void cleanup();
    void readProblems_data();
    void readProblems();
    void failedSaveReasons_data();
    void failedSaveReasons();
    void reasonTexts_data();
    void reasonTexts();
    void failedWriteLeavesNothingNew_data();
    void failedWriteLeavesNothingNew();
    void killedSaveLeavesOldOrNothing_data();
    void killedSaveLeavesOldOrNothing();
    void replacedFileKeepsModeOwnerAndGroup();
    void savedByAnotherUser_data();
    void savedByAnotherUser();
    void leftoverTemporaryFileRemoved_data();
    void leftoverTemporaryFileRemoved();
    void runningSaveIsNotDisturbed();
    void symbolicLinkStays();
    void linksFollowedAsTheKernelWould_data();
    void linksFollowedAsTheKernelWould();
    void onlyFilesAreReplaced_data();
    void onlyFilesAreReplaced();
};

void TestProfileSave::init()
{
    QVERIFY(m_folder.isValid());
}

void TestProfileSave::cleanup()
{
    for (const QString& n : namesIn(m_folder.path())) {
        const QString p = m_folder.filePath(n);
        // A link goes as it is: permissions set through it would land on what it leads to
        // (as root even on /dev/null).
        if (QFileInfo(p).isSymLink()) {
            QFile::remove(p);
            continue;
        }
        QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (QFileInfo(p).isDir())
            QDir(p).removeRecursively();
        else
            QFile::remove(p);
    }
}

void TestProfileSave::readProblems_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("kind");
    QTest::newRow("missing") << "missing" << int(Kind::Missing);
    QTest::newRow("folder") << "folder" << int(Kind::NotRegularFile);
    QTest::newRow("device") << "device" << int(Kind::NotRegularFile);
    QTest::newRow("1 MiB") << "1 MiB" << int(Kind::None);
    QTest::newRow("1 MiB and a byte") << "1 MiB + 1" << int(Kind::TooLarge);
    QTest::newRow("no read permission") << "unreadable" << int(Kind::ReadDenied);
    QTest::newRow("a zero byte in a value") << "zero byte" << int(Kind::NotText);
}

void TestProfileSave::readProblems()
{
    // Why a file was not read; a file that was not read shows no section.
    QFETCH(QString, situation);
    QFETCH(int, kind);
    QString file = path();
    const QByteArray head("[numery]\r\nnumer_karty=1\r\n");
    if (situation == "folder")
        QVERIFY(QDir().mkpath(file));
    else if (situation == "device")
        file = QStringLiteral("/dev/zero");
    else if (situation.startsWith("1 MiB"))
        writeBytes(file, head + QByteArray(ProfileFile::kMaxFileSize - head.size() +
                                               (situation.endsWith("+ 1") ? 1 : 0),
                                           '\n'));
    else if (situation == "zero byte")
        writeBytes(file, head + QByteArray("[uzytkownik]\r\nnazwa=A\0B\r\n", 25));
    else if (situation == "unreadable") {
        writeBytes(file, head);
        QFile::setPermissions(file, QFile::WriteOwner);
    }
    // Read as a plain user owning the folder and the file (root would read any file).
    const PlainUser user({m_folder.path(), path()});
    QVERIFY2(user.problem().isEmpty(), qPrintable(user.problem()));
    const ProfileFile f(file);
    QCOMPARE(int(f.readProblem().kind()), kind);
    QCOMPARE(f.sectionExists("numery"), kind == int(Kind::None));
    if (kind == int(Kind::NotText))
        QCOMPARE(f.readProblem().reason(),
                 QStringLiteral("plik zawiera bajt zerowy (wiersz 4) – to nie jest plik tekstowy"));
}

void TestProfileSave::failedSaveReasons_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("kind");
    QTest::newRow("read-only file") << "file" << int(Kind::WriteDenied);
    QTest::newRow("read-only folder") << "folder" << int(Kind::WriteDenied);
    QTest::newRow("folder gone") << "gone" << int(Kind::FolderMissing);
    QTest::newRow("path is a folder") << "directory" << int(Kind::NotRegularFile);
    QTest::newRow("device") << "device" << int(Kind::NotRegularFile);
    QTest::newRow("too large to read") << "large" << int(Kind::TooLarge);
}

void TestProfileSave::failedSaveReasons()
{
    QFETCH(QString, situation);
    QFETCH(int, kind);
    const QString folder = path("w");
    QVERIFY(QDir().mkpath(folder));
    QString file = folder + QStringLiteral("/serwis.txt");
    if (situation == "directory")
        QVERIFY(QDir().mkpath(file));
    else if (situation == "large")
        writeBytes(file, QByteArray(ProfileFile::kMaxFileSize + 1, ';'));
    else if (situation == "device")
        file = QStringLiteral("/dev/null");
    else
        writeBytes(file, "[s]\r\nk=1\r\n");
    ProfileFile f(file);
    f.writeString("s", "k", "2");
    if (situation == "file")
        QFile::setPermissions(file, QFile::ReadOwner);
    if (situation == "folder")
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (situation == "gone")
        QVERIFY(QDir(folder).removeRecursively());

    const FileResult result = f.save();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!result);
    QCOMPARE(int(result.problem.kind()), kind);
    QVERIFY(!result.problem.reason().isEmpty());
    if (situation != "gone" && situation != "device") {
        const QStringList expected{QStringLiteral("serwis.txt")};
        QCOMPARE(namesIn(folder), expected); // no temporary file left
    }
}

void TestProfileSave::reasonTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << int(Kind::Missing) << ""
                             << "plik nie istnieje";
    QTest::newRow("not regular") << int(Kind::NotRegularFile) << ""
                                 << "to nie jest zwykły plik";
    QTest::newRow("write denied") << int(Kind::WriteDenied) << ""
                                  << "brak uprawnień do zapisu";
    QTest::newRow("read denied") << int(Kind::ReadDenied) << ""
                                 << "brak uprawnień do odczytu";
    QTest::newRow("too large") << int(Kind::TooLarge) << ""
                               << "plik jest za duży (plik danych ma najwyżej 1 MiB)";
    QTest::newRow("section") << int(Kind::MissingSection) << "numery"
                             << "brak sekcji [numery]";
    QTest::newRow("no name") << int(Kind::NoName) << ""
                             << "nie podano nazwy pliku";
}

void TestProfileSave::reasonTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, detail);
    QTEST(FileProblem(Kind(kind), detail).reason(), "text");
    QCOMPARE(fileLine(QStringLiteral("/proc/klient.txt"), FileProblem(Kind(kind), detail).reason()),
             QStringLiteral("/proc/klient.txt: ") + FileProblem(Kind(kind), detail).reason());
    // The folder of /proc is write-protected: a save there says so.
    QCOMPARE(saveOne(QStringLiteral("/proc/klient.txt")).problem.reason(),
             QStringLiteral("brak uprawnień do zapisu"));
    QCOMPARE(FileProblem::fromErrno(ENOSPC, true).kind(), Kind::DiskFull);
    QCOMPARE(FileProblem::fromErrno(EROFS, true).kind(), Kind::ReadOnlyFileSystem);
}

void TestProfileSave::failedWriteLeavesNothingNew_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << false;
    QTest::newRow("existing file") << true;
}

void TestProfileSave::failedWriteLeavesNothingNew()
{
    // The write itself fails, as on a full disk: a new file does not appear at all (not even
    // empty), an existing one stays as it was, and no temporary file is left.
    QFETCH(bool, existing);
    const QByteArray old("[s]\r\nk=1\r\n");
    if (existing)
        writeBytes(path(), old);
    FileResult result;
    {
        const FileSizeLimit limit(old.size() + 4);
        result = saveOne(path(), QString(200, u'x'));
    }
    QVERIFY(!result);
    QCOMPARE(namesIn(m_folder.path()),
             existing ? QStringList{QStringLiteral("klient.txt")} : QStringList{});
    if (existing)
        QCOMPARE(bytesOf(path()), old);
}

void TestProfileSave::killedSaveLeavesOldOrNothing_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << false;
    QTest::newRow("existing file") << true;
}

void TestProfileSave::killedSaveLeavesOldOrNothing()
{
    // A save killed in the middle of its write: a new file does not appear at all (not even
    // empty), an existing one is the old one, whole. The temporary file the killed save leaves
    // behind goes with the next save, which writes the whole file.
    QFETCH(bool, existing);
    const QByteArray old("[s]\r\nk=1\r\n");
    if (existing)
        writeBytes(path(), old);
    QVERIFY(
        killedWhileWriting(old.size() + 4, [this] { (void)saveOne(path(), QString(200, u'x')); }));
    const QString leftover = QFileInfo(ProfileFile::tempPath(path())).fileName();
    const QStringList left =
        existing ? QStringList{leftover, QStringLiteral("klient.txt")} : QStringList{leftover};
    QCOMPARE(namesIn(m_folder.path()), left);
    if (existing)
        QCOMPARE(bytesOf(path()), old);

    QVERIFY(saveOne(path()));
    QCOMPARE(namesIn(m_folder.path()), QStringList{QStringLiteral("klient.txt")});
    QCOMPARE(bytesOf(path()), QByteArray("[s]\r\nk=2\r\n"));
}

void TestProfileSave::replacedFileKeepsModeOwnerAndGroup()
{
    writeBytes(path(), "[s]\r\nk=1\r\n");
    const QByteArray name = QFile::encodeName(path());
    const bool root = ::geteuid() == 0;
    // As root the file is given to another owner and group; anyone keeps the set-group bit of
    // a file of their own group.
    if (root)
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
    const mode_t mode = S_ISGID | 0750;
    QCOMPARE(::chmod(name.constData(), mode), 0);
    const struct stat before = statOf(path());

    const FileResult result = saveOne(path());
    QVERIFY(result);
    QCOMPARE(result.note, QString());
    QCOMPARE(bytesOf(path()), QByteArray("[s]\r\nk=2\r\n"));
    const struct stat after = statOf(path());
    QVERIFY(after.st_ino != before.st_ino); // replaced, not rewritten in place
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(namesIn(m_folder.path()), QStringList{QStringLiteral("klient.txt")});

    // A new file gets what the umask leaves.
    const mode_t mask = ::umask(027);
    QVERIFY(saveOne(path("nowy.txt")));
    ::umask(mask);
    QCOMPARE(statOf(path("nowy.txt")).st_mode & 07777, mode_t(0640));
}

void TestProfileSave::savedByAnotherUser_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("outcome"); // the note of a save, the reason of a refusal
    QTest::addColumn<int>("modeAfter");
    QTest::newRow("owner and group not kept")
        << 0666 << true
        << "zapisano, lecz nie można było zachować właściciela (root) ani grupy (root)" << 0666;
    QTest::newRow("set-id bits go with the owner and the group")
        << 06666 << true
        << "zapisano, lecz nie można było zachować właściciela (root), grupy (root) ani "
           "uprawnień (6666)"
        << 0666;
    QTest::newRow("a file the user may not write")
        << 0644 << false << "brak uprawnień do zapisu" << 0644;
}

void TestProfileSave::savedByAnotherUser()
{
    // A user who may write the file but not give it its owner and group back still saves, and
    // the note says what was not kept; a user who may not write the file does not replace it,
    // even in a folder of their own.
    QFETCH(int, mode);
    QFETCH(bool, saved);
    QFETCH(QString, outcome);
    QFETCH(int, modeAfter);
    if (::geteuid() != 0)
        QSKIP("needs root to set up a file of another owner");
    QTemporaryDir top; // reachable for the other user
    QVERIFY(top.isValid());
    QCOMPARE(::chmod(QFile::encodeName(top.path()).constData(), 0711), 0);
    const QString folder = top.filePath(QStringLiteral("inny"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/klient.txt");
    writeBytes(file, "[s]\r\nk=1\r\n");
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
    QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);

    // The save runs in a child process as nobody, who owns the folder but not the file; it
    // tells its outcome through a pipe.
    int pipeEnds[2] = {-1, -1};
    QCOMPARE(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const FileResult result = saveOne(file);
        const QByteArray text = (result ? result.note : result.problem.reason()).toUtf8();
        const bool told =
            ::write(pipeEnds[1], text.constData(), size_t(text.size())) == ssize_t(text.size());
        ::_exit(told ? (result ? 0 : 1) : 3);
    }
    ::close(pipeEnds[1]);
    QByteArray told;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, n);
    ::close(pipeEnds[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), saved ? 0 : 1);
    QCOMPARE(QString::fromUtf8(told), outcome);
    QCOMPARE(bytesOf(file), saved ? QByteArray("[s]\r\nk=2\r\n") : QByteArray("[s]\r\nk=1\r\n"));
    QCOMPARE(statOf(file).st_uid, saved ? uid_t(65534) : uid_t(0));
    QCOMPARE(statOf(file).st_mode & 07777, mode_t(modeAfter));
    QCOMPARE(namesIn(folder), QStringList{QStringLiteral("klient.txt")}); // no temporary file
}

void TestProfileSave::leftoverTemporaryFileRemoved_data()
{
    QTest::addColumn<QString>("leftover");
    QTest::newRow("file") << "file";
    QTest::newRow("link") << "link";
}

void TestProfileSave::leftoverTemporaryFileRemoved()
{
    // A temporary file of our naming left by a save that died goes with the next save; a
    // link of that name is removed, never followed.
    QFETCH(QString, leftover);
    writeBytes(path(), "[s]\r\nk=1\r\n");
    const QString temp = ProfileFile::tempPath(path());
    QCOMPARE(QFileInfo(temp).dir().absolutePath(), QDir(m_folder.path()).absolutePath());
    const QString elsewhere = path("inny.txt");
    writeBytes(elsewhere, "nie ruszać");
    if (leftover == "file")
        writeBytes(temp, "[s]\r\nk=");
    else
        QVERIFY(QFile::link(elsewhere, temp));

    QVERIFY(saveOne(path()));
    QCOMPARE(bytesOf(path()), QByteArray("[s]\r\nk=2\r\n"));
    QVERIFY(!QFileInfo::exists(temp) && !QFileInfo(temp).isSymLink());
    QCOMPARE(bytesOf(elsewhere), QByteArray("nie ruszać"));
}

void TestProfileSave::runningSaveIsNotDisturbed()
{
    // A temporary file held by a save that is running is not taken for a leftover.
    writeBytes(path(), "[s]\r\nk=1\r\n");
    const QString temp = ProfileFile::tempPath(path());
    const int fd = ::open(QFile::encodeName(temp).constData(), O_RDWR | O_CREAT, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const FileResult result = saveOne(path());
    ::close(fd);
    QVERIFY(!result);
    QCOMPARE(result.problem.kind(), Kind::Busy);
    QVERIFY(QFileInfo::exists(temp));
    QCOMPARE(bytesOf(path()), QByteArray("[s]\r\nk=1\r\n"));
    QFile::remove(temp);
}

void TestProfileSave::symbolicLinkStays()
{
    QVERIFY(QDir().mkpath(path("cel")));
    const QString target = path("cel/klient.txt");
    writeBytes(target, "[s]\r\nk=1\r\n");
    QVERIFY(QFile::link(target, path()));
    QVERIFY(saveOne(path()));
    QVERIFY(QFileInfo(path()).isSymLink());
    QCOMPARE(bytesOf(target), QByteArray("[s]\r\nk=2\r\n"));
    QCOMPARE(namesIn(path("cel")), QStringList{QStringLiteral("klient.txt")});
}

// A link is saved through where the kernel's protected-symlink rule would follow it; elsewhere
// the save is refused, and the link and the file it leads to stay as they were.
void TestProfileSave::linksFollowedAsTheKernelWould_data()
{
    QTest::addColumn<int>("folderMode");     // the folder holding the link
    QTest::addColumn<bool>("folderOfOther"); // that folder belongs to the other user
    QTest::addColumn<bool>("linkOfOther");   // the link belongs to the other user
    QTest::addColumn<bool>("followed");
    QTest::newRow("own link, shared folder") << 01777 << false << false << true;
    QTest::newRow("other's link, shared folder") << 01777 << false << true << false;
    QTest::newRow("other's link, other's shared folder") << 01777 << true << true << true;
    QTest::newRow("other's link, folder without sticky bit") << 0777 << false << true << true;
    QTest::newRow("other's link, sticky folder not for all") << 01775 << false << true << true;
}

void TestProfileSave::linksFollowedAsTheKernelWould()
{
    QFETCH(int, folderMode);
    QFETCH(bool, folderOfOther);
    QFETCH(bool, linkOfOther);
    QFETCH(bool, followed);
    constexpr uid_t kNobody = 65534;
    if ((folderOfOther || linkOfOther) && ::geteuid() != 0)
        QSKIP("links of another user need root to make");
    QVERIFY(QDir().mkpath(path("cel")));
    QVERIFY(QDir().mkpath(path("wspolny")));
    const QString target = path("cel/klient.txt");
    writeBytes(target, "[s]\r\nk=1\r\n");
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0600) == 0);
    const QString link = path("wspolny/klient.txt");
    QVERIFY(QFile::link(target, link));
    const QByteArray folder = QFile::encodeName(path("wspolny"));
    if (linkOfOther)
        QVERIFY(::lchown(QFile::encodeName(link).constData(), kNobody, kNobody) == 0);
    if (folderOfOther)
        QVERIFY(::chown(folder.constData(), kNobody, kNobody) == 0);
    QVERIFY(::chmod(folder.constData(), mode_t(folderMode)) == 0);

    const FileResult result = saveOne(link);
    QCOMPARE(result.ok(), followed);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(bytesOf(target),
             followed ? QByteArray("[s]\r\nk=2\r\n") : QByteArray("[s]\r\nk=1\r\n"));
    QCOMPARE(statOf(target).st_mode & 07777, mode_t(0600));
    if (!followed)
        QCOMPARE(result.problem.kind(), Kind::UnsafeLink);
    QVERIFY(::chmod(folder.constData(), 0700) == 0);
}

// What a save may replace: a regular file, of the data file's kind when asked, or nothing
// yet; through a chain of links or one that leads nowhere yet, the file at its end.
void TestProfileSave::onlyFilesAreReplaced_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dataFilesOnly");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("target"); // relative to the folder; empty: none
    QTest::newRow("new file") << "nowy.txt" << true << int(Kind::None) << "nowy.txt";
    QTest::newRow("data file") << "dane.txt" << true << int(Kind::None) << "dane.txt";
    QTest::newRow("empty file") << "pusty.txt" << true << int(Kind::None) << "pusty.txt";
    QTest::newRow("other file") << "inny.txt" << true << int(Kind::NotDataFile) << "";
    QTest::newRow("other file, any file allowed")
        << "inny.txt" << false << int(Kind::None) << "inny.txt";
    QTest::newRow("folder") << "folder" << false << int(Kind::NotRegularFile) << "";
    QTest::newRow("fifo") << "fifo" << false << int(Kind::NotRegularFile) << "";
    QTest::newRow("link to a device") << "urzadzenie" << false << int(Kind::NotRegularFile) << "";
    QTest::newRow("chain of links") << "lancuch" << true << int(Kind::None) << "dane.txt";
    QTest::newRow("link to nothing yet") << "donikad" << true << int(Kind::None) << "cel.txt";
    QTest::newRow("loop of links") << "petla" << false << int(Kind::Other) << "";
}

void TestProfileSave::onlyFilesAreReplaced()
{
    QFETCH(QString, name);
    QFETCH(bool, dataFilesOnly);
    QFETCH(int, kind);
    QFETCH(QString, target);
    writeBytes(path("dane.txt"), "[numery]\r\n");
    writeBytes(path("pusty.txt"), "");
    writeBytes(path("inny.txt"), "#!/bin/sh\n");
    QVERIFY(QDir().mkpath(path("folder")));
    QVERIFY(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), path("urzadzenie")));
    QVERIFY(QFile::link(path("dane.txt"), path("ogniwo")));
    QVERIFY(QFile::link(QStringLiteral("ogniwo"), path("lancuch")));
    QVERIFY(QFile::link(QStringLiteral("cel.txt"), path("donikad")));
    QVERIFY(QFile::link(QStringLiteral("petla"), path("petla")));
    const std::function<bool(const QString&)> isDataFile = [](const QString& file) {
        return bytesOf(file).startsWith('[');
    };

    QString found;
    const FileProblem problem =
        checkSaveTarget(path(name), found, dataFilesOnly ? isDataFile : nullptr);
    QCOMPARE(int(problem.kind()), kind);
    if (!target.isEmpty())
        QCOMPARE(found, path(target));
}

QTEST_GUILESS_MAIN(TestProfileSave)
#include "tst_profilesave.moc"
