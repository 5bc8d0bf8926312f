/*
 * Derives the expiry date's latest limit and its starting value by adding day counts to `dzis`.
 */
#include "zawartoscstrony.h"

namespace {

constexpr int kDniWaznosci = 365;
constexpr int kDniDoNajpozniejszejDaty = 18250;

} // namespace

ZakresDaty zakresDatyWaznosci(const QDate& dzis)
{
    return {QDate(100, 1, 1), dzis.addDays(kDniDoNajpozniejszejDaty)};
}

QDate poczatkowaDataWaznosci(const QDate& dzis)
{
    return dzis.addDays(kDniWaznosci);
}
