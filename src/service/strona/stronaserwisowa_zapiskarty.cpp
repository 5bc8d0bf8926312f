// "Zapis na kartę serwisową i do pliku" on the service page: the card write (the window then
// reads the card back and saves the file).

#include "service/karta/porownanieserwisowe.h"
#include "service/strona/stronaserwisowa.h"

std::uint8_t StronaSerwisowa::ZapisKartySerwisowej()
{
    emit pokazPasek();
    m_zapisano.reset();
    m_obrazPoZapisie.reset();
    ZawartoscStronySerwisowej obraz = zawartosc();
    const WynikKarty wynik = zapiszKarteSerwisowa(m_czytnik, obraz, postep());
    // The write changes the page only where it fixes row 1's end of 0.
    pokazTabele(obraz.tabela);
    if (wynik.koniec != WynikKarty::Koniec::Odmowa)
        wyczyscHistorie();
    if (wynik.koniec != WynikKarty::Koniec::Gotowe) {
        pokazNiepowodzenie(wynik);
        return 1;
    }
    // What was sent: the image as the write left it, row 1's fix done.
    m_zapisano = postacZapisu(obraz);
    m_obrazPoZapisie = obraz; // what the page shows now
    emit ukryjPasek();
    return 0;
}

Roznice StronaSerwisowa::roznicePoZapisie() const
{
    if (!m_zapisano || !m_odczytano)
        return {};
    return ::roznicePoZapisie(*m_zapisano, *m_odczytano);
}

void StronaSerwisowa::przywrocPoZapisie()
{
    if (!m_obrazPoZapisie)
        return;
    pokaz(*m_obrazPoZapisie);
    wyczyscHistorie();
}
