#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <cstdint>

// Byte forms of the customer card fields (little-endian numbers, ASCII date digits,
// blank-filled texts).

// The lowest 40 bits of the number (two's complement for a negative one), least significant
// byte first.
[[nodiscard]] std::array<std::uint8_t, 5> numerNaBajty(std::int64_t numer);
[[nodiscard]] std::uint64_t numerZBajtow(const std::uint8_t* b5);

// The lowest 32 bits of the count, least significant byte first.
[[nodiscard]] std::array<std::uint8_t, 4> punktyNaBajty(std::int64_t punkty);
[[nodiscard]] std::uint32_t punktyZBajtow(const std::uint8_t* b4);

// "yymmdd": year modulo 100, month, day, two digits each.
[[nodiscard]] QByteArray dataNaCyfry(const QDate& data);
// The six bytes taken as characters, joined as "yy-mm-dd".
[[nodiscard]] QString cyfryNaTekstDaty(const std::uint8_t* c6);

// The first n bytes with all trailing bytes of code 32 or below removed.
[[nodiscard]] QByteArray tekstZKarty(const std::uint8_t* b, int n);
// A page field ends before its first zero byte.
[[nodiscard]] QByteArray przedZerem(const QByteArray& tekst);
// Cut to n bytes and filled up with blanks to n.
[[nodiscard]] QByteArray dopelnijSpacjami(const QByteArray& tekst, int n);
