#pragma once

#include "card/commands.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>

// Byte forms of the customer card fields (little-endian numbers, ASCII date digits,
// blank-filled texts). The widths are the command table's.

// How many characters of the name and of the NIP the card holds.
inline constexpr int kDlugoscNazwy = commands::layoutOf(commands::CustomerName).itemBytes;
inline constexpr int kDlugoscNIP = commands::layoutOf(commands::Nip).itemBytes;

// The lowest 40 bits of the number (two's complement for a negative one), least significant
// byte first.
[[nodiscard]] QByteArray numerNaBajty(std::int64_t numer);
// The number in the card number's bytes at the front of `b`.
[[nodiscard]] std::uint64_t numerZBajtow(const QByteArray& b);
// The lowest 40 bits, as the card holds the number.
[[nodiscard]] std::uint64_t numerNaKarcie(std::int64_t numer);

// The lowest 32 bits of the count, least significant byte first.
[[nodiscard]] QByteArray punktyNaBajty(std::int64_t punkty);
[[nodiscard]] std::uint32_t punktyZBajtow(const QByteArray& b);

// "yymmdd": year modulo 100, month, day, two digits each.
[[nodiscard]] QByteArray dataNaCyfry(const QDate& data);
// The six bytes taken as characters, joined as "yy-mm-dd".
[[nodiscard]] QString cyfryNaTekstDaty(const QByteArray& cyfry);

// The bytes with all trailing bytes of code 32 or below removed.
[[nodiscard]] QByteArray tekstZKarty(const QByteArray& b);
// A page field ends before its first zero byte.
[[nodiscard]] QByteArray przedZerem(const QByteArray& tekst);
// Cut to n bytes and filled up with blanks to n.
[[nodiscard]] QByteArray dopelnijSpacjami(const QByteArray& tekst, int n);
