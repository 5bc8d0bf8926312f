/*
 * Supplies the customer page's starting content and date limits, all counted from the day passed
 * in, and tells which points texts exceed the editor's limit.
 */
#include "zawartoscstrony.h"

#include "platform/core/numbers.h"
#include "reader/limity.h"

namespace {

constexpr int kDniWaznosci = 365;
constexpr int kDniDoNajpozniejszejDaty = 18250;

} // namespace

bool punktyPonadLimit(const QString& punkty)
{
    const auto wartosc = parseDecimal64(punkty);
    // Text that is no number is not over the limit, and kMaksPunktow itself still fits.
    return wartosc && *wartosc > kMaksPunktow;
}

ZakresDaty zakresDatyWaznosci(const QDate& dzis)
{
    return {QDate(100, 1, 1), dzis.addDays(kDniDoNajpozniejszejDaty)};
}

QDate poczatkowaDataWaznosci(const QDate& dzis)
{
    return dzis.addDays(kDniWaznosci);
}

ZawartoscStronyKlienta pustaStronaKlienta(const QDate& dzis)
{
    ZawartoscStronyKlienta strona;
    strona.dtData = QDateTime(poczatkowaDataWaznosci(dzis), QTime(0, 0));
    strona.lvRekordyPunktowe.fill(QStringLiteral("0"));
    return strona;
}
