// The station's key file: made of the system's random bytes, 0600 whatever the umask, flushed
// with its folder, never over a file that is there and only where the files rule lets a
// program write; read only when it is the user's own, closed to others, in a folder others
// may not write and exactly a key long. Each refusal names the file and what to do, and leaves
// the file as it was.
#include "plainuser.h"
#include "plantedlink.h"

#include "platform/files/keyfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every file and folder the program flushed, in order (the test links with --wrap=fsync).
std::vector<std::pair<dev_t, ino_t>> g_synced;

} // namespace

extern "C" int __real_fsync(int fd);
extern "C" int __wrap_fsync(int fd)
{
    struct stat st = {};
    if (::fstat(fd, &st) == 0)
        g_synced.emplace_back(st.st_dev, st.st_ino);
    return __real_fsync(fd);
}

namespace {

const QByteArray kKey(32, '\x5A');

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<brak>");
}

bool chmodTo(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// What a refusal must leave as it was: the kind, mode, owner, size, time and bytes.
QString stateOf(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("<brak>");
    return QStringLiteral("%1 %2 %3 %4.%5 ")
               .arg(st.st_mode, 0, 8)
               .arg(st.st_uid)
               .arg(st.st_size)
               .arg(st.st_mtim.tv_sec)
               .arg(st.st_mtim.tv_nsec) +
           (S_ISREG(st.st_mode) ? QString::fromLatin1(bytesOf(path).toHex()) : QString());
}

mode_t modeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool allZero(const StationKey& key)
{
    return key.bytes() == QByteArray(StationKey::kSize, '\0');
}

} // namespace

class TestKeyFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    [[nodiscard]] QString path(const QString& name = {}) const
    {
        return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    }
    // "@" in a message stands for the test's folder.
    [[nodiscard]] QString expanded(QString text) const { return text.replace(u'@', path()); }
    void put(const QString& name, const QByteArray& bytes, mode_t mode = 0600)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();
        QVERIFY(chmodTo(path(name), mode));
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(path()).removeRecursively();
        QVERIFY(QDir().mkpath(path("k")));
        QVERIFY(chmodTo(path("k"), 0700));
        // A good key to read first, so that a refusal is seen to wipe it.
        QVERIFY(QDir().mkpath(path("d")));
        QVERIFY(chmodTo(path("d"), 0700));
        put("d/dobry", kKey);
    }

    // Each case makes k/klucz (a key unless it says otherwise) and reads `name`.
    void refused_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        const QString open = "plik klucza @/k/klucz mogą czytać lub zmieniać inni użytkownicy "
                             "(uprawnienia %1) – ustaw: chmod 600 @/k/klucz";
        const QString folder = "plik klucza @/k/klucz leży w folderze, do którego mogą pisać "
                               "inni użytkownicy (uprawnienia folderu %1) – przenieś go do "
                               "folderu, do którego możesz pisać tylko ty";
        const QString size = "plik klucza @/k/klucz ma %1, a klucz stanowiska ma dokładnie "
                             "32 bajty";
        const QString notFile = "nie można odczytać pliku klucza %1: to nie jest zwykły plik";
        QTest::newRow("0 bytes") << "size 0"
                                 << "k/klucz" << size.arg("0 bajtów");
        QTest::newRow("31 bytes") << "size 31"
                                  << "k/klucz" << size.arg("31 bajtów");
        QTest::newRow("33 bytes") << "size 33"
                                  << "k/klucz" << size.arg("33 bajty");
        QTest::newRow("1 byte") << "size 1"
                                << "k/klucz" << size.arg("1 bajt");
        QTest::newRow("0640") << "mode 0640"
                              << "k/klucz" << open.arg("0640");
        QTest::newRow("0604") << "mode 0604"
                              << "k/klucz" << open.arg("0604");
        QTest::newRow("0620") << "mode 0620"
                              << "k/klucz" << open.arg("0620");
        QTest::newRow("0602") << "mode 0602"
                              << "k/klucz" << open.arg("0602");
        QTest::newRow("0601") << "mode 0601"
                              << "k/klucz" << open.arg("0601");
        QTest::newRow("another owner")
            << "nobody's"
            << "k/klucz"
            << "plik klucza @/k/klucz należy do innego użytkownika – klucz stanowiska musi "
               "należeć do użytkownika, który uruchamia program";
        QTest::newRow("folder 0777") << "folder 0777"
                                     << "k/klucz" << folder.arg("0777");
        QTest::newRow("folder 1777") << "folder 1777"
                                     << "k/klucz" << folder.arg("1777");
        QTest::newRow("folder 0770") << "folder 0770"
                                     << "k/klucz" << folder.arg("0770");
        QTest::newRow("folder 0720") << "folder 0720"
                                     << "k/klucz" << folder.arg("0720");
        QTest::newRow("link planted in a shared sticky folder")
            << "planted"
            << "S/klucz"
            << "nie można odczytać pliku klucza @/S/klucz: dowiązanie symboliczne innego "
               "użytkownika w folderze, do którego każdy może pisać – program nie czyta przez "
               "nie klucza";
        QTest::newRow("folder link planted in a shared sticky folder")
            << "planted folder"
            << "S/d/klucz"
            << "nie można odczytać pliku klucza @/S/d/klucz: dowiązanie symboliczne innego "
               "użytkownika w folderze, do którego każdy może pisać – program nie czyta przez "
               "nie klucza";
        QTest::newRow("fifo") << "fifo"
                              << "k/klucz" << notFile.arg("@/k/klucz");
        QTest::newRow("folder") << "folder"
                                << "k/klucz" << notFile.arg("@/k/klucz");
        QTest::newRow("device") << "key"
                                << "/dev/zero" << notFile.arg("/dev/zero");
        QTest::newRow("missing") << "key"
                                 << "k/brak"
                                 << "nie można odczytać pliku klucza @/k/brak: plik nie istnieje";
        QTest::newRow("missing folder")
            << "key"
            << "brak/klucz"
            << "nie można odczytać pliku klucza @/brak/klucz: folder nie istnieje";
    }
    void refused()
    {
        QFETCH(QString, make);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const bool root = ::geteuid() == 0;
        if (!root && (make.startsWith("planted") || make == "nobody's"))
            QSKIP("another user's files need root to make");
        const QString file = path("k/klucz");
        if (make.startsWith("size "))
            put("k/klucz", QByteArray(make.mid(5).toInt(), 'x'));
        else if (make.startsWith("mode "))
            put("k/klucz", kKey, mode_t(make.mid(5).toUInt(nullptr, 8)));
        else if (make == "fifo")
            QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
        else if (make == "folder")
            QVERIFY(QDir().mkpath(file));
        else
            put("k/klucz", kKey);
        if (make.startsWith("folder "))
            QVERIFY(chmodTo(path("k"), mode_t(make.mid(7).toUInt(nullptr, 8))));
        if (make == "nobody's")
            QVERIFY(::chown(QFile::encodeName(file).constData(), kNobody, kNogroup) == 0);
        if (make.startsWith("planted")) {
            QVERIFY(makeSharedFolder(path("S")));
            QVERIFY(make == "planted" ? plantLink(file, path("S/klucz"))
                                      : plantLink(path("k"), path("S/d")));
        }
        const QString before = stateOf(file);

        StationKey key;
        QString why;
        QVERIFY2(readKeyFile(path("d/dobry"), key, why), qPrintable(why));
        QCOMPARE(key.bytes().toByteArray(), kKey);
        QVERIFY(!readKeyFile(name.startsWith(u'/') ? name : path(name), key, why));
        QCOMPARE(why, expanded(reason));
        QVERIFY(allZero(key));
        QCOMPARE(stateOf(file), before);
        QVERIFY(chmodTo(path("k"), 0700));
    }

    void accepted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("folderMode");
        QTest::newRow("0600") << "k/klucz" << 0600 << 0700;
        QTest::newRow("0400, folder 0755") << "k/klucz" << 0400 << 0755;
        QTest::newRow("own link in a shared sticky folder") << "S/klucz" << 0600 << 0700;
        QTest::newRow("own folder link in a shared sticky folder") << "S/d/klucz" << 0600 << 0700;
    }
    void accepted()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(int, folderMode);
        const QByteArray bytes = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"
                                                     "f0e1d2c3b4a5968778695a4b3c2d1e0f");
        put("k/klucz", bytes, mode_t(mode));
        QVERIFY(chmodTo(path("k"), mode_t(folderMode)));
        QVERIFY(makeSharedFolder(path("S")));
        QVERIFY(QFile::link(path("k/klucz"), path("S/klucz")));
        QVERIFY(QFile::link(path("k"), path("S/d")));
        StationKey key;
        QString why;
        QVERIFY2(readKeyFile(path(name), key, why), qPrintable(why));
        QCOMPARE(key.bytes().toByteArray(), bytes);
        QVERIFY(why.isEmpty());
        // A move takes the key and wipes it where it was.
        StationKey moved(std::move(key));
        QCOMPARE(moved.bytes().toByteArray(), bytes);
        QVERIFY(allZero(key)); // NOLINT(bugprone-use-after-move): what a move leaves is the point
    }

    // A plain user's own key is theirs; root's is not.
    void plainUser()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to become another user");
        put("k/klucz", kKey);
        put("k/roota", kKey);
        QVERIFY(::chown(QFile::encodeName(path("k/roota")).constData(), 0, 0) == 0);
        QVERIFY(chmodTo(path("k/roota"), 0644)); // readable, yet another user's
        const PlainUser user({path(), path("k"), path("k/klucz")});
        QVERIFY2(user.problem().isEmpty(), qPrintable(user.problem()));
        StationKey key;
        QString why;
        QVERIFY2(readKeyFile(path("k/klucz"), key, why), qPrintable(why));
        QCOMPARE(key.bytes().toByteArray(), kKey);
        QVERIFY(!readKeyFile(path("k/roota"), key, why));
        QCOMPARE(why, expanded("plik klucza @/k/roota należy do innego użytkownika – klucz "
                               "stanowiska musi należeć do użytkownika, który uruchamia program"));
    }

    // 32 random bytes, mode 0600 whatever the umask, flushed with the folder, readable back.
    void created_data()
    {
        QTest::addColumn<int>("umask");
        QTest::newRow("umask 000") << 0;
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 077") << 077;
        QTest::newRow("umask 277") << 0277;
    }
    void created()
    {
        QFETCH(int, umask);
        const mode_t old = ::umask(mode_t(umask));
        g_synced.clear();
        QString why;
        const bool made = createKeyFile(path("k/klucz"), why);
        ::umask(old);
        QVERIFY2(made, qPrintable(why));
        QVERIFY(why.isEmpty());
        QCOMPARE(modeOf(path("k/klucz")), mode_t(0600));
        const QByteArray bytes = bytesOf(path("k/klucz"));
        QCOMPARE(bytes.size(), qsizetype(StationKey::kSize));
        QVERIFY(bytes != QByteArray(StationKey::kSize, '\0'));

        struct stat file = {};
        struct stat folder = {};
        QCOMPARE(::stat(QFile::encodeName(path("k/klucz")).constData(), &file), 0);
        QCOMPARE(::stat(QFile::encodeName(path("k")).constData(), &folder), 0);
        const std::vector<std::pair<dev_t, ino_t>> flushed = {{file.st_dev, file.st_ino},
                                                              {folder.st_dev, folder.st_ino}};
        QVERIFY(g_synced == flushed);

        StationKey key;
        QVERIFY2(readKeyFile(path("k/klucz"), key, why), qPrintable(why));
        QCOMPARE(key.bytes().toByteArray(), bytes);
    }

    void twoKeysDiffer()
    {
        QString why;
        QVERIFY2(createKeyFile(path("k/a"), why), qPrintable(why));
        QVERIFY2(createKeyFile(path("k/b"), why), qPrintable(why));
        QVERIFY(bytesOf(path("k/a")) != bytesOf(path("k/b")));
    }

    // Where no key file is made, and why; whatever is there stays as it was, nothing is added.
    void notCreated_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        const QString exists =
            "plik %1 już istnieje – program nie zapisze klucza na istniejącym pliku";
        const QString openFolder = "nie można zapisać pliku klucza @/k/klucz: do jego folderu "
                                   "mogą pisać inni użytkownicy (uprawnienia folderu %1) – "
                                   "wybierz folder, do którego możesz pisać tylko ty";
        const QString unsafe = "nie można zapisać pliku klucza %1: dowiązanie symboliczne innego "
                               "użytkownika w folderze, do którego każdy może pisać – program "
                               "nie zapisuje przez nie";
        QTest::newRow("a file") << "file"
                                << "k/klucz" << exists.arg("@/k/klucz");
        QTest::newRow("an empty file") << "empty"
                                       << "k/klucz" << exists.arg("@/k/klucz");
        QTest::newRow("a fifo") << "fifo"
                                << "k/klucz" << exists.arg("@/k/klucz");
        QTest::newRow("own link to a file") << "file"
                                            << "S/klucz" << exists.arg("@/k/klucz");
        QTest::newRow("a folder")
            << "folder"
            << "k/klucz"
            << "nie można zapisać pliku klucza @/k/klucz: to nie jest zwykły plik";
        QTest::newRow("folder 0777") << "folder 0777"
                                     << "k/klucz" << openFolder.arg("0777");
        QTest::newRow("folder 1777") << "folder 1777"
                                     << "k/klucz" << openFolder.arg("1777");
        QTest::newRow("folder 0770") << "folder 0770"
                                     << "k/klucz" << openFolder.arg("0770");
        QTest::newRow("write-protected folder")
            << "folder 0500"
            << "k/klucz"
            << "nie można zapisać pliku klucza @/k/klucz: brak uprawnień do zapisu";
        QTest::newRow("missing folder")
            << ""
            << "brak/klucz"
            << "nie można zapisać pliku klucza @/brak/klucz: folder nie istnieje";
        QTest::newRow("link planted in a shared sticky folder")
            << "planted"
            << "S/nowy" << unsafe.arg("@/S/nowy");
        QTest::newRow("folder link planted in a shared sticky folder")
            << "planted folder"
            << "S/d/klucz" << unsafe.arg("@/S/d/klucz");
        QTest::newRow("no name") << ""
                                 << ""
                                 << "nie można zapisać pliku klucza: nie podano nazwy pliku";
    }
    void notCreated()
    {
        QFETCH(QString, make);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        if (::geteuid() != 0 && make.startsWith("planted"))
            QSKIP("links of another user need root to make");
        const QString file = path("k/klucz");
        QVERIFY(makeSharedFolder(path("S")));
        QVERIFY(QFile::link(file, path("S/klucz")));
        if (make == "file")
            put("k/klucz", "stare\n", 0644);
        else if (make == "empty")
            put("k/klucz", {});
        else if (make == "fifo")
            QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
        else if (make == "folder")
            QVERIFY(QDir().mkpath(file));
        else if (make == "planted")
            QVERIFY(plantLink(file, path("S/nowy")));
        else if (make == "planted folder")
            QVERIFY(plantLink(path("k"), path("S/d")));
        if (make.startsWith("folder "))
            QVERIFY(chmodTo(path("k"), mode_t(make.mid(7).toUInt(nullptr, 8))));
        const QString before = stateOf(file);
        const QStringList others = QDir(path("k")).entryList(QDir::AllEntries | QDir::Hidden);

        QString why;
        QVERIFY(!createKeyFile(name.isEmpty() ? name : path(name), why));
        QCOMPARE(why, expanded(reason));
        QCOMPARE(stateOf(file), before);
        QCOMPARE(QDir(path("k")).entryList(QDir::AllEntries | QDir::Hidden), others);
        QVERIFY(chmodTo(path("k"), 0700));
    }

    // Through links as the files rule follows them: own links, and links another user planted
    // in a folder of their own or one without the sticky bit.
    void createdThroughLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("planted");
        QTest::addColumn<QString>("name");
        QTest::newRow("own link in a shared sticky folder") << "S/d" << false << "S/d/klucz";
        QTest::newRow("planted in the planter's own shared folder") << "N/d" << true << "N/d/klucz";
        QTest::newRow("planted in a folder without the sticky bit") << "W/d" << true << "W/d/klucz";
    }
    void createdThroughLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, planted);
        QFETCH(QString, name);
        if (::geteuid() != 0 && planted)
            QSKIP("links of another user need root to make");
        QVERIFY(makeSharedFolder(path("S")));
        QVERIFY(makeSharedFolder(path("N")));
        if (planted)
            QVERIFY(::chown(QFile::encodeName(path("N")).constData(), kNobody, kNogroup) == 0);
        QVERIFY(QDir().mkpath(path("W")));
        QVERIFY(chmodTo(path("W"), 0777));
        QVERIFY(planted ? plantLink(path("k"), path(link)) : QFile::link(path("k"), path(link)));
        QString why;
        QVERIFY2(createKeyFile(path(name), why), qPrintable(why));
        QCOMPARE(bytesOf(path("k/klucz")).size(), qsizetype(StationKey::kSize));
        QCOMPARE(modeOf(path("k/klucz")), mode_t(0600));
        QVERIFY(QFileInfo(path(link)).isSymLink());
    }
};

QTEST_GUILESS_MAIN(TestKeyFile)
#include "tst_keyfile.moc"
