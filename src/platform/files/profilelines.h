#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// The lines of a profile (INI) file, as read and as a save writes them again. Every line keeps
// its bytes and its own line end, so that a save changes only the lines of the entries written;
// comments, blank lines, unknown lines and the text before the first section stay byte for byte.
// The lines are grouped into sections: block 0 holds the lines before the first section header,
// every later block one header and the lines up to the next header. Names and values are
// Windows-1250 bytes and must not hold line breaks; this model knows nothing of letter case or
// of looking names up.
class ProfileLines
{
public:
    enum class LineEnd : quint8
    {
        None, // a last line without a break
        CrLf,
        Lf,
        Cr
    };

    struct Line
    {
        QByteArray text; // without its line end
        LineEnd end = LineEnd::None;
    };

    struct Section
    {
        std::vector<Line> lines; // line 0 is the header, except in block 0
        int lastEntry = 0;       // line of the last entry; 0 when there is none
        bool hasNamedEntry = false;
    };

    // What a line holds, as the profile functions see it.
    struct Parts
    {
        enum class Kind : quint8
        {
            Other, // a comment, a blank line or a line without '='
            Header,
            Entry
        };
        Kind kind = Kind::Other;
        QByteArrayView name;  // section name or key, trimmed of blanks and tabs
        QByteArrayView value; // the entry's value, trimmed of blanks and tabs
    };

    // A section header: blanks before '[', the name up to the first ']' (or the line's end),
    // text after ']' ignored. A comment: ';' after optional blanks. An entry: any other line
    // holding '=', split at the first one.
    [[nodiscard]] static Parts split(QByteArrayView line);

    // The value as reads give it: one outer pair of matching quotes (' or ") removed, then cut
    // to kMaxValueLength characters.
    [[nodiscard]] static QByteArrayView readableValue(QByteArrayView trimmedValue);
    static constexpr qsizetype kMaxValueLength = 2047;

    // Splits the bytes at CR LF, LF or CR. The lines point into `bytes`, which this object
    // keeps unchanged for its whole life.
    explicit ProfileLines(QByteArray bytes = {});

    [[nodiscard]] const std::vector<Section>& sections() const { return m_sections; }

    // Puts a new section holding one entry at the end of the file, after a line break if the
    // file lacks one. Returns the section's block number.
    int appendSection(const QByteArray& name, const QByteArray& key, const QByteArray& value);
    // Puts a new entry after the last entry of the section (ahead of trailing comments and
    // blank lines). Returns its line number; no other entry's line number changes.
    int insertEntry(int section, const QByteArray& key, const QByteArray& value);
    // Gives an entry line a new value, keeping the key as the file spells it and the line end.
    // False when the line already read so.
    bool setValue(int section, int line, const QByteArray& value);

    // The whole file as a save writes it.
    [[nodiscard]] QByteArray bytes() const;

private:
    void add(Line line);
    [[nodiscard]] Line* lastLine();

    QByteArray m_bytes;
    std::vector<Section> m_sections;
};
