// "Zapis na kartę serwisową i do pliku" on the service page: the card write (the window then
// reads the card back and saves the file).

#include "service/strona/stronaserwisowa.h"

std::uint8_t StronaSerwisowa::ZapisKartySerwisowej()
{
    emit pokazPasek();
    ZawartoscStronySerwisowej obraz = zawartosc();
    const WynikKarty wynik = ZapiszKarteSerwisowa(m_czytnik, obraz, postep());
    // The write changes the page only where it fixes row 1's end of 0.
    pokazTabele(obraz.tabela);
    if (wynik.koniec != WynikKarty::Koniec::Odmowa)
        wyczyscHistorie();
    if (wynik.koniec != WynikKarty::Koniec::Gotowe) {
        pokazNiepowodzenie(wynik);
        return 1;
    }
    emit ukryjPasek();
    return 0;
}
