/*
 * Turns the words that describe a card into a Words value, and masks the secret ones for display.
 * parse takes an optional kind word, then pairs of name and value, which take checks one by one,
 * using bytesOf for the hex; one bad pair empties the whole result. shown works on the raw words
 * without parsing them, so it masks words that parse refuses as well.
 */
#include "protectedwords.h"

#include <array>
#include <utility>

namespace protectedwords {

namespace {

constexpr std::array<std::pair<const char*, Words::Kind>, 3> kKindWords{{
    {"blank", Words::Kind::Blank},
    {"customer", Words::Kind::Customer},
    {"again", Words::Kind::Again},
}};

// The words whose value is a secret.
constexpr std::array<const char*, 2> kSecretWords{"code", "key"};

// `hex` as bytes, of `bytes` bytes (or `minBytes` to `bytes` when given); empty when it is not.
std::optional<QByteArray> bytesOf(const QString& hex, int bytes, int minBytes = 0)
{
    const int count = int(hex.size()) / 2;
    // With minBytes left at 0 the size must be exact: a code needs 6 digits, while an atr takes 4
    // to 66.
    if (hex.size() % 2 != 0 || count > bytes || count < (minBytes > 0 ? minBytes : bytes))
        return std::nullopt;
    for (const QChar c : hex) {
        if (!c.isDigit() && (c.toLower() < u'a' || c.toLower() > u'f'))
            return std::nullopt;
    }
    return QByteArray::fromHex(hex.toLatin1());
}

// One word and its value into `w`; false for a word unknown, given twice or of a bad value.
bool take(Words& w, const QString& word, const QString& value)
{
    const auto once = [](auto& field, const auto& v) {
        // A field that already holds a value marks a repeated word; an empty `v` is a value
        // bytesOf refused.
        if (field || !v)
            return false;
        field = *v;
        return true;
    };
    if (word == QLatin1String("code"))
        return once(w.code, bytesOf(value, 3));
    if (word == QLatin1String("key"))
        return once(w.key, bytesOf(value, 32));
    if (word == QLatin1String("atr"))
        return once(w.atr, bytesOf(value, 33, 2));
    if (word == QLatin1String("tries")) {
        bool ok = false;
        const int tries = value.toInt(&ok);
        // The limit of one character refuses forms toInt would take, such as "+2" or "03".
        return value.size() == 1 && ok && tries >= 0 && tries <= 3 &&
               once(w.tries, std::optional(tries));
    }
    if (word == QLatin1String("locked")) {
        bool ok = false;
        const std::uint32_t locked = value.toUInt(&ok, 16);
        // toUInt with base 16 takes a "0x" prefix; bytesOf refuses it, so "0x00000F" fails
        // although it has eight characters.
        return value.size() == 8 && bytesOf(value, 4) && ok &&
               once(w.locked, std::optional(locked));
    }
    return false;
}

} // namespace

std::optional<Words> parse(const QStringList& words)
{
    Words w;
    qsizetype i = 0;
    if (!words.isEmpty()) {
        for (const auto& [name, kind] : kKindWords) {
            if (words.first() == QLatin1String(name)) {
                w.kind = kind;
                i = 1;
            }
        }
    }
    for (; i < words.size(); i += 2) {
        // A name left without a value fails before words.at(i + 1) could reach past the end.
        if (i + 1 >= words.size() || !take(w, words.at(i), words.at(i + 1)))
            return std::nullopt;
    }
    return w;
}

QString shown(const QStringList& words)
{
    QStringList out = words;
    // Going word by word finds the names whatever stands before them: "sle4442 code 112233 tries
    // 2" becomes "sle4442 code ** tries 2".
    for (qsizetype i = 0; i + 1 < out.size(); ++i) {
        for (const char* secret : kSecretWords) {
            if (out.at(i) == QLatin1String(secret))
                out[i + 1] = QStringLiteral("**");
        }
    }
    return out.join(QLatin1Char(' '));
}

} // namespace protectedwords
