/*
 * Converts integers, dates and texts to and from fixed-length byte fields, with integers stored
 * lowest byte first.
 */
#include "bajtyklienta.h"

#include "platform/core/cp1250.h"

std::array<std::uint8_t, 5> numerNaBajty(std::int64_t numer)
{
    // Only the low 40 bits are kept: 258 gives 2, 1, 0, 0, 0.
    const auto u = static_cast<std::uint64_t>(numer);
    std::array<std::uint8_t, 5> b{};
    for (int i = 0; i < 5; ++i)
        b[i] = static_cast<std::uint8_t>(u >> (8 * i));
    return b;
}

std::uint64_t numerZBajtow(const std::uint8_t* b5)
{
    std::uint64_t n = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one.
    for (int i = 4; i >= 0; --i)
        n = (n << 8) | b5[i];
    return n;
}

std::array<std::uint8_t, 4> punktyNaBajty(std::int64_t punkty)
{
    const auto u = static_cast<std::uint64_t>(punkty);
    std::array<std::uint8_t, 4> b{};
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<std::uint8_t>(u >> (8 * i));
    return b;
}

std::uint32_t punktyZBajtow(const std::uint8_t* b4)
{
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i)
        n = (n << 8) | b4[i];
    return n;
}

// The century is lost: 7 March 2024 becomes 240307, and an invalid date gives 000000.
QByteArray dataNaCyfry(const QDate& data)
{
    const auto dwie = [](int v) { return QByteArray::number(v).rightJustified(2, '0'); };
    return dwie(data.year() % 100) + dwie(data.month()) + dwie(data.day());
}

QString cyfryNaTekstDaty(const std::uint8_t* c6)
{
    QByteArray t;
    t.reserve(8);
    for (int i = 0; i < 6; ++i) {
        if (i == 2 || i == 4)
            t.append('-');
        t.append(static_cast<char>(c6[i]));
    }
    return fromCp1250(t);
}

QByteArray tekstZKarty(const std::uint8_t* b, int n)
{
    // Trailing zeros and control characters go along with spaces; an all-blank field comes back
    // empty.
    while (n > 0 && b[n - 1] <= 32)
        --n;
    return QByteArray(reinterpret_cast<const char*>(b), n);
}

QByteArray przedZerem(const QByteArray& tekst)
{
    const qsizetype zero = tekst.indexOf('\0');
    return zero < 0 ? tekst : tekst.left(zero);
}

QByteArray dopelnijSpacjami(const QByteArray& tekst, int n)
{
    // Cut first, because leftJustified by default leaves a text longer than n unshortened.
    return tekst.left(n).leftJustified(n, ' ');
}
