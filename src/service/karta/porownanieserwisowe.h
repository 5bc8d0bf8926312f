#pragma once

#include "reader/roznice.h"
#include "service/karta/daneserwisowe.h"
#include "service/karta/kartaserwisowa.h"

// Comparing a service card with what it should hold, field by field, in the operator's terms
// and in the order a write sends them: "Próg 1", "Rabat 1" .. "Próg 10", "Rabat 10" (the
// table's row labels, upper end and percent), "Prezent 1" .. "Prezent 300", "Przelicznik",
// "Konfiguracja (udzielanie rabatu)", "Konfiguracja (aktywny rekord)", "Rozkaz (Baza
// prezentów)", "Rozkaz (Tabela rabatów)", "Rozkaz (Wartość punktu)", "Rozkaz (Konfiguracja)".

// What the card holds after a write of `dane` (daneZObrazu of the image as the write left it,
// row 1's fix done): each gift's low 24 bits; every other field as it stands, the
// configuration and transfer bits being those of the record.
[[nodiscard]] TDaneSerwisowe postacNaKarcie(const TDaneSerwisowe& dane);

// The fields of `oczekiwane` in which `naKarcie` differs, as far as the read got: the
// configuration once it was read, the transfer selection once it was read, the rest only
// after a whole read.
[[nodiscard]] Roznice porownajSerwisowe(const TDaneSerwisowe& oczekiwane,
                                        const OdczytSerwisowy& naKarcie);

// After a write: what the write sent against what the read-back gave.
[[nodiscard]] Roznice roznicePoZapisie(const TDaneSerwisowe& zapisano,
                                       const OdczytSerwisowy& naKarcie);
