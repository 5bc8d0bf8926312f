// The one rule of every file the programs write, over the whole path: a symbolic link that
// another user planted in a sticky folder open to all is not followed at any depth (the check,
// the atomic save and the file written in place alike, the file it leads to untouched), and a
// file written in place is a regular file or a new one, opened without blocking or following.
#include "plantedlink.h"

#include "platform/files/atomicsave.h"
#include "platform/files/inplacefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = FileProblem::Kind;

const QByteArray kRootsFile = "[numery]\r\nnumer_karty=1\r\n";

// A file that can't be opened yields a marker, so a missing file never compares equal to an empty
// one.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<brak>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// One link of a case: where it lies and where it leads (relative to the test's folder unless
// it begins with "/" or "."), and whether the other user planted it.
struct Link
{
    QString at;
    QString to;
    // Planted unless a row says otherwise: {"S/r", cel, false} is a link of the user running the
    // test.
    bool planted = true;
};

} // namespace

// Lets the link list be a test data column. The macro specializes a Qt template, so it must stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Link>)

class TestSavePath : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // An empty name gives the test's folder itself, without a trailing slash.
    [[nodiscard]] QString path(const QString& name = {}) const
    {
        return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    }

    // The root-only folder "cel" (its "klient.txt", "sub/klient.txt"), shared sticky folders
    // S and a/b/S2, N (shared, of the other user) and W (open to all, not sticky).
    void makeFolders()
    {
        QVERIFY(QDir().mkpath(path("cel/sub")));
        QVERIFY(::chmod(QFile::encodeName(path("cel")).constData(), 0700) == 0);
        writeBytes(path("cel/klient.txt"), kRootsFile);
        writeBytes(path("cel/sub/klient.txt"), kRootsFile);
        QVERIFY(makeSharedFolder(path("S")));
        QVERIFY(makeSharedFolder(path("a/b/S2")));
        QVERIFY(makeSharedFolder(path("N")));
        // The folder now has the same owner as the links planted in it, which is the one thing
        // that sets it apart from S.
        QVERIFY(::chown(QFile::encodeName(path("N")).constData(), kNobody, kNogroup) == 0);
        QVERIFY(QDir().mkpath(path("W")));
        // Set by chmod because the umask would cut the mode mkpath gives. 0777 lacks the sticky
        // bit (01000), so a planted link in W is followed.
        QVERIFY(::chmod(QFile::encodeName(path("W")).constData(), 0777) == 0);
    }

    // What the root-only folder holds, every file's bytes.
    [[nodiscard]] QMap<QString, QByteArray> targetFolder() const
    {
        // Keyed by relative name, such as "./klient.txt" and "sub/klient.txt". A file added to
        // either folder, even a hidden one, makes two snapshots differ just as changed bytes do.
        QMap<QString, QByteArray> out;
        QDir dir(path("cel"));
        for (const QString& name : {QStringLiteral("."), QStringLiteral("sub")}) {
            const QDir sub(dir.filePath(name));
            for (const QString& file : sub.entryList(QDir::Files | QDir::Hidden))
                out.insert(name + u'/' + file, bytesOf(sub.filePath(file)));
        }
        return out;
    }

private slots:
    // Runs before each data row, so no row sees the links or files of the one before. The folder
    // is made again under its old name, which keeps m_dir and paths already built from it valid.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(path()).removeRecursively();
        QVERIFY(QDir().mkpath(path()));
    }

    // The cases share their folders; each plants its links. `target`: the file a write
    // reaches (relative), empty when the rule refuses the path.
    void plantedLinksAtAnyDepth_data()
    {
        QTest::addColumn<QList<Link>>("links");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        const QString cel = path("cel");
        QTest::newRow("planted, the last component")
            << QList<Link>{{"S/k.txt", cel + "/klient.txt"}} << "S/k.txt"
            << "";
        QTest::newRow("planted, a folder") << QList<Link>{{"S/d", cel}} << "S/d/klient.txt"
                                           << "";
        QTest::newRow("planted, a folder two levels up")
            << QList<Link>{{"S/d", cel}} << "S/d/sub/klient.txt"
            << "";
        // The file does not exist beforehand, so a wrongly followed link would show as an extra
        // name in the snapshot of "cel".
        QTest::newRow("planted, a new file through it")
            << QList<Link>{{"S/d", cel}} << "S/d/nowy.txt"
            << "";
        QTest::newRow("planted, in a shared folder deep in the path")
            << QList<Link>{{"a/b/S2/d", cel}} << "a/b/S2/d/klient.txt"
            << "";
        // Resolved from the folder that holds the link: S/../cel is "cel".
        QTest::newRow("planted, relative") << QList<Link>{{"S/d", "../cel"}} << "S/d/klient.txt"
                                           << "";
        // The kernel goes from S/d to cel/sub and then up to "cel", reaching cel/klient.txt.
        // Shortening the path as text would give S/klient.txt and lose sight of the planted link,
        // so ".." has to be applied after the link is resolved.
        QTest::newRow("planted, then ..")
            << QList<Link>{{"S/d", cel + "/sub"}} << "S/d/../klient.txt"
            << "";
        // L lies outside the shared folders and may be followed; the planted link turns up only
        // inside the folder it leads to.
        QTest::newRow("planted, reached through an own link")
            << QList<Link>{{"S/d", cel}, {"L", path("S"), false}} << "L/d/klient.txt"
            << "";
        // The first link passes by its owner, but it leads to a second, planted one. Each link met
        // while resolving has to be judged, not just those written in the path.
        QTest::newRow("planted, behind an own link in the shared folder")
            << QList<Link>{{"S/e", cel}, {"S/d", path("S/e"), false}} << "S/d/klient.txt"
            << "";
        QTest::newRow("own link in the shared folder")
            << QList<Link>{{"S/r", cel, false}} << "S/r/klient.txt"
            << "cel/klient.txt";
        QTest::newRow("planted in the planter's own shared folder")
            << QList<Link>{{"N/d", cel}} << "N/d/sub/klient.txt"
            << "cel/sub/klient.txt";
        QTest::newRow("planted in a folder without the sticky bit")
            << QList<Link>{{"W/d", cel}} << "W/d/klient.txt"
            << "cel/klient.txt";
    }
    // Takes one path through the check, the atomic save and the in-place opening, in that order,
    // and expects the same verdict from all three.
    void plantedLinksAtAnyDepth()
    {
        QFETCH(QList<Link>, links);
        QFETCH(QString, name);
        QFETCH(QString, target);
        if (::geteuid() != 0)
            QSKIP("links of another user need root to make");
        makeFolders();
        for (const Link& l : links) {
            // A target starting with "/" or "." is stored as given; any other is made absolute
            // under the test's folder.
            const QString to = l.to.startsWith(u'/') || l.to.startsWith(u'.') ? l.to : path(l.to);
            QVERIFY2(l.planted ? plantLink(to, path(l.at)) : QFile::link(to, path(l.at)),
                     qPrintable(l.at));
            // lstat reads the link itself, where stat would report the owner of what it leads to.
            // With a wrong owner the row would no longer test its case.
            struct stat st = {};
            QCOMPARE(::lstat(QFile::encodeName(path(l.at)).constData(), &st), 0);
            QCOMPARE(st.st_uid, l.planted ? kNobody : ::geteuid());
        }
        const QMap<QString, QByteArray> before = targetFolder();
        const Kind expected = target.isEmpty() ? Kind::UnsafeLink : Kind::None;

        QString found;
        QCOMPARE(checkSaveTarget(path(name), found).kind(), expected);
        if (!target.isEmpty())
            QCOMPARE(found, path(target));
        // The card number changes from 1 to 2, so a save that went through can be told from the
        // file as it was first written.
        const FileResult saved = saveAtomically(path(name), "[numery]\r\nnumer_karty=2\r\n");
        QCOMPARE(saved.problem.kind(), expected);
        int fd = -1;
        QCOMPARE(openInPlace(path(name), InPlace::Append, fd, found).kind(), expected);
        if (fd >= 0) {
            QCOMPARE(::write(fd, "x", 1), 1);
            ::close(fd);
        }
        // Refused, the whole folder must equal its earlier snapshot. Followed, the "x" stands
        // right after the saved text, which shows that the save and the append reached the same
        // file.
        if (target.isEmpty()) {
            QCOMPARE(targetFolder(), before);
        } else {
            QCOMPARE(found, path(target));
            QCOMPARE(bytesOf(path(target)), QByteArray("[numery]\r\nnumer_karty=2\r\nx"));
        }
        // A save that renamed its new file over the link would leave a regular file here.
        for (const Link& l : links)
            QVERIFY(QFileInfo(path(l.at)).isSymLink());
    }

    // What a file written in place may be, and how it is opened.
    void inPlaceTargets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("new file") << "nowy.txt" << int(Kind::None);
        QTest::newRow("existing file") << "plik.txt" << int(Kind::None);
        QTest::newRow("own link to a file") << "dowiazanie" << int(Kind::None);
        QTest::newRow("fifo") << "fifo" << int(Kind::NotRegularFile);
        QTest::newRow("link to a fifo") << "do-fifo" << int(Kind::NotRegularFile);
        QTest::newRow("/dev/zero") << "/dev/zero" << int(Kind::NotRegularFile);
        QTest::newRow("/dev/full") << "/dev/full" << int(Kind::NotRegularFile);
        QTest::newRow("folder") << "folder" << int(Kind::NotRegularFile);
        QTest::newRow("folder with a slash") << "folder/" << int(Kind::NotRegularFile);
        // A trailing slash asks for a folder, so a regular file in that place counts as a missing
        // folder, as in "plik.txt/x" below.
        QTest::newRow("file with a slash") << "plik.txt/" << int(Kind::FolderMissing);
        QTest::newRow("/") << "/" << int(Kind::NotRegularFile);
        QTest::newRow("..") << "folder/.." << int(Kind::NotRegularFile);
        QTest::newRow("missing folder") << "brak/plik.txt" << int(Kind::FolderMissing);
        QTest::newRow("file as a folder") << "plik.txt/x" << int(Kind::FolderMissing);
        QTest::newRow("write-protected file") << "chroniony.txt" << int(Kind::WriteDenied);
        QTest::newRow("write-protected folder, new file")
            << "chroniony/nowy.txt" << int(Kind::WriteDenied);
        // EF BF BD is U+FFFD, the character put in for bytes that could not be decoded. Such a
        // name no longer tells which file was meant.
        QTest::newRow("bytes that were no UTF-8")
            << QString::fromUtf8("k\xEF\xBF\xBD.txt") << int(Kind::BadName);
        // A C path ends at the NUL, so the system would see only "k".
        QTest::newRow("NUL") << QStringLiteral("k") + QChar(0) + "x" << int(Kind::BadName);
        QTest::newRow("empty name") << "" << int(Kind::NoName);
    }
    void inPlaceTargets()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        writeBytes(path("plik.txt"), "stare\n");
        writeBytes(path("chroniony.txt"), "stare\n");
        QVERIFY(::chmod(QFile::encodeName(path("chroniony.txt")).constData(), 0444) == 0);
        QVERIFY(QDir().mkpath(path("folder")));
        QVERIFY(QDir().mkpath(path("chroniony")));
        QVERIFY(::chmod(QFile::encodeName(path("chroniony")).constData(), 0555) == 0);
        QVERIFY(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600) == 0);
        QVERIFY(QFile::link(path("fifo"), path("do-fifo")));
        QVERIFY(QFile::link(QStringLiteral("plik.txt"), path("dowiazanie")));
        // The empty name is passed on unchanged, since path() would turn it into the test's folder
        // and the row would meet a folder instead of no name.
        const QString file = name.isEmpty() || name.startsWith(u'/') ? name : path(name);

        int fd = -1;
        QString target;
        QCOMPARE(int(openInPlace(file, InPlace::ReadAndAppend, fd, target).kind()), kind);
        // A descriptor comes back exactly when there is no problem; a refusal leaves it at -1.
        QCOMPARE(fd >= 0, kind == int(Kind::None));
        if (fd >= 0) {
            // The descriptor is closed on exec, so programs started later do not inherit it.
            QVERIFY(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
            // Opening must not wait, but the descriptor handed back is an ordinary blocking one.
            QVERIFY((::fcntl(fd, F_GETFL) & O_NONBLOCK) == 0);
            QCOMPARE(::write(fd, "nowe\n", 5), 5);
            ::close(fd);
            const bool existed = name != QLatin1String("nowy.txt");
            QCOMPARE(bytesOf(target), QByteArray(existed ? "stare\nnowe\n" : "nowe\n"));
            // For "dowiazanie" the reported target is the file at the link's end, not the link.
            QVERIFY(!QFileInfo(target).isSymLink());
            if (!existed) {
                struct stat st = {};
                QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
                // The umask can be read only by setting it, so it is put back at once.
                const mode_t mask = ::umask(0);
                ::umask(mask);
                // With a umask of 022, for example, the new file gets 0644.
                QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
            }
        }
        // Checked for every row: the protected file and folder stay untouched, and a missing
        // folder is not created on the way.
        QCOMPARE(bytesOf(path("chroniony.txt")), QByteArray("stare\n"));
        QVERIFY(QDir(path("chroniony")).isEmpty());
        QVERIFY(!QFileInfo::exists(path("brak")));
        QVERIFY(::chmod(QFile::encodeName(path("chroniony")).constData(), 0755) == 0);
    }
};

QTEST_GUILESS_MAIN(TestSavePath)
#include "tst_savepath.moc"
