/*
 * Checks ProfileFile, a reader and writer of INI-style text files, by comparing exact bytes on
 * disk with the results of its calls. Read tests write raw bytes to a file, build a ProfileFile on
 * its path and query it; write tests call the write methods, then save(), then compare the whole
 * file. The tests share one temporary folder, and init() clears out leftovers before each test
 * function and each data row, so a test may rely on its file being absent at the start. Where a
 * test needs existing content, it writes that content before building the ProfileFile.
 */
#include "platform/files/profilefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

// Each test works on files in its own temporary folder.
class TestProfileFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // Only builds the path and creates nothing, so a test can also ask for a file that does not
    // exist or for one in a subfolder.
    [[nodiscard]] QString path(const QString& name = QStringLiteral("plik.txt")) const
    {
        return m_folder.filePath(name);
    }
    // Returns void because QVERIFY and QCOMPARE leave the function with a plain return. The file
    // is opened without the Text flag, so CR and LF reach the disk exactly as given, and it is
    // closed by the destructor before the caller builds a ProfileFile on it.
    static void writeBytes(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(data), data.size());
    }
    // The marker text for a file that cannot be opened keeps it distinct from an empty file, which
    // gives an empty array.
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void init();
    void readString_data();
    void readString();
    void longValueIsCut();
    void sectionExists_data();
    void sectionExists();
    void readInteger_data();
    void readInteger();
    void readBoolAndDateTime();
    void newFileBytes();
    void writesIntoExistingFile_data();
    void writesIntoExistingFile();
    void writtenValuesReadBackBeforeSave();
    void lineBreaksInValuesCannotSplitEntries();
    void unchangedSaveTouchesNothing();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void fileExistsAndCreateEmpty();
    void deviceIsNeitherReadNorOverwritten();
};

// Qt Test calls this before every test function and again before every data row, so no row sees
// the file of the row before it.
void TestProfileFile::init()
{
    QVERIFY(m_folder.isValid());
    QDir folder(m_folder.path());
    for (const QString& n : folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Rights are restored before removal because some tests leave a read-only file behind, and
        // deleting what a folder holds needs write and execute rights on that folder.
        QFile::setPermissions(folder.filePath(n),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFileInfo(folder.filePath(n)).isDir() ? QDir(folder.filePath(n)).removeRecursively()
                                              : QFile::remove(folder.filePath(n));
    }
}

void TestProfileFile::readString_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("result"); // "DEF": the default came back
    QTest::newRow("plain") << QByteArray("[s]\r\nk=v\r\n") << "s"
                           << "k"
                           << "v";
    QTest::newRow("names ignore case") << QByteArray("[Numery]\r\nNUMER_KARTY=12\r\n") << "numery"
                                       << "numer_karty"
                                       << "12";
    QTest::newRow("value keeps case") << QByteArray("[s]\r\nk=AbC\r\n") << "S"
                                      << "K"
                                      << "AbC";
    // The file holds capitals as single windows-1250 bytes while the lookup uses lower-case
    // letters, so names must be decoded first and then compared without case beyond ASCII too. D
    // is written as \x44 because a hex escape swallows every hex digit after it, and \xD3D would
    // be read as one escape.
    QTest::newRow("polish letters ignore case")
        << QByteArray("[\xA3\xD3\x44\xAF \x8C\x8F\xA5\xC6\xCA\xD1]\r\nK\xA5T=1\r\n")
        << QStringLiteral("łódż śźąćęń") << QStringLiteral("kĄt") << "1";
    // Text after the closing bracket is ignored. Blanks and tabs go from both ends of section, key
    // and value, but the two blanks inside the value stay.
    QTest::newRow("trimmed names and value")
        << QByteArray(" \t[ s \t] junk\r\n \t k \t = \t v  a \t\r\n") << "s"
        << "k"
        << "v  a";
    QTest::newRow("split at first equals") << QByteArray("[s]\r\nk=a=b\r\n") << "s"
                                           << "k"
                                           << "a=b";
    // Trimming comes before unquoting and is not repeated after it, so quotes are the way to keep
    // outer blanks in a value.
    QTest::newRow("double quotes") << QByteArray("[s]\r\nk=\" a \"\r\n") << "s"
                                   << "k"
                                   << " a ";
    QTest::newRow("single quotes") << QByteArray("[s]\r\nk='abc'\r\n") << "s"
                                   << "k"
                                   << "abc";
    QTest::newRow("one pair only") << QByteArray("[s]\r\nk=\"'a'\"\r\n") << "s"
                                   << "k"
                                   << "'a'";
    QTest::newRow("mismatched quotes stay") << QByteArray("[s]\r\nk=\"abc'\r\n") << "s"
                                            << "k"
                                            << "\"abc'";
    // The single character is both first and last in the value, so a check for matching ends alone
    // would take it for a pair; a pair needs at least two characters.
    QTest::newRow("lone quote stays") << QByteArray("[s]\r\nk=\"\r\n") << "s"
                                      << "k"
                                      << "\"";
    QTest::newRow("empty quotes") << QByteArray("[s]\r\nk=\"\"\r\n") << "s"
                                  << "k"
                                  << "";
    // The default stands for a missing entry only; an entry with nothing after the equals sign
    // counts as present.
    QTest::newRow("key= is empty, not default") << QByteArray("[s]\r\nk=\r\n") << "s"
                                                << "k"
                                                << "";
    QTest::newRow("first duplicate key wins") << QByteArray("[s]\r\nk=1\r\nK=2\r\n") << "s"
                                              << "k"
                                              << "1";
    // The search ends with the first [s], so b=3 under the later [S] is not found although the
    // names match.
    QTest::newRow("only first duplicate section searched")
        << QByteArray("[s]\r\na=1\r\n[t]\r\nx=1\r\n[S]\r\na=2\r\nb=3\r\n") << "s"
        << "b"
        << "DEF";
    QTest::newRow("missing key") << QByteArray("[s]\r\nk=v\r\n") << "s"
                                 << "x"
                                 << "DEF";
    QTest::newRow("missing section") << QByteArray("[s]\r\nk=v\r\n") << "t"
                                     << "k"
                                     << "DEF";
    QTest::newRow("key of another section") << QByteArray("[s]\r\n[t]\r\nk=v\r\n") << "s"
                                            << "k"
                                            << "DEF";
    // Asking for ";k" shows that the line is dropped as a comment, even with blanks in front, and
    // not stored under a key that starts with a semicolon.
    QTest::newRow("semicolon comment") << QByteArray("[s]\r\n  ;k=v\r\n") << "s"
                                       << ";k"
                                       << "DEF";
    QTest::newRow("hash is no comment") << QByteArray("[s]\r\n#k=v\r\n") << "s"
                                        << "#k"
                                        << "v";
    QTest::newRow("no inline comment") << QByteArray("[s]\r\nk=v ;c\r\n") << "s"
                                       << "k"
                                       << "v ;c";
    // Entries above the first header belong to no section, so they do not fall to the one that
    // follows.
    QTest::newRow("before first section no entry") << QByteArray("k=v\r\n[s]\r\nz=1\r\n") << "s"
                                                   << "k"
                                                   << "DEF";
    QTest::newRow("LF only") << QByteArray("[s]\nk=v\nm=w\n") << "s"
                             << "m"
                             << "w";
    QTest::newRow("CR only") << QByteArray("[s]\rk=v\rm=w\r") << "s"
                             << "m"
                             << "w";
    QTest::newRow("no final line break") << QByteArray("[s]\r\nk=v") << "s"
                                         << "k"
                                         << "v";
    QTest::newRow("windows-1250 value") << QByteArray("[s]\r\nnazwa=\xA3UKASZ \xBF\r\n") << "s"
                                        << "nazwa" << QStringLiteral("ŁUKASZ ż");
    // A line with nothing before the equals sign is a real entry that can be read by an empty key,
    // though sectionExists() does not count it.
    QTest::newRow("empty key") << QByteArray("[s]\r\n=x\r\n") << "s"
                               << ""
                               << "x";
    // The three mark bytes are not skipped, so the first line does not begin with a bracket and is
    // no header. The entry k=v then stands before any section and cannot be found.
    QTest::newRow("utf-8 mark hides first section")
        << QByteArray("\xEF\xBB\xBF[s]\r\nk=v\r\n") << "s"
        << "k"
        << "DEF";
}

void TestProfileFile::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, result);
    writeBytes(path(), file);
    const ProfileFile f(path());
    QCOMPARE(f.readString(section, key, QStringLiteral("DEF")), result);
    // valueExists() must agree with readString() on every row. This works because no row stores
    // DEF as a real value.
    QCOMPARE(f.valueExists(section, key), result != QStringLiteral("DEF"));
}

// Values are limited to 2047 characters, and r sits exactly on the limit to show that nothing is
// lost there. The order matters for q: cutting first would leave the opening quote and 2046
// letters with no closing quote to pair with, while unquoting first leaves 3000 letters to cut
// down to 2047.
void TestProfileFile::longValueIsCut()
{
    const QByteArray longValue(3000, 'a');
    writeBytes(path(), "[s]\r\nk=" + longValue + "\r\nq=\"" + longValue +
                           "\"\r\nr=" + QByteArray(2047, 'b') + "\r\n");
    const ProfileFile f(path());
    QCOMPARE(f.readString("s", "k", {}), QString(2047, u'a'));
    QCOMPARE(f.readString("s", "q", {}), QString(2047, u'a')); // quotes go first
    QCOMPARE(f.readString("s", "r", {}), QString(2047, u'b'));
}

// A section counts as existing only if it holds at least one entry with a non-empty key. The value
// may be empty, as in the "other case" row, but a header, comments, a bare = or a line without an
// equals sign are not enough.
void TestProfileFile::sectionExists_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("exists");
    QTest::newRow("named entry") << QByteArray("[s]\r\nk=v\r\n") << true;
    QTest::newRow("other case") << QByteArray("[S]\r\nk=\r\n") << true;
    QTest::newRow("empty key only") << QByteArray("[s]\r\n=\r\n") << false;
    QTest::newRow("empty key then named") << QByteArray("[s]\r\n=\r\nk=1\r\n") << true;
    QTest::newRow("comments only") << QByteArray("[s]\r\n;k=v\r\n\r\n") << false;
    QTest::newRow("header only") << QByteArray("[s]") << false;
    QTest::newRow("line without equals") << QByteArray("[s]\r\nabc\r\n") << false;
    QTest::newRow("missing") << QByteArray("[t]\r\nk=v\r\n") << false;
    // A null array, unlike an empty one, tells the test to write no file at all.
    QTest::newRow("no file") << QByteArray() << false;
}

void TestProfileFile::sectionExists()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, exists);
    if (!file.isNull())
        writeBytes(path(), file);
    const ProfileFile f(path());
    QCOMPARE(f.sectionExists(QStringLiteral("s")), exists);
}

// No row stores a valid 77, so getting 77 back always means the text was refused.
void TestProfileFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("number"); // default 77
    QTest::newRow("decimal") << QByteArray("123") << 123;
    QTest::newRow("negative") << QByteArray("-5") << -5;
    QTest::newRow("plus") << QByteArray("+5") << 5;
    QTest::newRow("blanks trimmed") << QByteArray("  42  ") << 42;
    QTest::newRow("quoted") << QByteArray("\"12\"") << 12;
    QTest::newRow("max") << QByteArray("2147483647") << std::numeric_limits<int>::max();
    QTest::newRow("min") << QByteArray("-2147483648") << std::numeric_limits<int>::min();
    // Decimal text outside the int range falls back to the default and does not wrap, unlike hex
    // text below.
    QTest::newRow("above max") << QByteArray("2147483648") << 77;
    QTest::newRow("below min") << QByteArray("-2147483649") << 77;
    QTest::newRow("hex") << QByteArray("0x10") << 16;
    QTest::newRow("hex capital X, mixed digits") << QByteArray("0X1f") << 31;
    // Hex text is taken as a 32-bit pattern and then read as signed, so 4294967295 becomes -1 and
    // 0x80000000 becomes the smallest int. A value that needs more than 32 bits, such as
    // 0x100000000, gives the default.
    QTest::newRow("hex wraps") << QByteArray("0xFFFFFFFF") << -1;
    QTest::newRow("hex high bit") << QByteArray("0x80000000") << std::numeric_limits<int>::min();
    QTest::newRow("hex 9 digits") << QByteArray("0x100000000") << 77;
    QTest::newRow("hex without digits") << QByteArray("0x") << 77;
    QTest::newRow("hex junk") << QByteArray("0x1G") << 77;
    QTest::newRow("trailing junk") << QByteArray("12a") << 77;
    QTest::newRow("decimal point") << QByteArray("1.5") << 77;
    QTest::newRow("sign only") << QByteArray("-") << 77;
    QTest::newRow("two signs") << QByteArray("--1") << 77;
    QTest::newRow("dollar is no hex here") << QByteArray("$10") << 77;
    // Here the key exists with an empty value: readString() would return the empty text, but an
    // integer read gives the default.
    QTest::newRow("empty") << QByteArray("") << 77;
}

void TestProfileFile::readInteger()
{
    QFETCH(QByteArray, value);
    QFETCH(int, number);
    writeBytes(path(), "[s]\r\nk=" + value + "\r\n");
    const ProfileFile f(path());
    QCOMPARE(f.readInteger("s", "k", 77), number);
    QCOMPARE(f.readInteger("s", "missing", 77), 77);
}

void TestProfileFile::readBoolAndDateTime()
{
    writeBytes(path(), "[s]\r\nzero=0\r\njeden=1\r\nminus=-3\r\ntekst=tak\r\n"
                       "d=2026-05-14\r\nt=2026-05-14 12:30:05\r\nzla=26-13-45\r\npusta=\r\n");
    const ProfileFile f(path());
    // Each expected result is the opposite of the default passed in, so these three checks cannot
    // pass by falling back. Any number other than 0 is true, including -3.
    QCOMPARE(f.readBool("s", "zero", true), false);
    QCOMPARE(f.readBool("s", "jeden", false), true);
    QCOMPARE(f.readBool("s", "minus", false), true);
    // The text is not a number, so the default comes back; asking with both defaults rules out a
    // fixed answer.
    QCOMPARE(f.readBool("s", "tekst", true), true);
    QCOMPARE(f.readBool("s", "tekst", false), false);
    QCOMPARE(f.readBool("s", "brak", true), true);

    // This date occurs nowhere in the file, so a fallback cannot be mistaken for a parsed value.
    const QDateTime def(QDate(1899, 12, 30), QTime(0, 0));
    // A date without a time reads as midnight of that day.
    QCOMPARE(f.readDateTime("s", "d", def), QDateTime(QDate(2026, 5, 14), QTime(0, 0)));
    QCOMPARE(f.readDateTime("s", "t", def), QDateTime(QDate(2026, 5, 14), QTime(12, 30, 5)));
    // Month 13 makes the text invalid, and the whole value is refused, not adjusted to a later
    // date.
    QCOMPARE(f.readDateTime("s", "zla", def), def);
    QCOMPARE(f.readDateTime("s", "pusta", def), def);
    QCOMPARE(f.readDateTime("s", "brak", def), def);
}

void TestProfileFile::newFileBytes()
{
    {
        ProfileFile f(path());
        f.writeString("S", "k", "v");
        QVERIFY(f.save());
    }
    QCOMPARE(bytesOf(path()), QByteArray("[S]\r\nk=v\r\n"));

    // The customer file as a save from nothing leaves it.
    const QString customer = path("klient.txt");
    QVERIFY(ProfileFile::createEmpty(customer));
    {
        ProfileFile f(customer);
        // An empty key with an empty value still creates the section header and a line holding
        // only =.
        f.writeString("dane karty klienta", "", "");
        f.writeString("numery", "numer_karty", "1234");
        // Midnight is written as the date alone with a two-digit year, here 26-05-14. With another
        // time of day the clock part is added, as in writtenValuesReadBackBeforeSave().
        f.writeDateTime("numery", "data_wazn", QDateTime(QDate(2026, 5, 14), QTime(0, 0)));
        f.writeString("uzytkownik", "nazwa", QStringLiteral("ŁUKASZ"));
        f.writeString("uzytkownik", "nip", "123-456-78-90");
        QVERIFY(f.save());
    }
    const QByteArray expected("[dane karty klienta]\r\n=\r\n"
                              "[numery]\r\nnumer_karty=1234\r\ndata_wazn=26-05-14\r\n"
                              "[uzytkownik]\r\nnazwa=\xA3UKASZ\r\nnip=123-456-78-90\r\n");
    QCOMPARE(bytesOf(customer), expected);
    // Saving the same again changes nothing.
    {
        ProfileFile f(customer);
        f.writeString("dane karty klienta", "", "");
        f.writeString("numery", "numer_karty", "1234");
        // The date goes in as plain text this time and must match what writeDateTime() stored
        // before.
        f.writeString("numery", "data_wazn", "26-05-14");
        f.writeString("uzytkownik", "nazwa", QStringLiteral("ŁUKASZ"));
        f.writeString("uzytkownik", "nip", "123-456-78-90");
        QVERIFY(f.save());
    }
    QCOMPARE(bytesOf(customer), expected);
    const ProfileFile f(customer);
    QVERIFY(!f.sectionExists("dane karty klienta")); // only the empty key
    QVERIFY(f.sectionExists("numery"));
}

void TestProfileFile::writesIntoExistingFile_data()
{
    QTest::addColumn<QByteArray>("before");
    // A flat list of triples, so one row can make several writes in order before the single save.
    QTest::addColumn<QStringList>("writes"); // section, key, value, ...
    QTest::addColumn<QByteArray>("after");
    // Only the matched line is rebuilt: the key keeps the file's spelling, but the blanks before
    // it and around the equals sign go. The mixed line breaks and the missing final break
    // elsewhere stay as they were.
    QTest::newRow("replaced in place, spelling and other lines kept")
        << QByteArray("; head\n[Numery]\r\n  Numer_Karty = 5 \r\n\r\n;c\r\nother=1\n[x]\r\ny=2")
        << QStringList{"numery", "numer_karty", "1234"}
        << QByteArray("; head\n[Numery]\r\nNumer_Karty=1234\r\n\r\n;c\r\nother=1\n[x]\r\ny=2");
    // k2 goes straight after k1, above the comment and the blank line. The second write names the
    // section in capitals and still lands in the same one, after k2.
    QTest::newRow("new key after last entry, before trailing comments")
        << QByteArray("[a]\r\nk1=1\r\n;c\r\n\r\n[b]\r\nz=1\r\n")
        << QStringList{"a", "k2", "2", "A", "k3", "3"}
        << QByteArray("[a]\r\nk1=1\r\nk2=2\r\nk3=3\r\n;c\r\n\r\n[b]\r\nz=1\r\n");
    // With no entry to follow, the new line goes directly below the header.
    QTest::newRow("new key in a section without entries")
        << QByteArray("[a]\r\n;c\r\n[b]\r\n") << QStringList{"a", "k", "1"}
        << QByteArray("[a]\r\nk=1\r\n;c\r\n[b]\r\n");
    // The old last line must first get a break, or the result would run together as k=1m=2.
    QTest::newRow("new key after a last line without break")
        << QByteArray("[a]\r\nk=1") << QStringList{"a", "m", "2"}
        << QByteArray("[a]\r\nk=1\r\nm=2\r\n");
    QTest::newRow("new section at the end")
        << QByteArray("[a]\r\nk=1\r\n") << QStringList{"b", "x", "1"}
        << QByteArray("[a]\r\nk=1\r\n[b]\r\nx=1\r\n");
    QTest::newRow("new section after a last line without break")
        << QByteArray("[a]\r\nk=1") << QStringList{"b", "x", "1"}
        << QByteArray("[a]\r\nk=1\r\n[b]\r\nx=1\r\n");
    QTest::newRow("writes go to the first of duplicate sections")
        << QByteArray("[a]\r\nk=1\r\n[A]\r\nk=9\r\n") << QStringList{"a", "k", "2", "a", "n", "3"}
        << QByteArray("[a]\r\nk=2\r\nn=3\r\n[A]\r\nk=9\r\n");
    // The second write finds the empty key from the first one, so no second = line appears.
    QTest::newRow("empty key gives =, written once")
        << QByteArray("[x]\r\ny=1\r\n") << QStringList{"d", "", "", "d", "", ""}
        << QByteArray("[x]\r\ny=1\r\n[d]\r\n=\r\n");
    // The k=v above the first header is not taken for the key k, so a new section is added at the
    // end and the old text is left alone.
    QTest::newRow("text before first section kept")
        << QByteArray("k=v\r\nfree text\r\n") << QStringList{"s", "k", "1"}
        << QByteArray("k=v\r\nfree text\r\n[s]\r\nk=1\r\n");
    // Writing neither trims nor adds quotes. Reading this line back would give a b, because
    // reading trims the outer blanks and removes one pair of quotes.
    QTest::newRow("value written exactly") << QByteArray("") << QStringList{"s", "k", " \"a b\" "}
                                           << QByteArray("[s]\r\nk= \"a b\" \r\n");
}

void TestProfileFile::writesIntoExistingFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, writes);
    QFETCH(QByteArray, after);
    writeBytes(path(), before);
    ProfileFile f(path());
    // The bound i + 2 keeps all three indexes of a triple inside the list; six strings give rounds
    // at 0 and 3.
    for (qsizetype i = 0; i + 2 < writes.size(); i += 3)
        f.writeString(writes[i], writes[i + 1], writes[i + 2]);
    QVERIFY(f.save());
    QCOMPARE(bytesOf(path()), after);
}

void TestProfileFile::writtenValuesReadBackBeforeSave()
{
    writeBytes(path(), "[s]\r\n=\r\n");
    ProfileFile f(path());
    // The bare = is the section's only entry, so the section does not count until a named key is
    // written below.
    QVERIFY(!f.sectionExists("s"));
    f.writeInteger("s", "liczba", -5);
    f.writeBool("s", "tak", true);
    f.writeBool("s", "nie", false);
    f.writeDateTime("s", "czas", QDateTime(QDate(2026, 5, 14), QTime(8, 0)));
    QVERIFY(f.sectionExists("s"));
    // Reads made before save() must already see the written values, with the same case-blind key
    // match as for values from disk.
    QCOMPARE(f.readInteger("s", "LICZBA", 0), -5);
    QCOMPARE(f.readBool("s", "tak", false), true);
    QCOMPARE(f.readBool("s", "nie", true), false);
    // The stored year has two digits, so this also checks that 26 reads back as 2026.
    QCOMPARE(f.readDateTime("s", "czas", {}), QDateTime(QDate(2026, 5, 14), QTime(8, 0)));
    QVERIFY(f.save());
    QCOMPARE(bytesOf(path()),
             QByteArray("[s]\r\n=\r\nliczba=-5\r\ntak=1\r\nnie=0\r\nczas=26-05-14 08:00:00\r\n"));
}

void TestProfileFile::lineBreaksInValuesCannotSplitEntries()
{
    // A card name holding line breaks must not smuggle a section into the file.
    ProfileFile f(path());
    // Every CR and every LF turns into one blank, so CR LF leaves two blanks and the lone LF
    // leaves one. Everything stays on one line, where the bracketed text is only part of the
    // value.
    f.writeString("uzytkownik", "nazwa", "A\r\n[numery]\nnumer_karty=1");
    QVERIFY(f.save());
    QCOMPARE(bytesOf(path()), QByteArray("[uzytkownik]\r\nnazwa=A  [numery] numer_karty=1\r\n"));
    // A new object is built so that the answer comes from the saved bytes, not from the values
    // held by f.
    QVERIFY(!ProfileFile(path()).sectionExists("numery"));
}

void TestProfileFile::unchangedSaveTouchesNothing()
{
    {
        // Without any write there is nothing to save: save() reports success and does not create
        // the file.
        ProfileFile f(path());
        QVERIFY(f.save());
    }
    QVERIFY(!QFile::exists(path())); // nothing written, nothing made

    // Writing what the file already holds is no change: even a write-protected file saves.
    writeBytes(path(), "[s]\nk=1\n");
    QFile::setPermissions(path(), QFile::ReadOwner);
    ProfileFile f(path());
    f.writeString("s", "k", "1");
    // Section and key match without case and the number gives the same text as the stored 1, so
    // this is no change either.
    f.writeInteger("S", "K", 1);
    QVERIFY(f.save());
    QCOMPARE(bytesOf(path()), QByteArray("[s]\nk=1\n"));
    // A real change has to reach the protected file, so now save() must report failure and leave
    // the old bytes.
    f.writeString("s", "k", "2");
    QVERIFY(!f.save());
    QCOMPARE(bytesOf(path()), QByteArray("[s]\nk=1\n"));
}

void TestProfileFile::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("read-only file") << "file";
    QTest::newRow("read-only folder") << "folder";
    QTest::newRow("folder gone") << "gone";
    QTest::newRow("path is a folder") << "directory";
}

// Apart from the directory case, the obstacle is set up after the object has been built and
// written to, so save() is the call that must report it. The closing count also covers hidden
// files: it is 1 where the old file remains, and 0 where the folder is gone or holds only a
// directory named serwis.txt.
void TestProfileFile::failedSaveKeepsOldFile()
{
    QFETCH(QString, situation);
    // A subfolder is used so that its rights can be taken away, or the folder removed, without
    // touching the shared temporary folder.
    const QString folder = path("w");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/serwis.txt");
    const QByteArray old("[s]\r\nk=1\r\n;keep\r\n");
    if (situation == QStringLiteral("directory"))
        QVERIFY(QDir().mkpath(file));
    else
        writeBytes(file, old);

    ProfileFile f(file);
    // New keys give save() something to write; with no change it would return true and the
    // obstacle would go unnoticed.
    for (int i = 0; i < 5; ++i)
        f.writeInteger("s", QStringLiteral("k%1").arg(i), i);
    // On Unix, replacing a file by renaming another over it needs only a writable folder, so this
    // case makes sure that the file's own protection also stops the save.
    if (situation == QStringLiteral("file"))
        QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser);
    // Read and execute rights still let the old file be opened, but without write rights no new
    // file can be made beside it.
    if (situation == QStringLiteral("folder"))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (situation == QStringLiteral("gone"))
        QVERIFY(QDir(folder).removeRecursively());

    QVERIFY(!f.save());
    // When the folder is gone this call simply fails, so its result is not checked.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (situation == QStringLiteral("gone"))
        QVERIFY(!QFile::exists(file));
    else if (situation == QStringLiteral("directory"))
        QVERIFY(QFileInfo(file).isDir());
    else
        QCOMPARE(bytesOf(file), old);
    // No temporary file is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(),
             situation == QStringLiteral("file") || situation == QStringLiteral("folder") ? 1 : 0);
}

// createEmpty() makes a file only where none exists and reports failure otherwise. It does not
// create missing parent folders.
void TestProfileFile::fileExistsAndCreateEmpty()
{
    const QString file = path("nowy.txt");
    QVERIFY(!ProfileFile::fileExists(file));
    QVERIFY(ProfileFile::createEmpty(file));
    QVERIFY(ProfileFile::fileExists(file));
    QCOMPARE(QFileInfo(file).size(), 0);
    QVERIFY(!ProfileFile::fileExists(m_folder.path())); // a folder is no file

    writeBytes(file, "[s]\r\nk=1\r\n");
    QVERIFY(!ProfileFile::createEmpty(file)); // an existing file is never emptied
    QCOMPARE(bytesOf(file), QByteArray("[s]\r\nk=1\r\n"));
    QVERIFY(!ProfileFile::createEmpty(path("nie/ma/folderu.txt")));
}

void TestProfileFile::deviceIsNeitherReadNorOverwritten()
{
    // A data file name pointing at an endless device must not hang the program.
    ProfileFile f(QStringLiteral("/dev/zero"));
    QVERIFY(!f.sectionExists(QStringLiteral("numery")));
    // This write leaves a pending change, so save() cannot succeed merely by having nothing to do
    // and must refuse the device itself.
    f.writeString(QStringLiteral("numery"), QStringLiteral("numer_karty"), QStringLiteral("1"));
    QVERIFY(!f.save());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
