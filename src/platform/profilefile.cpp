/*
 * Keeps a whole INI file in memory as lines with their own line ends, so that a save changes only
 * what was written. The constructor reads the file once, sorts its lines into sections and indexes
 * section names and keys in lower case; lookups and writes go through these indexes. The typed
 * reads all rest on readString and the typed writes on one routine, which changes memory only and
 * marks the contents as changed. Nothing reaches the disk before save(), and changes not saved are
 * lost with the object.
 */
#include "profilefile.h"

#include "cp1250.h"
#include "daty.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <array>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Applied on reading only; a longer value stays whole in memory and in the file.
constexpr qsizetype kMaksDlugoscWartosci = 2047;
// Given to lines added here and to a last line that lacks a break; other lines keep their own line
// end.
const QByteArray kCrLf("\r\n");

// Lower-case mapping of Windows-1250 bytes: ASCII letters and the national letter pairs
// (A5/B9, C6/E6, CA/EA, A3/B3, D1/F1, D3/F3, 8C/9C, 8F/9F, AF/BF and their kin).
const std::array<char, 256>& malaLitera()
{
    static const std::array<char, 256> tablica = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            t[static_cast<size_t>(b)] = static_cast<char>(b);
            const QString znak = zCp1250(QByteArray(1, static_cast<char>(b)));
            const QString mala = znak.toLower();
            if (mala != znak) {
                const QByteArray z = naCp1250(mala);
                // A lower-case letter that the code page lacks would come back as '?'. Such a byte
                // keeps its own value, since otherwise different names could fold to the same key.
                if (z.size() == 1 && z.at(0) != '?')
                    t[static_cast<size_t>(b)] = z.at(0);
            }
        }
        return t;
    }();
    return tablica;
}

// The folded form serves only as an index key; the file keeps the spelling it has. The cast to
// unsigned char matters because bytes from 0x80 up would give a negative index where char is
// signed.
QByteArray zlozona(const QByteArray& nazwa)
{
    const auto& t = malaLitera();
    QByteArray out(nazwa);
    for (char& c : out)
        c = t[static_cast<unsigned char>(c)];
    return out;
}

bool odstep(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray przytnij(const QByteArray& s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && odstep(s.at(a)))
        ++a;
    while (b > a && odstep(s.at(b - 1)))
        --b;
    return s.mid(a, b - a);
}

// Line breaks inside a name or value would split the entry and change the file's structure.
QByteArray bezPodzialow(QByteArray s)
{
    // Each break character becomes one blank, so the length stays the same. Lookups and writes
    // both do this, so a name passed with a break still finds its entry.
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

int cyfraSzesnastkowa(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Text and line end joined give back the exact bytes read. Only the last line of the file may have
// an empty end; a write that puts a line after it must supply the break first.
struct Linia
{
    QByteArray tekst;
    QByteArray koniec; // "\r\n", "\n", "\r" or nothing for a last line without a break
};

enum class Rodzaj
{
    Inna,
    Sekcja,
    Wpis
};

struct Rozbior
{
    Rodzaj rodzaj = Rodzaj::Inna;
    QByteArray nazwa; // section name or key, trimmed
    QByteArray wartosc;
};

// "[ Main ] x" gives the section "Main", and without ']' the name runs to the end of the line. " a
// = b=c" gives key "a" and value "b=c". A ';' marks a comment only as the first non-blank
// character, so "a=1;x" has the value "1;x". "=5" is an entry with an empty key.
Rozbior rozbierz(const QByteArray& linia)
{
    Rozbior r;
    qsizetype i = 0;
    while (i < linia.size() && odstep(linia.at(i)))
        ++i;
    if (i < linia.size() && linia.at(i) == '[') {
        const qsizetype koniec = linia.indexOf(']', i + 1);
        r.rodzaj = Rodzaj::Sekcja;
        r.nazwa = przytnij(koniec < 0 ? linia.mid(i + 1) : linia.mid(i + 1, koniec - i - 1));
        return r;
    }
    if (i < linia.size() && linia.at(i) == ';')
        return r;
    const qsizetype rowna = linia.indexOf('=');
    if (rowna < 0)
        return r;
    r.rodzaj = Rodzaj::Wpis;
    r.nazwa = przytnij(linia.left(rowna));
    r.wartosc = przytnij(linia.mid(rowna + 1));
    return r;
}

// The index holds line numbers, so a line may be inserted only after the last entry; anywhere
// earlier would shift entries that are already indexed.
struct Sekcja
{
    std::vector<Linia> linie;      // line 0 is the header, except in the block before any section
    QHash<QByteArray, int> klucze; // folded key -> line of its first occurrence
    int ostatniWpis = 0;           // line of the last entry; 0 (the header) when none
    // Stays false for a section with only a header, comments or entries with an empty key;
    // sectionExists reports such a section as missing.
    bool maNazwanyWpis = false;
};

} // namespace

struct ProfileFile::Impl
{
    QString sciezka;
    std::vector<Sekcja> bloki;     // block 0: the lines before the first section
    // Block numbers rather than pointers, because the vector may move its blocks when a section is
    // added.
    QHash<QByteArray, int> sekcje; // folded name -> block of the first such section
    bool zmieniony = false;
    bool nieczytelny = false; // the file exists but could not be read: never overwrite it

    void wczytaj(const QByteArray& dane);
    void dodajLinie(Linia l);
    [[nodiscard]] const Sekcja* sekcja(const QString& nazwa) const;
    [[nodiscard]] const QByteArray* wartosc(const QString& sekcja, const QString& klucz) const;
    void zapisz(const QString& sekcja, const QString& klucz, const QByteArray& wartosc);
    [[nodiscard]] QByteArray tresc() const;
    [[nodiscard]] bool konczySiePodzialem() const;
};

void ProfileFile::Impl::wczytaj(const QByteArray& dane)
{
    // Block 0 must exist before the first line is added, even for empty data, because lines go
    // into the last block.
    bloki.assign(1, Sekcja{});
    qsizetype i = 0;
    const qsizetype n = dane.size();
    while (i < n) {
        qsizetype j = i;
        while (j < n && dane.at(j) != '\r' && dane.at(j) != '\n')
            ++j;
        Linia l{dane.mid(i, j - i), {}};
        if (j < n) {
            // CR LF counts as one break. "a=1\r\nb=2" gives two lines, the second with an empty
            // end; data that ends in a break gets no extra empty line.
            const qsizetype dl =
                (dane.at(j) == '\r' && j + 1 < n && dane.at(j + 1) == '\n') ? 2 : 1;
            l.koniec = dane.mid(j, dl);
            j += dl;
        }
        dodajLinie(std::move(l));
        i = j;
    }
}

void ProfileFile::Impl::dodajLinie(Linia l)
{
    const Rozbior r = rozbierz(l.tekst);
    if (r.rodzaj == Rodzaj::Sekcja) {
        Sekcja s;
        s.linie.push_back(std::move(l));
        bloki.push_back(std::move(s));
        // Only the first section of a name is searched; a later duplicate is kept as it is.
        const QByteArray nazwa = zlozona(r.nazwa);
        if (!sekcje.contains(nazwa))
            sekcje.insert(nazwa, static_cast<int>(bloki.size() - 1));
        return;
    }
    Sekcja& s = bloki.back();
    s.linie.push_back(std::move(l));
    // Entries ahead of the first header are kept for saving but not indexed, so no read or write
    // reaches them.
    if (r.rodzaj == Rodzaj::Wpis && bloki.size() > 1) {
        const int nr = static_cast<int>(s.linie.size() - 1);
        const QByteArray klucz = zlozona(r.nazwa);
        if (!s.klucze.contains(klucz))
            s.klucze.insert(klucz, nr);
        // Moves on for a repeated key too, although the index keeps the first occurrence: new keys
        // must go after every entry line.
        s.ostatniWpis = nr;
        if (!r.nazwa.isEmpty())
            s.maNazwanyWpis = true;
    }
}

const Sekcja* ProfileFile::Impl::sekcja(const QString& nazwa) const
{
    const auto it = sekcje.constFind(zlozona(bezPodzialow(naCp1250(nazwa))));
    return it == sekcje.cend() ? nullptr : &bloki[static_cast<size_t>(*it)];
}

// Returns the text of the whole entry line, not just its value; readString splits it. Null means
// that the section or key is missing, which differs from an empty value. The pointer holds only
// until the next write, which may move the lines.
const QByteArray* ProfileFile::Impl::wartosc(const QString& nazwaSekcji, const QString& klucz) const
{
    const Sekcja* s = sekcja(nazwaSekcji);
    if (!s)
        return nullptr;
    const auto it = s->klucze.constFind(zlozona(bezPodzialow(naCp1250(klucz))));
    if (it == s->klucze.cend())
        return nullptr;
    return &s->linie[static_cast<size_t>(*it)].tekst;
}

bool ProfileFile::Impl::konczySiePodzialem() const
{
    // Goes backwards past empty blocks, since block 0 has no lines when the file starts with a
    // header.
    for (auto b = bloki.rbegin(); b != bloki.rend(); ++b)
        if (!b->linie.empty())
            return !b->linie.back().koniec.isEmpty();
    return true; // an empty file
}

// Takes one of three ways: a missing section is appended with its entry, a known key is replaced
// in place, and a new key is inserted into its section. The changed mark is set only if the bytes
// differ.
void ProfileFile::Impl::zapisz(const QString& nazwaSekcji, const QString& klucz,
                               const QByteArray& wartosc)
{
    const QByteArray bSekcja = bezPodzialow(naCp1250(nazwaSekcji));
    const QByteArray bKlucz = bezPodzialow(naCp1250(klucz));
    const QByteArray bWartosc = bezPodzialow(wartosc);
    const QByteArray zKlucz = zlozona(bKlucz);

    const auto it = sekcje.constFind(zlozona(bSekcja));
    if (it == sekcje.cend()) {
        // A new section goes to the end of the file, after a line break if the file lacks one.
        if (!konczySiePodzialem()) {
            for (auto b = bloki.rbegin(); b != bloki.rend(); ++b)
                if (!b->linie.empty()) {
                    b->linie.back().koniec = kCrLf;
                    break;
                }
        }
        Sekcja s;
        s.linie.push_back({'[' + bSekcja + ']', kCrLf});
        s.linie.push_back({bKlucz + '=' + bWartosc, kCrLf});
        s.klucze.insert(zKlucz, 1);
        s.ostatniWpis = 1;
        s.maNazwanyWpis = !bKlucz.isEmpty();
        bloki.push_back(std::move(s));
        // The number is taken after the block has been added, so it is the index of the new block.
        sekcje.insert(zlozona(bSekcja), static_cast<int>(bloki.size() - 1));
        zmieniony = true;
        return;
    }

    Sekcja& s = bloki[static_cast<size_t>(*it)];
    const auto k = s.klucze.constFind(zKlucz);
    if (k != s.klucze.cend()) {
        // Replaced where it stands, keeping the key as the file spells it.
        Linia& l = s.linie[static_cast<size_t>(*k)];
        // The line is rebuilt from the trimmed key, so "Port = 1" becomes "Port=2". Its line end
        // is left alone.
        const QByteArray nowa = rozbierz(l.tekst).nazwa + '=' + bWartosc;
        if (nowa != l.tekst) {
            l.tekst = nowa;
            zmieniony = true;
        }
        return;
    }

    // A new key follows the last entry of its section, ahead of trailing comments and blanks.
    Linia& poprzednia = s.linie[static_cast<size_t>(s.ostatniWpis)];
    // Without this, inserting "b=2" after a final "a=1" would save as "a=1b=2". It has to come
    // before the insertion, which may move the lines and leave the reference dangling.
    if (poprzednia.koniec.isEmpty())
        poprzednia.koniec = kCrLf;
    const int nr = s.ostatniWpis + 1;
    s.linie.insert(s.linie.begin() + nr, Linia{bKlucz + '=' + bWartosc, kCrLf});
    s.klucze.insert(zKlucz, nr);
    s.ostatniWpis = nr;
    if (!bKlucz.isEmpty())
        s.maNazwanyWpis = true;
    zmieniony = true;
}

// Without any writes this gives back exactly the bytes that were loaded.
QByteArray ProfileFile::Impl::tresc() const
{
    QByteArray out;
    for (const Sekcja& s : bloki)
        for (const Linia& l : s.linie) {
            out += l.tekst;
            out += l.koniec;
        }
    return out;
}

ProfileFile::ProfileFile(const QString& path) : d(std::make_unique<Impl>())
{
    d->sciezka = path;
    // Only a regular file is read: a device such as /dev/zero would never end.
    const QFileInfo fi(path);
    QFile f(path);
    if (fi.isFile() && f.open(QIODevice::ReadOnly))
        d->wczytaj(f.readAll());
    else {
        // A missing file starts as empty contents that can be saved. If something does exist at
        // the path but is a folder, a device or cannot be opened, the mark set next makes save()
        // refuse.
        d->wczytaj({});
        d->nieczytelny = fi.exists();
    }
}

ProfileFile::~ProfileFile() = default;

bool ProfileFile::fileExists(const QString& path)
{
    // Anything but a folder counts, devices included, although the constructor reads regular files
    // only.
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

bool ProfileFile::createEmpty(const QString& path)
{
    QFile f(path);
    // NewOnly makes the call fail when the file already exists, so existing contents are never
    // emptied.
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

bool ProfileFile::sectionExists(const QString& section) const
{
    const Sekcja* s = d->sekcja(section);
    return s && s->maNazwanyWpis;
}

bool ProfileFile::valueExists(const QString& section, const QString& key) const
{
    return d->wartosc(section, key) != nullptr;
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& def) const
{
    const QByteArray* linia = d->wartosc(section, key);
    if (!linia)
        return def;
    QByteArray v = rozbierz(*linia).wartosc;
    // The length check keeps a lone quote as it is. Only one outer pair goes, and blanks inside it
    // survive: a value written as ' a ' in quotes keeps both blanks. The default is returned only
    // for a missing key, not for an empty value.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    v.truncate(kMaksDlugoscWartosci);
    return zCp1250(v);
}

int ProfileFile::readInteger(const QString& section, const QString& key, int def) const
{
    // A missing key and an empty value both arrive as empty text and end in the default further
    // down.
    const QString s = readString(section, key, QString());
    // "0x" without digits is too short for this branch and fails the decimal reading at 'x', which
    // gives the default.
    if (s.size() > 2 && s.at(0) == u'0' && (s.at(1) == u'x' || s.at(1) == u'X')) {
        // Hexadecimal: at most 32 bits, read as the signed number of the same bits.
        quint64 v = 0;
        for (qsizetype i = 2; i < s.size(); ++i) {
            const int cyfra = cyfraSzesnastkowa(s.at(i));
            if (cyfra < 0)
                return def;
            v = v * 16 + static_cast<quint64>(cyfra);
            // Checked after every digit, so the 64-bit sum cannot overflow however long the text
            // is. "0xFFFFFFFF" passes and reads as -1.
            if (v > 0xFFFFFFFFull)
                return def;
        }
        return static_cast<int>(static_cast<quint32>(v));
    }
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == u' ')
        ++i;
    bool ujemna = false;
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-')) {
        ujemna = s.at(i) == u'-';
        ++i;
    }
    if (i >= s.size())
        return def;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return def;
        v = v * 10 + (c - u'0');
        // The limit is one above the largest int so that "-2147483648" can be read. The same
        // number without a minus is refused after the sign has been applied.
        if (v > 2147483648LL)
            return def;
    }
    if (ujemna)
        v = -v;
    if (v > 2147483647LL)
        return def;
    return static_cast<int>(v);
}

bool ProfileFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Any number but 0 is true; text that is not a number, such as "yes", gives the default.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

QDateTime ProfileFile::readDateTime(const QString& section, const QString& key,
                                    const QDateTime& def) const
{
    const QString s = readString(section, key, QString());
    if (s.isEmpty())
        return def;
    // Read under the date conventions in force now, so a value written under a different format or
    // separator may give the default or another date.
    const auto dt = StrToDateTime(s);
    return dt ? *dt : def;
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    d->zapisz(section, key, naCp1250(value));
}

void ProfileFile::writeInteger(const QString& section, const QString& key, int value)
{
    d->zapisz(section, key, QByteArray::number(value));
}

void ProfileFile::writeBool(const QString& section, const QString& key, bool value)
{
    d->zapisz(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

void ProfileFile::writeDateTime(const QString& section, const QString& key, const QDateTime& value)
{
    // An invalid date is written as an empty value, which readDateTime answers with its default.
    d->zapisz(section, key, naCp1250(DateTimeToStr(value)));
}

bool ProfileFile::save()
{
    // Without changes this succeeds at once, even if the file is missing or write-protected.
    if (!d->zmieniony)
        return true;
    if (d->nieczytelny)
        return false; // writing would replace contents that were never read
    // A file or folder that nobody may write counts as write-protected, also for root, who
    // would otherwise pass every permission check.
    const auto chroniony = [](const QFileInfo& fi) {
        // A path that does not exist yet is not protected, so a new file can be made; its folder
        // is still checked.
        return fi.exists() &&
               !(fi.permissions() &
                 (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    };
    const QFileInfo cel(d->sciezka);
    if (chroniony(cel) || chroniony(QFileInfo(cel.absolutePath())))
        return false;

    // QSaveFile writes to a temporary file and puts it in place of the target only at commit, so a
    // failure before that leaves the old file whole.
    QSaveFile plik(d->sciezka);
    if (!plik.open(QIODevice::WriteOnly))
        return false;
    const QByteArray dane = d->tresc();
    // The data must be on the disk before the rename; otherwise a power failure could leave the
    // new name with incomplete contents.
    if (plik.write(dane) != dane.size() || !plik.flush() || ::fsync(plik.handle()) != 0) {
        plik.cancelWriting();
        return false;
    }
    if (!plik.commit())
        return false;
    // Make the rename itself durable.
    const QByteArray sciezkaFolderu = QFile::encodeName(QFileInfo(plik.fileName()).absolutePath());
    const int fd = ::open(sciezkaFolderu.constData(), O_RDONLY | O_DIRECTORY);
    // Failing to open or sync the folder does not fail the save, since the file has already been
    // replaced by then.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    // Cleared only after the commit, so a failed save keeps the changes pending and can be tried
    // again.
    d->zmieniony = false;
    return true;
}
