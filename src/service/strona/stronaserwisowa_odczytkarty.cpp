// "Odczyt z karty" on the service page.

#include "service/strona/stronaserwisowa.h"

#include "platform/widgets/spinfield.h"
#include "ui_stronaserwisowa.h"

std::uint8_t StronaSerwisowa::OdczytKartySerwisowej()
{
    emit pokazPasek();
    ZawartoscStronySerwisowej obraz = zawartosc();
    // The page shows how the read ended before a failure among the gifts closes the port.
    const auto koniec = [this, &obraz](const OdczytSerwisowy& odczyt) {
        pokazOdczyt(odczyt, obraz);
    };
    const WynikKarty wynik = czytajDaneSerwisowe(m_czytnik, postep(), koniec).wynik;
    return wynik.koniec == WynikKarty::Koniec::Blad ? 1 : 0;
}

void StronaSerwisowa::pokazOdczyt(const OdczytSerwisowy& odczyt, ZawartoscStronySerwisowej& obraz)
{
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
        return;
    }
    emit ukryjPasek();
    ui->sp0->setFocus();
}
