#pragma once

#include "kartaklienta.h"
#include "reader/roznice.h"

// Comparing a customer card with what it should hold, field by field, in the operator's terms:
// "Numer karty", "Data ważności", "Nazwa klienta", "NIP", "Rekord 0" .. "Rekord 7" (the
// page's row names).

// What the card holds after a write of `zapis`, as a read gives it back: the number's low 40
// bits, the date's six digits, the name as its code page 852 bytes cut or filled to 32 and
// read back (trailing blanks gone, the codes a read turns into other letters turned), the NIP
// likewise, each points count's low 32 bits.
[[nodiscard]] OdczytKlienta postacNaKarcie(const ZapisKlienta& zapis);

// The fields in which `naKarcie` differs from `oczekiwane`, in the card's order: number, date,
// name, NIP and, with `zRekordami`, the eight points records.
[[nodiscard]] Roznice porownajKlienta(const OdczytKlienta& oczekiwane,
                                      const OdczytKlienta& naKarcie, bool zRekordami);

// After a write: what the write sent against what the read-back gave, the points records
// only when the write sent them.
[[nodiscard]] Roznice roznicePoZapisie(const ZapisKlienta& zapisano, const OdczytKlienta& naKarcie);
