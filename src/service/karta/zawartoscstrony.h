#pragma once

#include "service/karta/daneserwisowe.h"
#include "service/karta/tabelarabatow.h"

#include <QString>

#include <array>

// What the service page holds of a card, in the widgets' own form, so that a round trip from
// the widgets to this image and back changes nothing. The card and file routines work on it;
// the page takes it from its widgets and shows it again. The defaults are the page at start.
struct ZawartoscStronySerwisowej
{
    TabelaRabatow tabela;                                      // p0..p9, sp0..sp9, spr0..spr9
    std::array<QString, commands::kGifts> prezenty = bezCen(); // "Punktów" texts of lvBaza
    PoleLiczbowe przelicznik{QStringLiteral("0"), 0, kMaksPrzelicznika}; // sePrzelicz
    PoleLiczbowe rekord{QStringLiteral("0"), 0, kMaksRekordu};           // seRekord
    bool rabat = false;                                                  // cb6
    std::array<bool, kFlagiRozkazu> rozkaz{true, true, true, true};      // cb1..cb4

    bool operator==(const ZawartoscStronySerwisowej&) const = default;

private:
    static std::array<QString, commands::kGifts> bezCen()
    {
        std::array<QString, commands::kGifts> ceny;
        ceny.fill(QStringLiteral("0"));
        return ceny;
    }
};
