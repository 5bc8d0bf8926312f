#include "service/karta/daneserwisowe.h"

#include "platform/core/numbers.h"

std::uint32_t progZTekstu(const QString& tekst)
{
    return static_cast<std::uint32_t>(parsePaddedDecimal64(tekst).value_or(0));
}

std::uint8_t procentZTekstu(const QString& tekst)
{
    return static_cast<std::uint8_t>(parsePaddedDecimal32(tekst).value_or(0));
}

std::uint32_t prezentZTekstu(const QString& tekst)
{
    return progZTekstu(tekst);
}
