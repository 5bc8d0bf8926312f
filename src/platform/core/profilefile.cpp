#include "profilefile.h"

#include "platform/core/cp1250.h"
#include "platform/core/daty.h"
#include "platform/core/numbers.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qsizetype kMaksDlugoscWartosci = 2047;

// Lower-case mapping of Windows-1250 bytes: ASCII letters and the national letter pairs
// (A5/B9, C6/E6, CA/EA, A3/B3, D1/F1, D3/F3, 8C/9C, 8F/9F, AF/BF and their kin).
const std::array<char, 256>& malaLitera()
{
    static const std::array<char, 256> tablica = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            t[static_cast<size_t>(b)] = static_cast<char>(b);
            const QString znak = fromCp1250(QByteArray(1, static_cast<char>(b)));
            const QString mala = znak.toLower();
            if (mala != znak) {
                const QByteArray z = toCp1250(mala);
                if (z.size() == 1 && z.at(0) != '?')
                    t[static_cast<size_t>(b)] = z.at(0);
            }
        }
        return t;
    }();
    return tablica;
}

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

QByteArrayView przytnij(QByteArrayView s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && odstep(s[a]))
        ++a;
    while (b > a && odstep(s[b - 1]))
        --b;
    return s.sliced(a, b - a);
}

// Line breaks inside a name or value would split the entry and change the file's structure.
QByteArray bezPodzialow(QByteArray s)
{
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// The name as the file's index holds it: Windows-1250, line breaks as blanks, folded to lower
// case. Names are nearly always short plain ASCII and are then converted straight into a buffer
// on the stack.
class KluczIndeksu
{
public:
    explicit KluczIndeksu(const QString& nazwa)
    {
        const qsizetype n = nazwa.size();
        const QChar* z = nazwa.constData();
        if (n <= static_cast<qsizetype>(sizeof bufor)) {
            const auto& t = malaLitera();
            qsizetype i = 0;
            for (; i < n; ++i) {
                const char16_t c = z[i].unicode();
                if (c >= 0x80)
                    break;
                const char b = (c == u'\r' || c == u'\n') ? ' ' : static_cast<char>(c);
                bufor[i] = t[static_cast<unsigned char>(b)];
            }
            if (i == n) {
                widok = QByteArrayView(bufor, n);
                return;
            }
        }
        dlugi = zlozona(bezPodzialow(toCp1250(nazwa)));
        widok = dlugi;
    }
    KluczIndeksu(const KluczIndeksu&) = delete;
    KluczIndeksu& operator=(const KluczIndeksu&) = delete;

    QByteArrayView widok;

private:
    char bufor[64];
    QByteArray dlugi;
};

// Windows-1250 bytes as characters, taken once from the code page conversion.
const std::array<char16_t, 256>& znakiCp1250()
{
    static const std::array<char16_t, 256> tablica = [] {
        QByteArray bajty(256, '\0');
        for (int b = 0; b < 256; ++b)
            bajty[b] = static_cast<char>(b);
        const QString znaki = fromCp1250(bajty);
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<size_t>(b)] = znaki.at(b).unicode();
        return t;
    }();
    return tablica;
}

// The same text fromCp1250() gives, in one allocation of the exact size.
QString tekstCp1250(QByteArrayView v)
{
    if (v.isEmpty())
        return fromCp1250(QByteArray());
    const auto& t = znakiCp1250();
    QString out(v.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < v.size(); ++i)
        o[i] = QChar(t[static_cast<unsigned char>(v[i])]);
    return out;
}

int cyfraSzesnastkowa(char16_t u)
{
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

enum class Koniec : quint8
{
    Brak, // a last line without a break
    CrLf,
    Lf,
    Cr
};

QByteArrayView tekstKonca(Koniec k)
{
    switch (k) {
    case Koniec::CrLf:
        return "\r\n";
    case Koniec::Lf:
        return "\n";
    case Koniec::Cr:
        return "\r";
    case Koniec::Brak:
        break;
    }
    return {};
}

struct Linia
{
    // A line as read points into the file's bytes, which the object keeps unchanged for its
    // whole life; a written line holds its own copy.
    QByteArray tekst;
    Koniec koniec = Koniec::Brak;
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
    QByteArrayView nazwa; // section name or key, trimmed
    QByteArrayView wartosc;
};

Rozbior rozbierz(QByteArrayView linia)
{
    Rozbior r;
    const char* p = linia.data();
    const qsizetype n = linia.size();
    qsizetype i = 0;
    while (i < n && odstep(p[i]))
        ++i;
    if (i < n && p[i] == '[') {
        const void* z =
            n > i + 1 ? std::memchr(p + i + 1, ']', static_cast<size_t>(n - i - 1)) : nullptr;
        const qsizetype koniec = z ? static_cast<const char*>(z) - p : n;
        r.rodzaj = Rodzaj::Sekcja;
        r.nazwa = przytnij(linia.sliced(i + 1, koniec - i - 1));
        return r;
    }
    if (i < n && p[i] == ';')
        return r;
    const void* z = n > 0 ? std::memchr(p, '=', static_cast<size_t>(n)) : nullptr;
    if (!z)
        return r;
    const qsizetype rowna = static_cast<const char*>(z) - p;
    r.rodzaj = Rodzaj::Wpis;
    r.nazwa = przytnij(linia.first(rowna));
    r.wartosc = przytnij(linia.sliced(rowna + 1));
    return r;
}

// The value as the reads give it: one outer pair of quotes off, cut to the longest value.
QByteArrayView wartoscWpisu(QByteArrayView linia)
{
    QByteArrayView v = rozbierz(linia).wartosc;
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    if (v.size() > kMaksDlugoscWartosci)
        v = v.first(kMaksDlugoscWartosci);
    return v;
}

// The index of the file: folded section name -> block of its first occurrence, and block with
// folded key -> line of the key's first occurrence in that block. Open addressing over one
// array; the names are not copied but point into the file's bytes (or, for names that had to be
// folded and for names written later, into copies the index keeps).
class Indeks
{
public:
    static constexpr int Sekcje = -1; // the "block" of the section names

    // The value stored under the name; null when there is none.
    [[nodiscard]] const int* znajdz(int blok, QByteArrayView nazwa) const
    {
        if (miejsca.empty())
            return nullptr;
        const quint32 h = skrot(blok, nazwa);
        for (size_t i = h & maska;; i = (i + 1) & maska) {
            const Miejsce& m = miejsca[i];
            if (m.dlugosc < 0)
                return nullptr;
            if (m.skrot == h && rowne(m, blok, nazwa))
                return &m.wartosc;
        }
    }

    // The value stored under the name, 0 for a name added now. The name's bytes must outlive
    // the index; the reference holds until the next call.
    [[nodiscard]] int& wstaw(int blok, QByteArrayView nazwa)
    {
        if ((liczba + 1) * 2 > miejsca.size())
            powieksz();
        const quint32 h = skrot(blok, nazwa);
        for (size_t i = h & maska;; i = (i + 1) & maska) {
            Miejsce& m = miejsca[i];
            if (m.dlugosc < 0) {
                m = Miejsce{nazwa.data(), static_cast<qint32>(nazwa.size()), h, blok, 0};
                ++liczba;
                return m.wartosc;
            }
            if (m.skrot == h && rowne(m, blok, nazwa))
                return m.wartosc;
        }
    }

    // Room for about this many names without growing; for an index still empty.
    void przygotuj(size_t ile)
    {
        size_t rozmiar = 64;
        while (rozmiar < ile * 2)
            rozmiar *= 2;
        if (liczba == 0 && rozmiar > miejsca.size()) {
            miejsca.assign(rozmiar, Miejsce{});
            maska = rozmiar - 1;
        }
    }

    // A name the caller does not keep: folded and kept here.
    [[nodiscard]] int& wstawZlozona(int blok, QByteArrayView nazwa, const std::array<char, 256>& t)
    {
        const char* p = nazwa.data();
        const qsizetype n = nazwa.size();
        qsizetype i = 0;
        while (i < n && t[static_cast<unsigned char>(p[i])] == p[i])
            ++i;
        if (i == n)
            return wstaw(blok, nazwa);
        QByteArray z(p, n);
        for (char& c : z)
            c = t[static_cast<unsigned char>(c)];
        wlasne.push_back(std::move(z));
        return wstaw(blok, wlasne.back());
    }

    [[nodiscard]] int& wstawKopie(int blok, const QByteArray& zlozonaNazwa)
    {
        wlasne.push_back(zlozonaNazwa);
        return wstaw(blok, wlasne.back());
    }

private:
    struct Miejsce
    {
        const char* nazwa = nullptr;
        qint32 dlugosc = -1; // -1: a free place
        quint32 skrot = 0;
        qint32 blok = 0;
        int wartosc = 0;
    };

    // Eight bytes at a time: names are short, so this is one or two rounds.
    static quint32 skrot(int blok, QByteArrayView nazwa)
    {
        constexpr quint64 k = 0x9E3779B97F4A7C15ull;
        const char* p = nazwa.data();
        const qsizetype n = nazwa.size();
        quint64 h =
            (static_cast<quint64>(static_cast<quint32>(blok)) << 32 | static_cast<quint64>(n)) * k;
        quint64 w = 0;
        if (n >= 8) {
            const char* const ostatnie = p + n - 8;
            for (; p < ostatnie; p += 8) {
                std::memcpy(&w, p, 8);
                h = (h ^ w) * k;
                h ^= h >> 29;
            }
            std::memcpy(&w, ostatnie, 8); // overlaps the previous word; the length is mixed in
        } else if (n >= 4) {
            quint32 a = 0, b = 0;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            w = static_cast<quint64>(a) << 32 | b;
        } else if (n > 0) {
            w = static_cast<quint64>(static_cast<unsigned char>(p[0])) << 16 |
                static_cast<quint64>(static_cast<unsigned char>(p[n / 2])) << 8 |
                static_cast<unsigned char>(p[n - 1]);
        }
        h = (h ^ w) * k;
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        h ^= h >> 32;
        return static_cast<quint32>(h);
    }

    static bool rowne(const Miejsce& m, int blok, QByteArrayView nazwa)
    {
        return m.blok == blok && m.dlugosc == nazwa.size() &&
               (nazwa.isEmpty() ||
                std::memcmp(m.nazwa, nazwa.data(), static_cast<size_t>(nazwa.size())) == 0);
    }

    void powieksz()
    {
        std::vector<Miejsce> stare(std::max<size_t>(64, miejsca.size() * 2));
        stare.swap(miejsca);
        maska = miejsca.size() - 1;
        for (const Miejsce& m : stare) {
            if (m.dlugosc < 0)
                continue;
            size_t i = m.skrot & maska;
            while (miejsca[i].dlugosc >= 0)
                i = (i + 1) & maska;
            miejsca[i] = m;
        }
    }

    std::vector<Miejsce> miejsca;
    size_t maska = 0;
    size_t liczba = 0;
    std::deque<QByteArray> wlasne; // names the file's bytes do not hold
};

struct Sekcja
{
    std::vector<Linia> linie; // line 0 is the header, except in the block before any section
    int ostatniWpis = 0;      // line of the last entry; 0 (the header) when none
    bool maNazwanyWpis = false;
};

} // namespace

struct ProfileFile::Impl
{
    QString sciezka;
    QByteArray dane;           // the file as read; never changed, the lines point into it
    std::vector<Sekcja> bloki; // block 0: the lines before the first section
    Indeks indeks;
    bool zmieniony = false;
    bool nieczytelny = false; // the file exists but could not be read: never overwrite it

    void wczytaj(QByteArray zawartosc);
    void dodajLinie(Linia l, const std::array<char, 256>& tablica);
    [[nodiscard]] const Sekcja* sekcja(const QString& nazwa) const;
    [[nodiscard]] const QByteArray* wartosc(const QString& sekcja, const QString& klucz) const;
    void zapisz(const QString& sekcja, const QString& klucz, const QByteArray& wartosc);
    [[nodiscard]] QByteArray tresc() const;
    [[nodiscard]] bool konczySiePodzialem() const;
};

void ProfileFile::Impl::wczytaj(QByteArray zawartosc)
{
    dane = std::move(zawartosc);
    bloki.assign(1, Sekcja{});
    // Lines of a data file are seldom shorter than 16 bytes; only a guess, the index grows
    // when it needs to, so a large file of long lines does not get a huge empty index.
    indeks.przygotuj(static_cast<size_t>(std::min<qsizetype>(dane.size() / 16, 4096)));
    const auto& tablica = malaLitera();
    const char* p = dane.constData();
    qsizetype i = 0;
    const qsizetype n = dane.size();
    while (i < n) {
        qsizetype j = i;
        while (j < n && p[j] != '\r' && p[j] != '\n')
            ++j;
        Linia l{QByteArray::fromRawData(p + i, j - i), Koniec::Brak};
        if (j < n) {
            if (p[j] == '\r' && j + 1 < n && p[j + 1] == '\n') {
                l.koniec = Koniec::CrLf;
                j += 2;
            } else {
                l.koniec = p[j] == '\r' ? Koniec::Cr : Koniec::Lf;
                ++j;
            }
        }
        dodajLinie(std::move(l), tablica);
        i = j;
    }
}

void ProfileFile::Impl::dodajLinie(Linia l, const std::array<char, 256>& tablica)
{
    const Rozbior r = rozbierz(l.tekst);
    if (r.rodzaj == Rodzaj::Sekcja) {
        Sekcja s;
        s.linie.push_back(std::move(l));
        bloki.push_back(std::move(s));
        // Only the first section of a name is searched; a later duplicate is kept as it is.
        // Blocks are numbered from 1, so 0 marks a name seen for the first time.
        int& nr = indeks.wstawZlozona(Indeks::Sekcje, r.nazwa, tablica);
        if (nr == 0)
            nr = static_cast<int>(bloki.size() - 1);
        return;
    }
    Sekcja& s = bloki.back();
    s.linie.push_back(std::move(l));
    if (r.rodzaj == Rodzaj::Wpis && bloki.size() > 1) {
        const int nr = static_cast<int>(s.linie.size() - 1);
        // Entries follow the header, so 0 marks a key seen for the first time.
        int& pierwszy = indeks.wstawZlozona(static_cast<int>(bloki.size() - 1), r.nazwa, tablica);
        if (pierwszy == 0)
            pierwszy = nr;
        s.ostatniWpis = nr;
        if (!r.nazwa.isEmpty())
            s.maNazwanyWpis = true;
    }
}

const Sekcja* ProfileFile::Impl::sekcja(const QString& nazwa) const
{
    const int* nr = indeks.znajdz(Indeks::Sekcje, KluczIndeksu(nazwa).widok);
    return nr ? &bloki[static_cast<size_t>(*nr)] : nullptr;
}

const QByteArray* ProfileFile::Impl::wartosc(const QString& nazwaSekcji, const QString& klucz) const
{
    const int* blok = indeks.znajdz(Indeks::Sekcje, KluczIndeksu(nazwaSekcji).widok);
    if (!blok)
        return nullptr;
    const int* nr = indeks.znajdz(*blok, KluczIndeksu(klucz).widok);
    if (!nr)
        return nullptr;
    return &bloki[static_cast<size_t>(*blok)].linie[static_cast<size_t>(*nr)].tekst;
}

bool ProfileFile::Impl::konczySiePodzialem() const
{
    for (auto b = bloki.rbegin(); b != bloki.rend(); ++b)
        if (!b->linie.empty())
            return b->linie.back().koniec != Koniec::Brak;
    return true; // an empty file
}

void ProfileFile::Impl::zapisz(const QString& nazwaSekcji, const QString& klucz,
                               const QByteArray& wartosc)
{
    const QByteArray bSekcja = bezPodzialow(toCp1250(nazwaSekcji));
    const QByteArray bKlucz = bezPodzialow(toCp1250(klucz));
    const QByteArray bWartosc = bezPodzialow(wartosc);
    const QByteArray zKlucz = zlozona(bKlucz);

    const QByteArray zSekcja = zlozona(bSekcja);
    const int* blok = indeks.znajdz(Indeks::Sekcje, zSekcja);
    if (!blok) {
        // A new section goes to the end of the file, after a line break if the file lacks one.
        if (!konczySiePodzialem()) {
            for (auto b = bloki.rbegin(); b != bloki.rend(); ++b)
                if (!b->linie.empty()) {
                    b->linie.back().koniec = Koniec::CrLf;
                    break;
                }
        }
        Sekcja s;
        s.linie.push_back({'[' + bSekcja + ']', Koniec::CrLf});
        s.linie.push_back({bKlucz + '=' + bWartosc, Koniec::CrLf});
        s.ostatniWpis = 1;
        s.maNazwanyWpis = !bKlucz.isEmpty();
        bloki.push_back(std::move(s));
        const int nowyBlok = static_cast<int>(bloki.size() - 1);
        indeks.wstawKopie(Indeks::Sekcje, zSekcja) = nowyBlok;
        indeks.wstawKopie(nowyBlok, zKlucz) = 1;
        zmieniony = true;
        return;
    }

    const int nrBloku = *blok;
    Sekcja& s = bloki[static_cast<size_t>(nrBloku)];
    const int* k = indeks.znajdz(nrBloku, zKlucz);
    if (k) {
        // Replaced where it stands, keeping the key as the file spells it.
        Linia& l = s.linie[static_cast<size_t>(*k)];
        const QByteArrayView nazwa = rozbierz(l.tekst).nazwa;
        QByteArray nowa;
        nowa.reserve(nazwa.size() + 1 + bWartosc.size());
        nowa.append(nazwa).append('=').append(bWartosc);
        if (nowa != l.tekst) {
            l.tekst = nowa;
            zmieniony = true;
        }
        return;
    }

    // A new key follows the last entry of its section, ahead of trailing comments and blanks.
    Linia& poprzednia = s.linie[static_cast<size_t>(s.ostatniWpis)];
    if (poprzednia.koniec == Koniec::Brak)
        poprzednia.koniec = Koniec::CrLf;
    const int nr = s.ostatniWpis + 1;
    s.linie.insert(s.linie.begin() + nr, Linia{bKlucz + '=' + bWartosc, Koniec::CrLf});
    indeks.wstawKopie(nrBloku, zKlucz) = nr;
    s.ostatniWpis = nr;
    if (!bKlucz.isEmpty())
        s.maNazwanyWpis = true;
    zmieniony = true;
}

QByteArray ProfileFile::Impl::tresc() const
{
    qsizetype rozmiar = 0;
    for (const Sekcja& s : bloki)
        for (const Linia& l : s.linie)
            rozmiar += l.tekst.size() + tekstKonca(l.koniec).size();
    QByteArray out;
    out.reserve(rozmiar);
    for (const Sekcja& s : bloki)
        for (const Linia& l : s.linie) {
            out += l.tekst;
            out += tekstKonca(l.koniec);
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
        d->wczytaj({});
        d->nieczytelny = fi.exists();
    }
}

ProfileFile::~ProfileFile() = default;

bool ProfileFile::fileExists(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

bool ProfileFile::createEmpty(const QString& path)
{
    QFile f(path);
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
    const QByteArrayView v = wartoscWpisu(*linia);
    return tekstCp1250(v);
}

int ProfileFile::readInteger(const QString& section, const QString& key, int def) const
{
    const QByteArray* linia = d->wartosc(section, key);
    if (!linia)
        return def;
    // Read from the bytes: every character a number may hold is ASCII, and no other byte of
    // Windows-1250 stands for one.
    const QByteArrayView s = wartoscWpisu(*linia);
    const auto znak = [&s](qsizetype i) { return static_cast<char16_t>(static_cast<uchar>(s[i])); };
    if (s.size() > 2 && znak(0) == u'0' && (znak(1) == u'x' || znak(1) == u'X')) {
        // Hexadecimal: at most 32 bits, read as the signed number of the same bits.
        quint64 v = 0;
        for (qsizetype i = 2; i < s.size(); ++i) {
            const int cyfra = cyfraSzesnastkowa(znak(i));
            if (cyfra < 0)
                return def;
            v = v * 16 + static_cast<quint64>(cyfra);
            if (v > 0xFFFFFFFFull)
                return def;
        }
        return static_cast<int>(static_cast<quint32>(v));
    }
    return parseDecimal32(s).value_or(def);
}

bool ProfileFile::readBool(const QString& section, const QString& key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

QDateTime ProfileFile::readDateTime(const QString& section, const QString& key,
                                    const QDateTime& def) const
{
    const QString s = readString(section, key, QString());
    if (s.isEmpty())
        return def;
    const auto dt = StrToDateTime(s);
    return dt ? *dt : def;
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    d->zapisz(section, key, toCp1250(value));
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
    d->zapisz(section, key, toCp1250(DateTimeToStr(value)));
}

bool ProfileFile::save()
{
    if (!d->zmieniony)
        return true;
    if (d->nieczytelny)
        return false; // writing would replace contents that were never read
    // A file or folder that nobody may write counts as write-protected, also for root, who
    // would otherwise pass every permission check.
    const auto chroniony = [](const QFileInfo& fi) {
        return fi.exists() &&
               !(fi.permissions() &
                 (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    };
    const QFileInfo cel(d->sciezka);
    if (chroniony(cel) || chroniony(QFileInfo(cel.absolutePath())))
        return false;

    QSaveFile plik(d->sciezka);
    if (!plik.open(QIODevice::WriteOnly))
        return false;
    const QByteArray dane = d->tresc();
    if (plik.write(dane) != dane.size() || !plik.flush() || ::fsync(plik.handle()) != 0) {
        plik.cancelWriting();
        return false;
    }
    if (!plik.commit())
        return false;
    // Make the rename itself durable.
    const QByteArray sciezkaFolderu = QFile::encodeName(QFileInfo(plik.fileName()).absolutePath());
    const int fd = ::open(sciezkaFolderu.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    d->zmieniony = false;
    return true;
}
