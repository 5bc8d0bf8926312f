/*
 * Puts exact bytes into a text file of sections and key=value lines, lets ProfileFile read or
 * change it, and compares the returned values or the bytes then on disk. The raw byte helpers go
 * past ProfileFile, so line ends, Windows-1250 letters, comments and spelling are checked as they
 * really lie in the file. The tests share one temporary folder and mostly one file name, so each
 * run relies on the folder being emptied first. Table-driven tests take their input and expected
 * result from the function of the same name ending in _data. The later tests cover saving: what
 * counts as a change, when a save must fail, and that the old file then survives.
 */
#include "platform/profilefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

// Each test works on files in its own temporary folder.
class TstProfileFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // Joins the name to the temporary folder and creates nothing. The name may hold folders, as in
    // "nie/ma/folderu.txt", and the caller has to make them if they are needed.
    [[nodiscard]] QString sciezka(const QString& nazwa = QStringLiteral("plik.txt")) const
    {
        return m_folder.filePath(nazwa);
    }
    // Writes without QIODevice::Text, so CR, LF and high bytes land unchanged. A failed check here
    // leaves this helper alone: the test is marked as failed, but the calling function runs on.
    static void zapiszBajty(const QString& sciezka, const QByteArray& dane)
    {
        QFile f(sciezka);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(dane), dane.size());
    }
    // The marker text keeps a file that cannot be opened apart from an empty one; an empty array
    // for both would let a comparison with empty content pass on a missing file.
    static QByteArray bajty(const QString& sciezka)
    {
        QFile f(sciezka);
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

// Qt Test calls this before every data row as well as every plain test, so no row sees the file of
// the row before. The "no file" row of sectionExists depends on that.
void TstProfileFile::init()
{
    QVERIFY(m_folder.isValid());
    QDir folder(m_folder.path());
    for (const QString& n : folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Permissions come back before the removal, because a folder without write permission does
        // not let its contents be deleted. The read-only folder case can leave one like that if
        // its check on the save fails and ends the test early.
        QFile::setPermissions(folder.filePath(n),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFileInfo(folder.filePath(n)).isDir() ? QDir(folder.filePath(n)).removeRecursively()
                                              : QFile::remove(folder.filePath(n));
    }
}

// Each row is a whole file, the section and key asked for, and the value expected. No row may use
// DEF as a real value, since the test also takes it to mean that the key does not exist.
void TstProfileFile::readString_data()
{
    QTest::addColumn<QByteArray>("plik");
    QTest::addColumn<QString>("sekcja");
    QTest::addColumn<QString>("klucz");
    QTest::addColumn<QString>("wynik"); // "DEF": the default came back
    QTest::newRow("plain") << QByteArray("[s]\r\nk=v\r\n") << "s"
                           << "k"
                           << "v";
    QTest::newRow("names ignore case") << QByteArray("[Numery]\r\nNUMER_KARTY=12\r\n") << "numery"
                                       << "numer_karty"
                                       << "12";
    QTest::newRow("value keeps case") << QByteArray("[s]\r\nk=AbC\r\n") << "S"
                                      << "K"
                                      << "AbC";
    // The file holds capitals in Windows-1250 and the lookup uses small letters, so case folding
    // has to work beyond ASCII. \x44 is a plain D: typed as a letter right after \xD3 it would be
    // read as one more hex digit of that escape.
    QTest::newRow("polish letters ignore case")
        << QByteArray("[\xA3\xD3\x44\xAF \x8C\x8F\xA5\xC6\xCA\xD1]\r\nK\xA5T=1\r\n")
        << QStringLiteral("łódż śźąćęń") << QStringLiteral("kĄt") << "1";
    // Blanks and tabs go from both ends of the section name, the key and the value, and text after
    // the closing bracket is ignored. The two blanks inside "v  a" stay.
    QTest::newRow("trimmed names and value")
        << QByteArray(" \t[ s \t] junk\r\n \t k \t = \t v  a \t\r\n") << "s"
        << "k"
        << "v  a";
    QTest::newRow("split at first equals") << QByteArray("[s]\r\nk=a=b\r\n") << "s"
                                           << "k"
                                           << "a=b";
    // Trimming comes before the quotes are taken off, so quotes are the way to keep outer blanks
    // in a value.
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
    // A single quote character is both the first and the last character of the value. It must not
    // pass for a pair, which takes at least two characters.
    QTest::newRow("lone quote stays") << QByteArray("[s]\r\nk=\"\r\n") << "s"
                                      << "k"
                                      << "\"";
    QTest::newRow("empty quotes") << QByteArray("[s]\r\nk=\"\"\r\n") << "s"
                                  << "k"
                                  << "";
    // A key that is present with nothing after the equals sign gives an empty string; the default
    // is for a key that is absent.
    QTest::newRow("key= is empty, not default") << QByteArray("[s]\r\nk=\r\n") << "s"
                                                << "k"
                                                << "";
    QTest::newRow("first duplicate key wins") << QByteArray("[s]\r\nk=1\r\nK=2\r\n") << "s"
                                              << "k"
                                              << "1";
    // The search ends with the first [s], even when the key is missing there: b=3 stands under the
    // later [S] and is not found.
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
    // The lookup asks for ";k" itself, which would be found if the comment line were stored as an
    // entry. The next row shows the opposite for a hash.
    QTest::newRow("semicolon comment") << QByteArray("[s]\r\n  ;k=v\r\n") << "s"
                                       << ";k"
                                       << "DEF";
    QTest::newRow("hash is no comment") << QByteArray("[s]\r\n#k=v\r\n") << "s"
                                        << "#k"
                                        << "v";
    QTest::newRow("no inline comment") << QByteArray("[s]\r\nk=v ;c\r\n") << "s"
                                       << "k"
                                       << "v ;c";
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
    // An empty key name is an entry like others when read by name, although sectionExists does not
    // count it.
    QTest::newRow("empty key") << QByteArray("[s]\r\n=x\r\n") << "s"
                               << ""
                               << "x";
    // The three mark bytes stand before the bracket, so the first line is no header. k=v then lies
    // before any section and cannot be found.
    QTest::newRow("utf-8 mark hides first section")
        << QByteArray("\xEF\xBB\xBF[s]\r\nk=v\r\n") << "s"
        << "k"
        << "DEF";
}

void TstProfileFile::readString()
{
    QFETCH(QByteArray, plik);
    QFETCH(QString, sekcja);
    QFETCH(QString, klucz);
    QFETCH(QString, wynik);
    zapiszBajty(sciezka(), plik);
    const ProfileFile f(sciezka());
    QCOMPARE(f.readString(sekcja, klucz, QStringLiteral("DEF")), wynik);
    // valueExists has to agree with readString in every row. An empty value still counts as
    // existing, as in the row for "key=".
    QCOMPARE(f.valueExists(sekcja, klucz), wynik != QStringLiteral("DEF"));
}

// Values are cut to 2047 characters when read. The quoted one is 3002 characters long with its
// quotes: cut first, it would keep the opening quote and 2046 letters, and with the closing quote
// gone no pair would be left to remove. The third value has exactly 2047 characters and must come
// back whole.
void TstProfileFile::longValueIsCut()
{
    const QByteArray dlugi(3000, 'a');
    zapiszBajty(sciezka(), "[s]\r\nk=" + dlugi + "\r\nq=\"" + dlugi +
                               "\"\r\nr=" + QByteArray(2047, 'b') + "\r\n");
    const ProfileFile f(sciezka());
    QCOMPARE(f.readString("s", "k", {}), QString(2047, u'a'));
    QCOMPARE(f.readString("s", "q", {}), QString(2047, u'a')); // quotes go first
    QCOMPARE(f.readString("s", "r", {}), QString(2047, u'b'));
}

void TstProfileFile::sectionExists_data()
{
    QTest::addColumn<QByteArray>("plik");
    QTest::addColumn<bool>("jest");
    QTest::newRow("named entry") << QByteArray("[s]\r\nk=v\r\n") << true;
    QTest::newRow("other case") << QByteArray("[S]\r\nk=\r\n") << true;
    // A section counts as existing once it has an entry with a non-empty key. The customer file
    // relies on this: its first section holds just "=" and must not be reported.
    QTest::newRow("empty key only") << QByteArray("[s]\r\n=\r\n") << false;
    QTest::newRow("empty key then named") << QByteArray("[s]\r\n=\r\nk=1\r\n") << true;
    QTest::newRow("comments only") << QByteArray("[s]\r\n;k=v\r\n\r\n") << false;
    QTest::newRow("header only") << QByteArray("[s]") << false;
    QTest::newRow("line without equals") << QByteArray("[s]\r\nabc\r\n") << false;
    QTest::newRow("missing") << QByteArray("[t]\r\nk=v\r\n") << false;
    // A null array stands for "write no file at all". It differs from QByteArray(""), which would
    // make an empty file.
    QTest::newRow("no file") << QByteArray() << false;
}

void TstProfileFile::sectionExists()
{
    QFETCH(QByteArray, plik);
    QFETCH(bool, jest);
    if (!plik.isNull())
        zapiszBajty(sciezka(), plik);
    const ProfileFile f(sciezka());
    QCOMPARE(f.sectionExists(QStringLiteral("s")), jest);
}

// 77 is not the proper result of any row, so getting it back shows that the text was refused.
void TstProfileFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("wartosc");
    QTest::addColumn<int>("liczba"); // default 77
    QTest::newRow("decimal") << QByteArray("123") << 123;
    QTest::newRow("negative") << QByteArray("-5") << -5;
    QTest::newRow("plus") << QByteArray("+5") << 5;
    QTest::newRow("blanks trimmed") << QByteArray("  42  ") << 42;
    QTest::newRow("quoted") << QByteArray("\"12\"") << 12;
    QTest::newRow("max") << QByteArray("2147483647") << std::numeric_limits<int>::max();
    QTest::newRow("min") << QByteArray("-2147483648") << std::numeric_limits<int>::min();
    // Decimal numbers outside the int range give the default. They neither wrap nor stop at the
    // nearest limit.
    QTest::newRow("above max") << QByteArray("2147483648") << 77;
    QTest::newRow("below min") << QByteArray("-2147483649") << 77;
    QTest::newRow("hex") << QByteArray("0x10") << 16;
    QTest::newRow("hex capital X, mixed digits") << QByteArray("0X1f") << 31;
    // Hex is taken as a 32-bit pattern and then read as signed: 0xFFFFFFFF is 4294967295, and less
    // 4294967296 that is -1. Hex with the top bit set is therefore valid where the same number in
    // decimal is refused.
    QTest::newRow("hex wraps") << QByteArray("0xFFFFFFFF") << -1;
    QTest::newRow("hex high bit") << QByteArray("0x80000000") << std::numeric_limits<int>::min();
    // This is 2 to the power of 32, one more than 32 bits hold. It must give the default and not
    // the 0 that its low 32 bits would make.
    QTest::newRow("hex 9 digits") << QByteArray("0x100000000") << 77;
    QTest::newRow("hex without digits") << QByteArray("0x") << 77;
    QTest::newRow("hex junk") << QByteArray("0x1G") << 77;
    QTest::newRow("trailing junk") << QByteArray("12a") << 77;
    QTest::newRow("decimal point") << QByteArray("1.5") << 77;
    QTest::newRow("sign only") << QByteArray("-") << 77;
    QTest::newRow("two signs") << QByteArray("--1") << 77;
    QTest::newRow("dollar is no hex here") << QByteArray("$10") << 77;
    QTest::newRow("empty") << QByteArray("") << 77;
}

void TstProfileFile::readInteger()
{
    QFETCH(QByteArray, wartosc);
    QFETCH(int, liczba);
    zapiszBajty(sciezka(), "[s]\r\nk=" + wartosc + "\r\n");
    const ProfileFile f(sciezka());
    QCOMPARE(f.readInteger("s", "k", 77), liczba);
    QCOMPARE(f.readInteger("s", "missing", 77), 77);
}

// Booleans follow the number in the file: 0 is false, while 1 and -3 are true. Text that is no
// number gives the default, which is why "tekst" is read once with each default.
void TstProfileFile::readBoolAndDateTime()
{
    zapiszBajty(sciezka(), "[s]\r\nzero=0\r\njeden=1\r\nminus=-3\r\ntekst=tak\r\n"
                           "d=2026-05-14\r\nt=2026-05-14 12:30:05\r\nzla=26-13-45\r\npusta=\r\n");
    const ProfileFile f(sciezka());
    QCOMPARE(f.readBool("s", "zero", true), false);
    QCOMPARE(f.readBool("s", "jeden", false), true);
    QCOMPARE(f.readBool("s", "minus", false), true);
    QCOMPARE(f.readBool("s", "tekst", true), true);
    QCOMPARE(f.readBool("s", "tekst", false), false);
    QCOMPARE(f.readBool("s", "brak", true), true);

    // This date appears nowhere in the file, so a result equal to it can only be the default. It
    // is expected for month 13, for an empty value and for a missing key.
    const QDateTime def(QDate(1899, 12, 30), QTime(0, 0));
    QCOMPARE(f.readDateTime("s", "d", def), QDateTime(QDate(2026, 5, 14), QTime(0, 0)));
    QCOMPARE(f.readDateTime("s", "t", def), QDateTime(QDate(2026, 5, 14), QTime(12, 30, 5)));
    QCOMPARE(f.readDateTime("s", "zla", def), def);
    QCOMPARE(f.readDateTime("s", "pusta", def), def);
    QCOMPARE(f.readDateTime("s", "brak", def), def);
}

// Checks whole files byte for byte: CRLF line ends, sections and keys in the order they were
// written, and section names spelled as given. Each ProfileFile lives in its own block, so it is
// gone before the bytes are compared or the next one loads the file.
void TstProfileFile::newFileBytes()
{
    {
        ProfileFile f(sciezka());
        f.writeString("S", "k", "v");
        QVERIFY(f.save());
    }
    QCOMPARE(bajty(sciezka()), QByteArray("[S]\r\nk=v\r\n"));

    // The customer file as a save from nothing leaves it.
    const QString klient = sciezka("klient.txt");
    QVERIFY(ProfileFile::createEmpty(klient));
    {
        ProfileFile f(klient);
        // An empty key with an empty value puts a bare "=" line under the header, so the section
        // is present in the file without a named entry.
        f.writeString("dane karty klienta", "", "");
        f.writeString("numery", "numer_karty", "1234");
        // A time of midnight is left out and the year has two digits, which gives 26-05-14. With
        // 8:00 the time is written too, as writtenValuesReadBackBeforeSave shows.
        f.writeDateTime("numery", "data_wazn", QDateTime(QDate(2026, 5, 14), QTime(0, 0)));
        f.writeString("uzytkownik", "nazwa", QStringLiteral("ŁUKASZ"));
        f.writeString("uzytkownik", "nip", "123-456-78-90");
        QVERIFY(f.save());
    }
    const QByteArray oczekiwane("[dane karty klienta]\r\n=\r\n"
                                "[numery]\r\nnumer_karty=1234\r\ndata_wazn=26-05-14\r\n"
                                "[uzytkownik]\r\nnazwa=\xA3UKASZ\r\nnip=123-456-78-90\r\n");
    QCOMPARE(bajty(klient), oczekiwane);
    // Saving the same again changes nothing.
    {
        ProfileFile f(klient);
        f.writeString("dane karty klienta", "", "");
        f.writeString("numery", "numer_karty", "1234");
        // The date goes in as text this time, in the form writeDateTime produced, so it equals the
        // stored entry and counts as no change.
        f.writeString("numery", "data_wazn", "26-05-14");
        f.writeString("uzytkownik", "nazwa", QStringLiteral("ŁUKASZ"));
        f.writeString("uzytkownik", "nip", "123-456-78-90");
        QVERIFY(f.save());
    }
    QCOMPARE(bajty(klient), oczekiwane);
    const ProfileFile f(klient);
    QVERIFY(!f.sectionExists("dane karty klienta")); // only the empty key
    QVERIFY(f.sectionExists("numery"));
}

// Each row gives the file before, the writes, and the exact file after. Whatever the writes do not
// concern must come through byte for byte, mixed line ends included.
void TstProfileFile::writesIntoExistingFile_data()
{
    QTest::addColumn<QByteArray>("przed");
    QTest::addColumn<QStringList>("zapisy"); // section, key, value, ...
    QTest::addColumn<QByteArray>("po");
    // The changed line keeps its place, the file's spelling of the key and its line break, but
    // loses the blanks around key and value. The LF endings elsewhere and the missing break after
    // y=2 stay as they are.
    QTest::newRow("replaced in place, spelling and other lines kept")
        << QByteArray("; head\n[Numery]\r\n  Numer_Karty = 5 \r\n\r\n;c\r\nother=1\n[x]\r\ny=2")
        << QStringList{"numery", "numer_karty", "1234"}
        << QByteArray("; head\n[Numery]\r\nNumer_Karty=1234\r\n\r\n;c\r\nother=1\n[x]\r\ny=2");
    // A new key goes below the last entry of its section, so the comment and the blank line stay
    // next to [b]. k3 lands after k2 because k2 is by then the last entry, and "A" finds [a]
    // because names ignore case.
    QTest::newRow("new key after last entry, before trailing comments")
        << QByteArray("[a]\r\nk1=1\r\n;c\r\n\r\n[b]\r\nz=1\r\n")
        << QStringList{"a", "k2", "2", "A", "k3", "3"}
        << QByteArray("[a]\r\nk1=1\r\nk2=2\r\nk3=3\r\n;c\r\n\r\n[b]\r\nz=1\r\n");
    // With no entry to follow, the new key goes straight under the header, above the comment.
    QTest::newRow("new key in a section without entries")
        << QByteArray("[a]\r\n;c\r\n[b]\r\n") << QStringList{"a", "k", "1"}
        << QByteArray("[a]\r\nk=1\r\n;c\r\n[b]\r\n");
    // The old last line has to get a line break first; without it the two entries would run
    // together as k=1m=2.
    QTest::newRow("new key after a last line without break")
        << QByteArray("[a]\r\nk=1") << QStringList{"a", "m", "2"}
        << QByteArray("[a]\r\nk=1\r\nm=2\r\n");
    QTest::newRow("new section at the end")
        << QByteArray("[a]\r\nk=1\r\n") << QStringList{"b", "x", "1"}
        << QByteArray("[a]\r\nk=1\r\n[b]\r\nx=1\r\n");
    QTest::newRow("new section after a last line without break")
        << QByteArray("[a]\r\nk=1") << QStringList{"b", "x", "1"}
        << QByteArray("[a]\r\nk=1\r\n[b]\r\nx=1\r\n");
    // Reading searches the first of two equal sections, so writing must go there too. A value put
    // into [A] would never be found again.
    QTest::newRow("writes go to the first of duplicate sections")
        << QByteArray("[a]\r\nk=1\r\n[A]\r\nk=9\r\n") << QStringList{"a", "k", "2", "a", "n", "3"}
        << QByteArray("[a]\r\nk=2\r\nn=3\r\n[A]\r\nk=9\r\n");
    QTest::newRow("empty key gives =, written once")
        << QByteArray("[x]\r\ny=1\r\n") << QStringList{"d", "", "", "d", "", ""}
        << QByteArray("[x]\r\ny=1\r\n[d]\r\n=\r\n");
    QTest::newRow("text before first section kept")
        << QByteArray("k=v\r\nfree text\r\n") << QStringList{"s", "k", "1"}
        << QByteArray("k=v\r\nfree text\r\n[s]\r\nk=1\r\n");
    // Nothing is quoted or escaped on writing, so such a value does not survive a round trip:
    // loaded from the file again, it loses its outer blanks and then its quotes and comes back as
    // a b.
    QTest::newRow("value written exactly") << QByteArray("") << QStringList{"s", "k", " \"a b\" "}
                                           << QByteArray("[s]\r\nk= \"a b\" \r\n");
}

void TstProfileFile::writesIntoExistingFile()
{
    QFETCH(QByteArray, przed);
    QFETCH(QStringList, zapisy);
    QFETCH(QByteArray, po);
    zapiszBajty(sciezka(), przed);
    ProfileFile f(sciezka());
    // Takes the list in threes: section, key, value. The condition drops an incomplete group at
    // the end instead of reading past the list.
    for (qsizetype i = 0; i + 2 < zapisy.size(); i += 3)
        f.writeString(zapisy[i], zapisy[i + 1], zapisy[i + 2]);
    QVERIFY(f.save());
    QCOMPARE(bajty(sciezka()), po);
}

// Reads must see values written to the same object before any save. The section starts with just
// an empty key, so it begins to exist with the first named entry, and the new entries follow the
// "=" line in the order of the calls.
void TstProfileFile::writtenValuesReadBackBeforeSave()
{
    zapiszBajty(sciezka(), "[s]\r\n=\r\n");
    ProfileFile f(sciezka());
    QVERIFY(!f.sectionExists("s"));
    f.writeInteger("s", "liczba", -5);
    f.writeBool("s", "tak", true);
    f.writeBool("s", "nie", false);
    f.writeDateTime("s", "czas", QDateTime(QDate(2026, 5, 14), QTime(8, 0)));
    QVERIFY(f.sectionExists("s"));
    QCOMPARE(f.readInteger("s", "LICZBA", 0), -5);
    QCOMPARE(f.readBool("s", "tak", false), true);
    QCOMPARE(f.readBool("s", "nie", true), false);
    // The file gets the year as 26, and reading has to give 2026 again and not 1926.
    QCOMPARE(f.readDateTime("s", "czas", {}), QDateTime(QDate(2026, 5, 14), QTime(8, 0)));
    QVERIFY(f.save());
    QCOMPARE(bajty(sciezka()),
             QByteArray("[s]\r\n=\r\nliczba=-5\r\ntak=1\r\nnie=0\r\nczas=26-05-14 08:00:00\r\n"));
}

void TstProfileFile::lineBreaksInValuesCannotSplitEntries()
{
    // A card name holding line breaks must not smuggle a section into the file.
    ProfileFile f(sciezka());
    // Each CR and each LF becomes one blank, so the CRLF after A leaves two and the single LF
    // leaves one. The bracket then stands inside a value and cannot start a section.
    f.writeString("uzytkownik", "nazwa", "A\r\n[numery]\nnumer_karty=1");
    QVERIFY(f.save());
    QCOMPARE(bajty(sciezka()), QByteArray("[uzytkownik]\r\nnazwa=A  [numery] numer_karty=1\r\n"));
    QVERIFY(!ProfileFile(sciezka()).sectionExists("numery"));
}

// A save with no change must succeed without touching the disk. Neither a missing file nor a
// write-protected one may make it fail, and the LF endings stay because nothing is written again.
void TstProfileFile::unchangedSaveTouchesNothing()
{
    {
        ProfileFile f(sciezka());
        QVERIFY(f.save());
    }
    QVERIFY(!QFile::exists(sciezka())); // nothing written, nothing made

    // Writing what the file already holds is no change: even a write-protected file saves.
    zapiszBajty(sciezka(), "[s]\nk=1\n");
    QFile::setPermissions(sciezka(), QFile::ReadOwner);
    ProfileFile f(sciezka());
    f.writeString("s", "k", "1");
    // Other case and another write method, yet the same entry with the same text "1", so there is
    // still nothing to save.
    f.writeInteger("S", "K", 1);
    QVERIFY(f.save());
    QCOMPARE(bajty(sciezka()), QByteArray("[s]\nk=1\n"));
    // This is the first real change, so the save now needs the write permission that is missing.
    // It must report failure and leave the bytes alone.
    f.writeString("s", "k", "2");
    QVERIFY(!f.save());
    QCOMPARE(bajty(sciezka()), QByteArray("[s]\nk=1\n"));
}

void TstProfileFile::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("przypadek");
    QTest::newRow("read-only file") << "plik";
    QTest::newRow("read-only folder") << "folder";
    QTest::newRow("folder gone") << "brak";
    QTest::newRow("path is a folder") << "katalog";
}

// The file is loaded while everything is still in order, and the obstacle comes afterwards, so it
// is the save that meets it. In the "katalog" case the path is a folder from the start.
void TstProfileFile::failedSaveKeepsOldFile()
{
    QFETCH(QString, przypadek);
    const QString folder = sciezka("w");
    QVERIFY(QDir().mkpath(folder));
    const QString plik = folder + QStringLiteral("/serwis.txt");
    const QByteArray stare("[s]\r\nk=1\r\n;keep\r\n");
    if (przypadek == QStringLiteral("katalog"))
        QVERIFY(QDir().mkpath(plik));
    else
        zapiszBajty(plik, stare);

    ProfileFile f(plik);
    // Five new keys make sure there is a change; an unchanged object would save successfully and
    // the test would show nothing.
    for (int i = 0; i < 5; ++i)
        f.writeInteger("s", QStringLiteral("k%1").arg(i), i);
    if (przypadek == QStringLiteral("plik"))
        QFile::setPermissions(plik, QFile::ReadOwner | QFile::ReadUser);
    // The file itself stays writable here, but no name can be added to or replaced in its folder.
    // The save must fail and not fall back to writing over the old file in place.
    if (przypadek == QStringLiteral("folder"))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    if (przypadek == QStringLiteral("brak"))
        QVERIFY(QDir(folder).removeRecursively());

    QVERIFY(!f.save());
    // Write permission returns before the checks, so a failed one does not leave a locked folder
    // for the next clean-up. In the "brak" case the folder is gone and this call has no effect.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (przypadek == QStringLiteral("brak"))
        QVERIFY(!QFile::exists(plik));
    else if (przypadek == QStringLiteral("katalog"))
        QVERIFY(QFileInfo(plik).isDir());
    else
        QCOMPARE(bajty(plik), stare);
    // No temporary file is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(),
             przypadek == QStringLiteral("plik") || przypadek == QStringLiteral("folder") ? 1 : 0);
}

// Follows one file through its states: absent, made empty, then filled. createEmpty succeeds only
// where there is no file yet, and it does not make missing parent folders.
void TstProfileFile::fileExistsAndCreateEmpty()
{
    const QString plik = sciezka("nowy.txt");
    QVERIFY(!ProfileFile::fileExists(plik));
    QVERIFY(ProfileFile::createEmpty(plik));
    QVERIFY(ProfileFile::fileExists(plik));
    QCOMPARE(QFileInfo(plik).size(), 0);
    QVERIFY(!ProfileFile::fileExists(m_folder.path())); // a folder is no file

    zapiszBajty(plik, "[s]\r\nk=1\r\n");
    QVERIFY(!ProfileFile::createEmpty(plik)); // an existing file is never emptied
    QCOMPARE(bajty(plik), QByteArray("[s]\r\nk=1\r\n"));
    QVERIFY(!ProfileFile::createEmpty(sciezka("nie/ma/folderu.txt")));
}

// /dev/zero can be opened and never ends, so a read up to the end of the file would not return.
// The write before the save matters: it gives the save a change to store, which must then be
// refused.
void TstProfileFile::deviceIsNeitherReadNorOverwritten()
{
    // A data file name pointing at an endless device must not hang the program.
    ProfileFile f(QStringLiteral("/dev/zero"));
    QVERIFY(!f.sectionExists(QStringLiteral("numery")));
    f.writeString(QStringLiteral("numery"), QStringLiteral("numer_karty"), QStringLiteral("1"));
    QVERIFY(!f.save());
}

// Builds a main function with a QCoreApplication, so the tests need no display. The .moc include
// below is needed because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstProfileFile)
#include "tst_profilefile.moc"
