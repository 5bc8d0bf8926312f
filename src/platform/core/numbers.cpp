/*
 * Turns text into whole numbers by one shared decimal scan and a separate digits-only loop. The
 * signed readers go through a template that takes the limits from the result type, so its
 * narrowing cast cannot lose bits; the padded ones trim first. A failed parse gives an empty
 * optional, which only the spin field reader replaces with a number. Nothing is kept between
 * calls.
 */
#include "numbers.h"

#include <QChar>

#include <limits>
#include <type_traits>

namespace {

// The decimal rule over any text whose characters `at` gives as UTF-16 code units, the result
// within [lowest, highest]. The digits are gathered as a negative number, so that the lowest
// value of the range fits as well.
template <typename Text>
std::optional<std::int64_t> decimal(const Text& text, std::int64_t lowest, std::int64_t highest)
{
    const auto at = [&text](qsizetype i) -> char16_t {
        if constexpr (std::is_same_v<Text, QByteArrayView>)
            return static_cast<unsigned char>(text[i]);
        else
            return text[i].unicode();
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (at(i) == u'+' || at(i) == u'-')) {
        negative = at(i) == u'-';
        ++i;
    }
    // Empty text, blanks alone or a lone sign end here; past this point every character left must
    // be a digit.
    if (i == n)
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = at(i);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Division rounds towards zero, so this refuses just the digits that would pass the 64-bit
        // minimum: after 922337203685477580 an 8 still fits, a 9 does not.
        if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // Checked before the negation, which would overflow for the 64-bit minimum. In 32 bits
        // "2147483648" is refused here, while "-2147483648" passes.
        if (value < -highest)
            return std::nullopt;
        value = -value;
    }
    if (value < lowest)
        return std::nullopt;
    return value;
}

template <typename Int, typename Text> std::optional<Int> decimalOf(const Text& text)
{
    const auto v = decimal(text, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max());
    return v ? std::optional<Int>(static_cast<Int>(*v)) : std::nullopt;
}

QStringView withoutWhiteSpace(QStringView text)
{
    return text.trimmed(); // QChar::isSpace at both ends, as QString::trimmed
}

} // namespace

std::optional<std::int32_t> parseDecimal32(QStringView text)
{
    return decimalOf<std::int32_t>(text);
}

std::optional<std::int64_t> parseDecimal64(QStringView text)
{
    return decimalOf<std::int64_t>(text);
}

std::optional<std::int32_t> parseDecimal32(QByteArrayView text)
{
    return decimalOf<std::int32_t>(text);
}

std::int32_t spinFieldValue(QStringView text, std::int32_t minimum)
{
    return parseDecimal32(text).value_or(minimum);
}

std::optional<std::int32_t> parsePaddedDecimal32(QStringView text)
{
    return decimalOf<std::int32_t>(withoutWhiteSpace(text));
}

std::optional<std::int64_t> parsePaddedDecimal64(QStringView text)
{
    return decimalOf<std::int64_t>(withoutWhiteSpace(text));
}

std::optional<std::uint64_t> parseDigits(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    constexpr std::uint64_t kHighest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c.unicode() - u'0');
        // Once at the maximum the value stays there, yet the loop runs on, so a later non-digit
        // still empties the result.
        value = value > (kHighest - digit) / 10 ? kHighest : value * 10 + digit;
    }
    return value;
}
