#include "commandline.h"

#include <QStringDecoder>

#include <cstdint>
#include <optional>

namespace {

// The line of the table that spells `name`; none for an unknown option.
std::optional<std::size_t> find(const std::vector<OptionSpec>& table, const QString& name)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].names.contains(name))
            return i;
    }
    return std::nullopt;
}

// The length of the UTF-8 sequence at `i`, 0 when none begins there (a stray byte, an overlong
// form, a surrogate, past U+10FFFF).
qsizetype sequenceAt(const QByteArray& b, qsizetype i)
{
    const auto at = [&b](qsizetype k) { return k < b.size() ? std::uint8_t(b.at(k)) : 0; };
    const std::uint8_t lead = at(i);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    std::uint8_t low = 0x80; // the range of the second byte
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (qsizetype k = 1; k < length; ++k) {
        const std::uint8_t c = at(i + k);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

QString escapedBytes(const QByteArray& bytes)
{
    QString out;
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = sequenceAt(bytes, i);
        const auto byte = std::uint8_t(bytes.at(i));
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            out += QStringLiteral("\\x") +
                   QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
            ++i;
            continue;
        }
        out += QString::fromUtf8(bytes.mid(i, length));
        i += length;
    }
    return out;
}

QString nonUtf8Argument(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes); // decoding happens on the conversion
        if (!decoder.hasError())
            continue;
        return QStringLiteral("argument „%1” nie jest tekstem UTF-8 (bajty spoza UTF-8 "
                              "zapisano jako \\xNN); program nie użyje nazwy pliku, której "
                              "nie może przekazać dokładnie tak, jak ją podano – zmień nazwę "
                              "pliku")
            .arg(escapedBytes(bytes));
    }
    return {};
}

QString strayArgument(const QString& argument)
{
    return QStringLiteral("nadmiarowy argument: „%1”").arg(argument);
}

QString readCommandLine(const QStringList& arguments, const std::vector<OptionSpec>& table,
                        qsizetype maxPositional, QStringList& positional, const TakeOption& take)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            if (positional.size() >= maxPositional)
                return strayArgument(argument);
            positional << argument;
            continue;
        }
        GivenOption given{0, argument, {}};
        std::optional<QString> inlineValue;
        if (const qsizetype eq = argument.indexOf(QLatin1Char('='));
            eq > 0 && argument.startsWith(QLatin1String("--"))) {
            given.name = argument.left(eq);
            inlineValue = argument.mid(eq + 1);
        }
        const std::optional<std::size_t> index = find(table, given.name);
        if (!index)
            return QStringLiteral("nieznana opcja: %1").arg(given.name);
        given.index = *index;
        if (!table[*index].takesValue) {
            if (inlineValue)
                return QStringLiteral("opcja %1 nie przyjmuje wartości").arg(given.name);
        } else if (inlineValue) {
            given.value = *inlineValue;
        } else if (i + 1 < arguments.size()) {
            given.value = arguments.at(++i);
        } else {
            return QStringLiteral("opcja %1 wymaga wartości").arg(given.name);
        }
        if (const QString refused = take(given); !refused.isEmpty())
            return refused;
    }
    return {};
}
