#include "service/karta/porownanieserwisowe.h"

#include "card/commands.h"

#include <array>
#include <type_traits>

namespace {

// The captions of cb1..cb4, flag by flag of Rozkaz.
const std::array<QString, kFlagiRozkazu> kFlagi = {
    QStringLiteral("Baza prezentów"), QStringLiteral("Tabela rabatów"),
    QStringLiteral("Wartość punktu"), QStringLiteral("Konfiguracja")};

// The gift prices a card holds: 24 bits.
constexpr std::uint32_t kBityPrezentu =
    (std::uint32_t{1} << (8 * commands::layoutOf(commands::Gift).itemBytes)) - 1;

// Both values must have the same type T, which also selects how they are shown.
template <typename T> void porownaj(Roznice& roznice, const QString& pole, T oczekiwane, T naKarcie)
{
    if (oczekiwane == naKarcie)
        return;
    // Decided at compile time: a flag reads "tak" or "nie", while an 8-bit percent is promoted to
    // int and so prints as digits.
    if constexpr (std::is_same_v<T, bool>)
        roznice.append({pole, takNie(oczekiwane), takNie(naKarcie)});
    else
        roznice.append({pole, QString::number(oczekiwane), QString::number(naKarcie)});
}

} // namespace

TDaneSerwisowe postacNaKarcie(const TDaneSerwisowe& dane)
{
    TDaneSerwisowe naKarcie = dane;
    // A price of 16777217 (2^24 + 1) becomes 1, as only 24 bits fit; left uncut, it would be
    // reported as a difference after a good write.
    for (std::uint32_t& prezent : naKarcie.Prezenty)
        prezent &= kBityPrezentu;
    naKarcie.AktywnyRekord &= kBityRekordu;
    naKarcie.Rozkaz &= kBityRozkazu;
    return naKarcie;
}

Roznice porownajSerwisowe(const TDaneSerwisowe& oczekiwane, const OdczytSerwisowy& naKarcie)
{
    const TDaneSerwisowe& o = oczekiwane;
    const TDaneSerwisowe& k = naKarcie.dane;
    Roznice roznice;
    const bool wszystko = naKarcie.przeczytano == Przeczytano::Wszystko;
    // A read that fails among the gifts or rows stays at Rozkaz, and its unread values are still
    // 0, which would show up as false differences.
    if (wszystko) {
        for (int n = 0; n < commands::kDiscountRows; ++n) {
            porownaj(roznice, QStringLiteral("Próg %1").arg(n + 1), o.Rabaty[n].Prog,
                     k.Rabaty[n].Prog);
            porownaj(roznice, QStringLiteral("Rabat %1").arg(n + 1), o.Rabaty[n].Procent,
                     k.Rabaty[n].Procent);
        }
        for (int i = 0; i < commands::kGifts; ++i)
            porownaj(roznice, QStringLiteral("Prezent %1").arg(i + 1), o.Prezenty[i],
                     k.Prezenty[i]);
        porownaj(roznice, QStringLiteral("Przelicznik"), o.Przelicznik, k.Przelicznik);
    }
    // Relies on the enumerators of Przeczytano being declared in the order the read reaches them.
    if (naKarcie.przeczytano >= Przeczytano::Konfiguracja) {
        porownaj(roznice, QStringLiteral("Konfiguracja (udzielanie rabatu)"), o.Rabat, k.Rabat);
        porownaj(roznice, QStringLiteral("Konfiguracja (aktywny rekord)"), o.AktywnyRekord,
                 k.AktywnyRekord);
    }
    if (naKarcie.przeczytano >= Przeczytano::Rozkaz) {
        for (int i = 0; i < kFlagiRozkazu; ++i) {
            // For i = 2 the bit is 4, reported under "Wartość punktu".
            const std::uint8_t bit = std::uint8_t(1 << i);
            porownaj(roznice, QStringLiteral("Rozkaz (%1)").arg(kFlagi[i]), (o.Rozkaz & bit) != 0,
                     (k.Rozkaz & bit) != 0);
        }
    }
    return roznice;
}

Roznice roznicePoZapisie(const TDaneSerwisowe& zapisano, const OdczytSerwisowy& naKarcie)
{
    // Only the expected side is cut; the card's values are compared as read.
    return porownajSerwisowe(postacNaKarcie(zapisano), naKarcie);
}
