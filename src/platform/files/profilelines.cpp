/*
 * Cuts the bytes of an INI text into lines grouped in blocks, one per section header, and joins
 * them again with every untouched line unchanged. The constructor feeds each line to add(), which
 * sorts it by split(); edits then address a line by block and line number, and bytes() writes all
 * blocks in order. Lines as read only point into m_bytes, so that buffer must stay unaltered as
 * long as they do; edited lines own their text.
 */
#include "profilelines.h"

#include <algorithm>
#include <cstring>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView s)
{
    qsizetype a = 0, b = s.size();
    while (a < b && isBlank(s[a]))
        ++a;
    while (b > a && isBlank(s[b - 1]))
        --b;
    return s.sliced(a, b - a);
}

QByteArrayView endText(ProfileLines::LineEnd end)
{
    switch (end) {
    case ProfileLines::LineEnd::CrLf:
        return "\r\n";
    case ProfileLines::LineEnd::Lf:
        return "\n";
    case ProfileLines::LineEnd::Cr:
        return "\r";
    case ProfileLines::LineEnd::None:
        break;
    }
    return {};
}

QByteArray entryText(QByteArrayView key, QByteArrayView value)
{
    QByteArray text;
    text.reserve(key.size() + 1 + value.size());
    text.append(key).append('=').append(value);
    return text;
}

// Null when `from` is at or past the end, so a "[" ending its line reaches no memchr.
const char* find(QByteArrayView s, qsizetype from, char c)
{
    if (from >= s.size())
        return nullptr;
    return static_cast<const char*>(
        std::memchr(s.data() + from, c, static_cast<size_t>(s.size() - from)));
}

} // namespace

ProfileLines::Parts ProfileLines::split(QByteArrayView line)
{
    Parts parts;
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    // Tested before "=", so "[a=b]" is a header. Without "]" the name runs to the line's end; text
    // after "]" is ignored: "[ A ] x" gives "A".
    if (i < line.size() && line[i] == '[') {
        const char* close = find(line, i + 1, ']');
        const qsizetype end = close ? close - line.data() : line.size();
        parts.kind = Parts::Kind::Header;
        parts.name = trimmed(line.sliced(i + 1, end - i - 1));
        return parts;
    }
    if (i < line.size() && line[i] == ';')
        return parts;
    // The first "=" divides: "a = b=c" gives name "a" and value "b=c". "=x" is an entry too, with
    // an empty name.
    const char* equals = find(line, 0, '=');
    if (!equals)
        return parts;
    const qsizetype at = equals - line.data();
    parts.kind = Parts::Kind::Entry;
    parts.name = trimmed(line.first(at));
    parts.value = trimmed(line.sliced(at + 1));
    return parts;
}

QByteArrayView ProfileLines::readableValue(QByteArrayView v)
{
    // Strips one matching pair only, and a lone quote stays. The length limit counts what is left
    // after that.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    return v.first(std::min(v.size(), kMaxValueLength));
}

ProfileLines::ProfileLines(QByteArray bytes) : m_bytes(std::move(bytes))
{
    // Block 0 always exists, even for an empty file, so add() has a block to put the first lines
    // in.
    m_sections.emplace_back();
    const char* p = m_bytes.constData();
    const qsizetype n = m_bytes.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        while (j < n && p[j] != '\r' && p[j] != '\n')
            ++j;
        Line line{QByteArray::fromRawData(p + i, j - i), LineEnd::None};
        if (j < n) {
            // Only "\r" directly before "\n" makes a pair: "a\r\r\nb" gives "a" (Cr), an empty
            // line (CrLf) and "b" (None).
            if (p[j] == '\r' && j + 1 < n && p[j + 1] == '\n') {
                line.end = LineEnd::CrLf;
                j += 2;
            } else {
                line.end = p[j] == '\r' ? LineEnd::Cr : LineEnd::Lf;
                ++j;
            }
        }
        add(std::move(line));
        i = j;
    }
}

void ProfileLines::add(Line line)
{
    const Parts parts = split(line.text);
    if (parts.kind == Parts::Kind::Header) {
        m_sections.emplace_back().lines.push_back(std::move(line));
        return;
    }
    Section& s = m_sections.back();
    s.lines.push_back(std::move(line));
    // Entries before the first section belong to no section: they are kept, never read.
    if (parts.kind == Parts::Kind::Entry && m_sections.size() > 1) {
        s.lastEntry = static_cast<int>(s.lines.size() - 1);
        s.hasNamedEntry = s.hasNamedEntry || !parts.name.isEmpty();
    }
}

ProfileLines::Line* ProfileLines::lastLine()
{
    for (auto s = m_sections.rbegin(); s != m_sections.rend(); ++s)
        if (!s->lines.empty())
            return &s->lines.back();
    return nullptr; // an empty file
}

int ProfileLines::appendSection(const QByteArray& name, const QByteArray& key,
                                const QByteArray& value)
{
    // Without this, "a=1" at the end of the file would run into the header as "a=1[S]".
    if (Line* last = lastLine(); last && last->end == LineEnd::None)
        last->end = LineEnd::CrLf;
    Section& s = m_sections.emplace_back();
    s.lines.push_back({'[' + name + ']', LineEnd::CrLf});
    s.lines.push_back({entryText(key, value), LineEnd::CrLf});
    s.lastEntry = 1;
    s.hasNamedEntry = !key.isEmpty();
    return static_cast<int>(m_sections.size() - 1);
}

// Puts the entry right after the block's last one, or after the header if there is none, ahead of
// trailing blank lines and comments. Only lines that are no entries move down, so line numbers of
// entries held by a caller stay valid.
int ProfileLines::insertEntry(int section, const QByteArray& key, const QByteArray& value)
{
    Section& s = m_sections[static_cast<size_t>(section)];
    Line& previous = s.lines[static_cast<size_t>(s.lastEntry)];
    if (previous.end == LineEnd::None)
        previous.end = LineEnd::CrLf;
    const int line = s.lastEntry + 1;
    s.lines.insert(s.lines.begin() + line, Line{entryText(key, value), LineEnd::CrLf});
    s.lastEntry = line;
    s.hasNamedEntry = s.hasNamedEntry || !key.isEmpty();
    return line;
}

bool ProfileLines::setValue(int section, int line, const QByteArray& value)
{
    Line& l = m_sections[static_cast<size_t>(section)].lines[static_cast<size_t>(line)];
    // Keeps the key's spelling but not the blanks around it: setting 5 on "Key = 5" gives "Key=5"
    // and counts as a change.
    QByteArray text = entryText(split(l.text).name, value);
    if (text == l.text)
        return false;
    l.text = std::move(text);
    return true;
}

QByteArray ProfileLines::bytes() const
{
    qsizetype size = 0;
    for (const Section& s : m_sections)
        for (const Line& l : s.lines)
            size += l.text.size() + endText(l.end).size();
    QByteArray out;
    out.reserve(size);
    for (const Section& s : m_sections)
        for (const Line& l : s.lines)
            out.append(l.text).append(endText(l.end));
    return out;
}
