#include "bajtyklienta.h"

#include "link/bytes.h"
#include "platform/core/cp1250.h"

std::array<std::uint8_t, 5> numerNaBajty(std::int64_t numer)
{
    return bytes::toLe<5>(static_cast<std::uint64_t>(numer));
}

std::uint64_t numerZBajtow(const std::uint8_t* b5)
{
    return bytes::getLe(b5, 5);
}

std::array<std::uint8_t, 4> punktyNaBajty(std::int64_t punkty)
{
    return bytes::toLe<4>(static_cast<std::uint64_t>(punkty));
}

std::uint32_t punktyZBajtow(const std::uint8_t* b4)
{
    return static_cast<std::uint32_t>(bytes::getLe(b4, 4));
}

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
    return tekst.left(n).leftJustified(n, ' ');
}
