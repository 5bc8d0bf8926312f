// "Odczyt z karty" on the service page.

#include "service/strona/stronaserwisowa.h"

#include "platform/widgets/spinfield.h"
#include "ui_stronaserwisowa.h"

std::uint8_t StronaSerwisowa::OdczytKartySerwisowej()
{
    emit pokazPasek();
    ZawartoscStronySerwisowej obraz = zawartosc();
    const OdczytSerwisowy odczyt = czytajDaneSerwisowe(m_czytnik, postep());
    naniesOdczyt(odczyt, obraz);
    m_odczytano = odczyt;
    const WynikKarty& wynik = odczyt.wynik;
    // What the read got reaches the page also when it stopped halfway: the configuration and
    // the transfer selection are read first.
    pokaz(obraz);
    if (wynik.koniec != WynikKarty::Koniec::Odmowa)
        wyczyscHistorie();
    if (wynik.koniec != WynikKarty::Koniec::Gotowe) {
        pokazNiepowodzenie(wynik);
        return wynik.koniec == WynikKarty::Koniec::Blad ? 1 : 0;
    }
    emit ukryjPasek();
    ui->sp0->setFocus();
    return 0;
}
