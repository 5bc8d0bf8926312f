#pragma once

#include "platform/files/fileproblem.h"
#include "zawartoscstrony.h"

#include <QString>

// Path of the customer data file; set at start and on the settings page.
extern QString NazwaPlikuKlienta;

// The file's sections and keys, as a save writes them; a load finds them in any letter case.
namespace plikklienta {

inline const QString kSekcjaKarty = QStringLiteral("dane karty klienta"); // one empty entry
inline const QString kSekcjaNumery = QStringLiteral("numery");
inline const QString kKluczNumerKarty = QStringLiteral("numer_karty");
inline const QString kKluczDataWazn = QStringLiteral("data_wazn");
inline const QString kSekcjaUzytkownik = QStringLiteral("uzytkownik");
inline const QString kKluczNazwa = QStringLiteral("nazwa");
inline const QString kKluczNip = QStringLiteral("nip");
// The card tool's section of the eight points texts, under kPrzedrostekRekordu and 0 .. 7.
inline const QString kSekcjaPunkty = QStringLiteral("punkty");
inline const QString kPrzedrostekRekordu = QStringLiteral("rekord");
// The key of points text k (0 .. 7): "rekord0" .. "rekord7".
[[nodiscard]] QString kluczRekordu(int k);

} // namespace plikklienta

// The customer data file: the card number, date, name and NIP of the page, in the sections
// "dane karty klienta", "numery" and "uzytkownik"; every other section and entry of the file
// stays as it was. The question whether an existing file may be overwritten is the caller's.

// Saves into `plik` (a new file appears with its whole content, never empty). Not ok, with
// the reason, when there is no name or the file could not be written; the old file then stays
// whole and nothing new remains. A save that wrote but could not keep the replaced file's
// owner, group or mode says so in the result's note. `zPunktami` adds the section "punkty" with
// the eight points texts under "rekord0" .. "rekord7", which makes the file a whole copy of the
// card (the card tool's files); the page's save never writes it and, like any other section,
// keeps it.
[[nodiscard]] FileResult zapiszPlikKlienta(const QString& plik,
                                           const ZawartoscStronyKlienta& strona,
                                           bool zPunktami = false);

// Loads `plik` into the number, date, name and NIP of `strona`. Not ok, with the reason and
// `strona` untouched, when there is no name, the file does not exist, cannot be read (no
// regular file, larger than 1 MiB, no permission) or lacks "numery" or "uzytkownik". A date
// that is missing or no date is the zero date; one outside `zakres` is brought to its nearer
// end.
[[nodiscard]] FileResult wczytajPlikKlienta(const QString& plik, ZawartoscStronyKlienta& strona,
                                            const ZakresDaty& zakres);

// Loads the section "punkty" into the points texts of `strona` ("0" for a missing key). False,
// with `strona` untouched, when the file has no such section. The page's load never reads it.
[[nodiscard]] bool wczytajPunktyKlienta(const QString& plik, ZawartoscStronyKlienta& strona);

// True when the file holds the sections a customer load needs ("numery", "uzytkownik").
[[nodiscard]] bool jestPlikiemKlienta(const QString& plik);
