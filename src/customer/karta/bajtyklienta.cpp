#include "bajtyklienta.h"

#include "card/bytes.h"
#include "platform/core/cp1250.h"

namespace {

constexpr int kBajtyNumeru = commands::layoutOf(commands::CardNumber).itemBytes;
constexpr int kBajtyPunktow = commands::layoutOf(commands::PointsRecord).itemBytes;

} // namespace

QByteArray numerNaBajty(std::int64_t numer)
{
    return bytes::toLeBytes(static_cast<std::uint64_t>(numer), kBajtyNumeru);
}

std::uint64_t numerZBajtow(const QByteArray& b)
{
    return bytes::getLe(b, 0, kBajtyNumeru);
}

std::uint64_t numerNaKarcie(std::int64_t numer)
{
    return numerZBajtow(numerNaBajty(numer));
}

QByteArray punktyNaBajty(std::int64_t punkty)
{
    return bytes::toLeBytes(static_cast<std::uint64_t>(punkty), kBajtyPunktow);
}

std::uint32_t punktyZBajtow(const QByteArray& b)
{
    return static_cast<std::uint32_t>(bytes::getLe(b, 0, kBajtyPunktow));
}

QByteArray dataNaCyfry(const QDate& data)
{
    const auto dwie = [](int v) { return QByteArray::number(v).rightJustified(2, '0'); };
    return dwie(data.year() % 100) + dwie(data.month()) + dwie(data.day());
}

QString cyfryNaTekstDaty(const QByteArray& cyfry)
{
    QByteArray t;
    t.reserve(8);
    // Needs at least six bytes, since at() requires an index inside the array; "310307" becomes
    // "31-03-07".
    for (int i = 0; i < 6; ++i) {
        if (i == 2 || i == 4)
            t.append('-');
        t.append(cyfry.at(i));
    }
    return fromCp1250(t);
}

QByteArray tekstZKarty(const QByteArray& b)
{
    qsizetype n = b.size();
    // Without the cast, where char is signed, a letter such as code 179 would compare as negative
    // and be stripped.
    while (n > 0 && static_cast<std::uint8_t>(b.at(n - 1)) <= 32)
        --n;
    return b.left(n);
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
