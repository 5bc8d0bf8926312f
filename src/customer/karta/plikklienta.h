#pragma once

#include "zawartoscstrony.h"

#include <QString>

// Path of the customer data file; set at start and on the settings page.
extern QString NazwaPlikuKlienta;

// The customer data file: the card number, date, name and NIP of the page, in the sections
// "dane karty klienta", "numery" and "uzytkownik"; every other section and entry of the file
// stays as it was. The question whether an existing file may be overwritten is the caller's.

// Saves into `plik`, creating it empty first when it does not exist. False when the file
// could not be created or written (the old file then stays whole).
[[nodiscard]] bool zapiszPlikKlienta(const QString& plik, const ZawartoscStronyKlienta& strona);

// Loads `plik` into the number, date, name and NIP of `strona`. False, with `strona`
// untouched, when the file does not exist or lacks "numery" or "uzytkownik". A date that is
// missing or no date is the zero date; one outside `zakres` is brought to its nearer end.
[[nodiscard]] bool wczytajPlikKlienta(const QString& plik, ZawartoscStronyKlienta& strona,
                                      const ZakresDaty& zakres);
