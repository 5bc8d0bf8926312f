#include "profilefile.h"

#include "platform/core/cp1250.h"
#include "platform/core/dates.h"
#include "platform/core/numbers.h"
#include "platform/files/atomicsave.h"
#include "platform/files/profilelines.h"
#include "platform/files/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>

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
// name folded to small letters. Ordered by block, then by the name's bytes.
constexpr int kSections = -1;
struct IndexName
{
    int block = kSections;
    QByteArray name;
    friend bool operator<(const IndexName& a, const IndexName& b)
    {
        return a.block != b.block ? a.block < b.block : a.name < b.name;
    }
};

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

// Reads the file into `lines`. Only a regular file is read (a device such as /dev/zero would
// never end), and only up to kMaxFileSize (readRegularFile). A file holding a zero byte is no
// text and is not taken.
FileProblem readFile(const QString& path, ProfileLines& lines)
{
    QByteArray bytes;
    if (const FileProblem problem = readRegularFile(path, ProfileFile::kMaxFileSize, bytes);
        !problem.ok())
        return problem;
    // A zero byte has no place in a text file: a value holding one would read as its part before
    // the byte in one program and as the whole in another. The file is not read at all, and so
    // never overwritten.
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        return FileProblem(FileProblem::Kind::NotText,
                           QString::number(bytes.left(zero).count('\n') + 1));
    lines = ProfileLines(bytes);
    return {};
}

} // namespace

// The file's lines and an index over them: the folded name of a section gives the block of its
// first occurrence, a block and the folded name of a key give the line of the key's first
// occurrence in that block. The index is ordered, not hashed: every lookup and insertion costs
// at most a logarithm of the number of names in comparisons, whatever names the file holds and
// whatever the environment does to Qt's hash seed (QT_HASH_SEED fixes it at 0, and names
// chosen to collide under a fixed hash would turn a hashed index quadratic).
struct ProfileFile::Impl
{
    QString path;
    ProfileLines lines;
    std::map<IndexName, int> index;
    bool changed = false;
    // Missing, or why the file was not read; a file that exists but was not read is never
    // overwritten.
    FileProblem readProblem;

    void indexLines();
    // The line or block that `name` gives; -1 when the index lacks it.
    [[nodiscard]] int find(const IndexName& name) const;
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
    index.try_emplace({block, folded(QByteArray::fromRawData(name.data(), name.size()))}, value);
}

int ProfileFile::Impl::find(const IndexName& name) const
{
    const auto it = index.find(name);
    return it != index.end() ? it->second : -1;
}

int ProfileFile::Impl::block(QStringView section) const
{
    const LookupName name(section);
    return find({kSections, name.bytes()});
}

std::optional<QByteArrayView> ProfileFile::Impl::value(QStringView section, QStringView key) const
{
    const int b = block(section);
    if (b < 0)
        return std::nullopt;
    const LookupName name(key);
    const int l = find({b, name.bytes()});
    if (l < 0)
        return std::nullopt;
    const auto& line = lines.sections()[static_cast<size_t>(b)].lines[static_cast<size_t>(l)];
    return ProfileLines::readableValue(ProfileLines::split(line.text).value);
}

void ProfileFile::Impl::write(QStringView section, QStringView key, const QByteArray& value)
{
    const QByteArray sectionName = fileBytes(section);
    const QByteArray keyName = fileBytes(key);
    IndexName sectionKey{kSections, folded(sectionName)};
    const int b = find(sectionKey);
    if (b < 0) {
        const int added = lines.appendSection(sectionName, keyName, value);
        index.emplace(std::move(sectionKey), added);
        index.emplace(IndexName{added, folded(keyName)}, 1);
        changed = true;
        return;
    }
    IndexName entryKey{b, folded(keyName)};
    if (const int l = find(entryKey); l >= 0) {
        changed = lines.setValue(b, l, value) || changed;
        return;
    }
    const int added = lines.insertEntry(b, keyName, value);
    index.emplace(std::move(entryKey), added);
    changed = true;
}

ProfileFile::ProfileFile(const QString& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    d->readProblem = readFile(path, d->lines);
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

const FileProblem& ProfileFile::readProblem() const
{
    return d->readProblem;
}

QString ProfileFile::tempPath(const QString& path)
{
    return atomicSaveTempPath(path);
}

FileResult ProfileFile::save()
{
    if (!d->changed)
        return {};
    if (!d->readProblem.ok() && d->readProblem.kind() != FileProblem::Kind::Missing)
        return {d->readProblem, {}}; // writing would replace contents that were never read
    FileResult result = saveAtomically(d->path, d->lines.bytes());
    if (result.ok())
        d->changed = false;
    return result;
}
