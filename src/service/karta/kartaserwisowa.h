#pragma once

#include "link/readerlink.h"
#include "service/karta/daneserwisowe.h"
#include "service/karta/zawartoscstrony.h"

#include <QString>

#include <functional>

// Reading and writing a whole service card through the reader: no widget, no box. The page
// image (ZawartoscStronySerwisowej) is what they fill and take, as the page would; how they
// ended comes back as a value, and the caller shows the boxes.

// How a whole card read or write ended.
struct WynikKarty
{
    enum class Koniec
    {
        Gotowe, // every step done
        Odmowa, // the card check refused the card; nothing was sent to it
        Blad,   // a reader command failed
    };
    Koniec koniec = Koniec::Gotowe;
    QString komunikat; // Odmowa: the text of the check's box; empty when the check shows none
    KodBledu kod = 0;  // Blad: the failing command's code

    bool operator==(const WynikKarty&) const = default;
};

// Called once for every advance of the progress bar; the first comes before the card check.
using Postep = std::function<void()>;

// How far a read got. The configuration and the transfer selection go onto the page as soon as
// they are read; the gifts, the table and the point value only when every read succeeded.
enum class Przeczytano
{
    Nic,
    Konfiguracja,
    Rozkaz,
    Wszystko,
};

struct OdczytSerwisowy
{
    WynikKarty wynik;
    Przeczytano przeczytano = Przeczytano::Nic;
    TDaneSerwisowe dane; // holds the card's values as far as `przeczytano` says
};

// Called once as a read ends, with what it got and how it ended, before a failure among the
// gifts closes the port: where a page tells the operator, so that the reader's box comes
// before the close.
using KoniecOdczytu = std::function<void(const OdczytSerwisowy&)>;

// The whole read: card check, configuration (13), transfer selection (14), gifts 1..300 (10),
// rows 1..10 (11), point value (12); 312 advances in full. A failure among the gifts also
// closes the port, after `koniec`.
[[nodiscard]] OdczytSerwisowy czytajDaneSerwisowe(ReaderLink& czytnik, const Postep& postep,
                                                  const KoniecOdczytu& koniec = {});
// Puts what a read got into the image, as the page shows a card: the settings fields and flags,
// the gift texts, the point value's text, each end set through the table's rule in turn (an
// end left at 0 marks a free row), each percent but 0 set clamped.
void naniesOdczyt(const OdczytSerwisowy& odczyt, ZawartoscStronySerwisowej& obraz);
// Both at once: the read of "Odczyt z karty".
[[nodiscard]] WynikKarty czytajKarteSerwisowa(ReaderLink& czytnik, ZawartoscStronySerwisowej& obraz,
                                              const Postep& postep);

// Row 1 never goes onto a card with an end of 0 (it stands for "open upwards"): such an end's
// text becomes "999999999", which runs the table's rule. True when it changed the table.
bool poprawKoniecWiersza1(TabelaRabatow& tabela);
// The image as the write takes it: texts read as the card takes them, the settings fields'
// values cut to their bits.
[[nodiscard]] TDaneSerwisowe daneZObrazu(const ZawartoscStronySerwisowej& obraz);
// What a write of the image sends: row 1's fix in the image (poprawKoniecWiersza1), then the
// image as the write takes it. A second call changes nothing more: after a write it gives
// what the write sent.
[[nodiscard]] TDaneSerwisowe postacZapisu(ZawartoscStronySerwisowej& obraz);
// The whole write: card check, postacZapisu of the image, rows 1..10 (16), gifts 1..300 (15),
// point value (17), configuration and transfer selection each read (13, 14) and written with
// only the record's bits changed (18, 19); 311 advances in full. The image changes only
// through row 1's fix.
[[nodiscard]] WynikKarty zapiszKarteSerwisowa(ReaderLink& czytnik, ZawartoscStronySerwisowej& obraz,
                                              const Postep& postep);
