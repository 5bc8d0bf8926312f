/*
 * Converts page texts to card numbers: czytaj64 parses a trimmed signed decimal, and the
 * converters cut it to the field's width or give 0 when parsing fails.
 */
#include "service/daneserwisowe.h"

#include <limits>

namespace {
bool czytaj64(const QString& tekst, qint64& wynik)
{
    bool ok = false;
    wynik = tekst.trimmed().toLongLong(&ok, 10);
    return ok;
}
} // namespace

std::uint32_t ProgZTekstu(const QString& tekst)
{
    qint64 v = 0;
    return czytaj64(tekst, v) ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)) : 0;
}

std::uint8_t ProcentZTekstu(const QString& tekst)
{
    qint64 v = 0;
    // The range is checked before the cut: "300" gives 44, but "4294967297" gives 0, not 1.
    if (!czytaj64(tekst, v) || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(v));
}

std::uint32_t PrezentZTekstu(const QString& tekst)
{
    return ProgZTekstu(tekst);
}
