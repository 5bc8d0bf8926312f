#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <optional>

// Reading a text that should hold a whole number. Reading is lenient: a text that is no whole
// number gives an empty result and no message, and the caller takes 0 or the field's lower
// limit in its place. There are two such rules, each named once here, and one strict rule for
// the card tool's own files (digits only, at the end).
//
// Decimal (parseDecimal32, parseDecimal64), the original platform's text-to-integer rule:
//   blanks (U+0020 only) before the number, an optional '+' or '-', one or more digits 0-9,
//   and nothing after the digits. The value must lie within the signed range of the width
//   asked for; leading zeros are fine. Used for
//   - a spin field's value (spinFieldValue: SpinField and the pure fields of the card pages),
//   - the customer card number and the points column of the customer page, on the card write
//     and when a points record opens in its editor,
//   - the gift number shown above the gift editor, and the step setting,
//   - the decimal form of a profile file's whole number (ProfileFile adds the hexadecimal
//     form; its values arrive trimmed of blanks and tabs).
//
// Padded decimal (parsePaddedDecimal32, parsePaddedDecimal64): white space is allowed on both
//   sides of the number, and any white space (tab, line break, no-break space...), not only
//   the blank; between the white space it is the decimal rule. Used for the texts the service
//   card write takes from the page (discount table ends and percents, gift prices) and for a
//   gift price opening in the gift editor.
//
// Where they differ, and why: only in white space. A gift price stands in the list exactly as
// the service data file stores it, and a value quoted in that file keeps the blanks inside its
// quotes (prez0=" 42 " gives " 42 "). The service card write has always read such a price as
// 42, with one rule for all the page texts it takes, and the gift editor opens a price the
// same way. Texts under the decimal rule are typed into fields or written by the program
// itself; a blank after the digits makes them no number, as on the original platform.

// Decimal, 32 or 64 bits.
[[nodiscard]] std::optional<std::int32_t> parseDecimal32(QStringView text);
[[nodiscard]] std::optional<std::int64_t> parseDecimal64(QStringView text);
// Decimal over single-byte text (Windows-1250 or ASCII): every character a number holds is
// ASCII, and no other byte stands for one.
[[nodiscard]] std::optional<std::int32_t> parseDecimal32(QByteArrayView text);

// A spin field's value: its text by the decimal rule within 32 bits, or the field's lower limit
// when the text holds no whole number. Reading never clamps.
[[nodiscard]] std::int32_t spinFieldValue(QStringView text, std::int32_t minimum);

// Padded decimal, 32 or 64 bits.
[[nodiscard]] std::optional<std::int32_t> parsePaddedDecimal32(QStringView text);
[[nodiscard]] std::optional<std::int64_t> parsePaddedDecimal64(QStringView text);

// Digits only, the strict rule: one or more digits 0-9 and nothing else (no sign, no blank, no
// "0x"); empty when the text is anything else. A value past 64 bits gives the largest one, so
// that a limit check refuses it like any other number too large. Used for the points records
// of the card tool's section "punkty", which go onto a card as they stand: a text that the
// lenient rules would read as 0, or wrap, must be refused there, not written.
[[nodiscard]] std::optional<std::uint64_t> parseDigits(QStringView text);
