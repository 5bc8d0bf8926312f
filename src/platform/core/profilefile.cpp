#include "profilefile.h"

#include "platform/core/cp1250.h"
#include "platform/core/dates.h"
#include "platform/core/numbers.h"
#include "platform/core/profilelines.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A name or value as the file holds it: Windows-1250, line breaks as blanks, so that nothing
// written can split an entry and change the file's structure.
QByteArray fileBytes(QStringView text)
{
    QByteArray out = toCp1250(text);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

// A name as the index holds it: folded to small letters, so that names compare without regard
// to case. A name without capitals comes back as it is, not copied even when it only refers to
// bytes it does not own.
QByteArray folded(QByteArray name)
{
    const auto unchanged = [](char c) { return toLowerCp1250(c) == c; };
    if (std::all_of(name.cbegin(), name.cend(), unchanged))
        return name;
    for (char& c : name)
        c = toLowerCp1250(c);
    return name;
}

// A name to look up, as the index holds it. Names are nearly always short plain ASCII; those
// are folded into a buffer of this object, so that looking them up allocates nothing.
class LookupName
{
public:
    explicit LookupName(QStringView name)
    {
        const qsizetype n = name.size();
        if (n <= static_cast<qsizetype>(sizeof m_buffer)) {
            qsizetype i = 0;
            for (; i < n && name[i].unicode() < 0x80; ++i) {
                const char c = static_cast<char>(name[i].unicode());
                m_buffer[i] = toLowerCp1250(c == '\r' || c == '\n' ? ' ' : c);
            }
            if (i == n) {
                m_bytes = QByteArray::fromRawData(m_buffer, n);
                return;
            }
        }
        m_bytes = folded(fileBytes(name));
    }
    LookupName(const LookupName&) = delete;
    LookupName& operator=(const LookupName&) = delete;

    [[nodiscard]] const QByteArray& bytes() const { return m_bytes; }

private:
    char m_buffer[64];
    QByteArray m_bytes;
};

// A name in the index: the block it belongs to (or kSections for the name of a section) and the
// name folded to small letters.
constexpr int kSections = -1;
struct IndexName
{
    int block = kSections;
    QByteArray name;
    friend bool operator==(const IndexName&, const IndexName&) = default;
};

// The process's seed reaches the name's own hash. (Qt hashes a std::pair's members without
// the seed, so names chosen to collide would collide in every process and make the index
// slow; through here they cannot be chosen.)
size_t qHash(const IndexName& n, size_t seed) noexcept
{
    return ::qHash(n.name, seed) ^ ::qHash(n.block, seed);
}

// The profile functions' whole number: "0x" or "0X" and up to 32 bits of hexadecimal digits
// (read as the signed number of the same bits, so 0xFFFFFFFF is -1), otherwise the decimal
// rule within 32 bits.
std::optional<int> profileInteger(QByteArrayView s)
{
    if (s.size() <= 2 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
        return parseDecimal32(s);
    quint64 v = 0;
    for (const char c : s.sliced(2)) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        v = v * 16 + static_cast<quint64>(digit);
        if (v > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<int>(static_cast<quint32>(v));
}

} // namespace

// The file's lines and an index over them: the folded name of a section gives the block of its
// first occurrence, a block and the folded name of a key give the line of the key's first
// occurrence in that block. Qt seeds its hash afresh in every process, so no choice of names
// in a file can make the index slow: loading takes time linear in the file's size.
struct ProfileFile::Impl
{
    QString path;
    ProfileLines lines;
    QHash<IndexName, int> index;
    bool changed = false;
    bool unreadable = false; // the file exists but could not be read: never overwrite it

    void indexLines();
    // Names met again later are left alone: the first occurrence wins.
    void addFirst(int block, QByteArrayView name, int value);
    [[nodiscard]] int block(QStringView section) const;
    // The value of the key as reads give it; empty when the section or key is missing.
    [[nodiscard]] std::optional<QByteArrayView> value(QStringView section, QStringView key) const;
    void write(QStringView section, QStringView key, const QByteArray& value);
};

// Runs once, over the lines as read: the names stay in the file's bytes, which `lines` keeps.
void ProfileFile::Impl::indexLines()
{
    const auto& sections = lines.sections();
    size_t count = 0;
    for (const auto& s : sections)
        count += s.lines.size();
    index.reserve(static_cast<qsizetype>(count));
    // Block 0, the text before the first section, holds no entries.
    for (int b = 1; b < static_cast<int>(sections.size()); ++b) {
        const auto& s = sections[static_cast<size_t>(b)];
        // Only the first section of a name is searched, and in it the first key of a name.
        addFirst(kSections, ProfileLines::split(s.lines[0].text).name, b);
        for (int l = 1; l <= s.lastEntry; ++l) {
            const auto parts = ProfileLines::split(s.lines[static_cast<size_t>(l)].text);
            if (parts.kind == ProfileLines::Parts::Kind::Entry)
                addFirst(b, parts.name, l);
        }
    }
}

void ProfileFile::Impl::addFirst(int block, QByteArrayView name, int value)
{
    // A name that folding leaves as it is stays in the file's bytes; only a name with capitals
    // gets a folded copy.
    IndexName key{block, folded(QByteArray::fromRawData(name.data(), name.size()))};
    if (!index.contains(key))
        index.insert(std::move(key), value);
}

int ProfileFile::Impl::block(QStringView section) const
{
    const LookupName name(section);
    return index.value({kSections, name.bytes()}, -1);
}

std::optional<QByteArrayView> ProfileFile::Impl::value(QStringView section, QStringView key) const
{
    const int b = block(section);
    if (b < 0)
        return std::nullopt;
    const LookupName name(key);
    const auto it = index.constFind({b, name.bytes()});
    if (it == index.cend())
        return std::nullopt;
    const auto& line = lines.sections()[static_cast<size_t>(b)].lines[static_cast<size_t>(*it)];
    return ProfileLines::readableValue(ProfileLines::split(line.text).value);
}

void ProfileFile::Impl::write(QStringView section, QStringView key, const QByteArray& value)
{
    const QByteArray sectionName = fileBytes(section);
    const QByteArray keyName = fileBytes(key);
    const IndexName sectionKey{kSections, folded(sectionName)};
    const int b = index.value(sectionKey, -1);
    if (b < 0) {
        const int added = lines.appendSection(sectionName, keyName, value);
        index.insert(sectionKey, added);
        index.insert({added, folded(keyName)}, 1);
        changed = true;
        return;
    }
    IndexName entryKey{b, folded(keyName)};
    if (const auto it = index.constFind(entryKey); it != index.cend()) {
        changed = lines.setValue(b, *it, value) || changed;
        return;
    }
    index.insert(std::move(entryKey), lines.insertEntry(b, keyName, value));
    changed = true;
}

ProfileFile::ProfileFile(const QString& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    // Only a regular file is read: a device such as /dev/zero would never end.
    const QFileInfo fi(path);
    QFile f(path);
    if (fi.isFile() && f.open(QIODevice::ReadOnly))
        d->lines = ProfileLines(f.readAll());
    else
        d->unreadable = fi.exists();
    d->indexLines();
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
    const int b = d->block(section);
    return b >= 0 && d->lines.sections()[static_cast<size_t>(b)].hasNamedEntry;
}

bool ProfileFile::valueExists(const QString& section, const QString& key) const
{
    return d->value(section, key).has_value();
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& def) const
{
    const auto v = d->value(section, key);
    return v ? fromCp1250(*v) : def;
}

int ProfileFile::readInteger(const QString& section, const QString& key, int def) const
{
    const auto v = d->value(section, key);
    return v ? profileInteger(*v).value_or(def) : def;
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
    d->write(section, key, fileBytes(value));
}

void ProfileFile::writeInteger(const QString& section, const QString& key, int value)
{
    d->write(section, key, QByteArray::number(value));
}

void ProfileFile::writeBool(const QString& section, const QString& key, bool value)
{
    d->write(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

void ProfileFile::writeDateTime(const QString& section, const QString& key, const QDateTime& value)
{
    d->write(section, key, fileBytes(DateTimeToStr(value)));
}

bool ProfileFile::save()
{
    if (!d->changed)
        return true;
    if (d->unreadable)
        return false; // writing would replace contents that were never read
    // A file or folder that nobody may write counts as write-protected, also for root, who
    // would otherwise pass every permission check.
    const auto protectedPath = [](const QFileInfo& fi) {
        return fi.exists() &&
               !(fi.permissions() &
                 (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    };
    const QFileInfo target(d->path);
    if (protectedPath(target) || protectedPath(QFileInfo(target.absolutePath())))
        return false;

    QSaveFile file(d->path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = d->lines.bytes();
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // Make the rename itself durable.
    const QByteArray folder = QFile::encodeName(QFileInfo(file.fileName()).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    d->changed = false;
    return true;
}
