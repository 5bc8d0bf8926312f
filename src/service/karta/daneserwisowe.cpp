/*
 * Cuts parsed page numbers to the card fields' widths, with 0 for a text the parser rejects.
 */
#include "service/karta/daneserwisowe.h"

#include "platform/core/numbers.h"

std::uint32_t ProgZTekstu(const QString& tekst)
{
    return static_cast<std::uint32_t>(parsePaddedDecimal64(tekst).value_or(0));
}

std::uint8_t ProcentZTekstu(const QString& tekst)
{
    // 300 becomes 44.
    return static_cast<std::uint8_t>(parsePaddedDecimal32(tekst).value_or(0));
}

std::uint32_t PrezentZTekstu(const QString& tekst)
{
    return ProgZTekstu(tekst);
}
