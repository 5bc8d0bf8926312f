// The customer page: reading the card into the page and writing the page onto the card,
// through the card routines of customer/karta, with the boxes that report how they ended.
#include "stronaklienta.h"

#include "customer/karta/kartaklienta.h"
#include "customer/karta/porownanieklienta.h"
#include "platform/core/prompts.h"
#include "platform/core/title.h"
#include "reader/karta.h"
#include "ui_stronaklienta.h"

void StronaKlienta::pokazBladKarty(const WynikKartyKlienta& wynik)
{
    switch (wynik.rodzaj) {
    case WynikKartyKlienta::Rodzaj::Gotowe:
        break;
    case WynikKartyKlienta::Rodzaj::OdmowaKarty:
        pokazOdmowe(m_prompts, wynik.komunikat);
        break;
    case WynikKartyKlienta::Rodzaj::BladCzytnika:
        m_prompts.message(programTitle(), OpisBledu(wynik.kod), Prompts::Icon::None,
                          Prompts::Buttons::Ok, opisPortu(m_czytnik, NumerPortu));
        break;
    case WynikKartyKlienta::Rodzaj::ZlaData:
        m_prompts.message(QStringLiteral("Błąd"), wynik.komunikat, Prompts::Icon::None);
        break;
    case WynikKartyKlienta::Rodzaj::DataNieDoZapisu:
        m_prompts.message(QStringLiteral("BŁĄD"), wynik.komunikat, Prompts::Icon::Error);
        break;
    }
}

StronaKlienta::Odczyt StronaKlienta::OdczytKartyKlienta()
{
    ZawartoscStronyKlienta z = zawartosc();
    OdczytKlienta odczyt;
    m_odczytano.reset();
    // The page shows how the read ended before a failing command's port is closed.
    const auto koniec = [this, &z, &odczyt](const WynikKartyKlienta& wynik) {
        // A read stopped by the card's date has got every field and put the number, the name
        // and the NIP in.
        if (wynik.gotowe() || wynik.rodzaj == WynikKartyKlienta::Rodzaj::ZlaData) {
            m_odczytano = odczyt;
            pokaz(z);
        }
        pokazBladKarty(wynik);
    };
    const WynikKartyKlienta wynik =
        odczytajKarteKlienta(m_czytnik, z, zakresDaty(), &odczyt, koniec);
    switch (wynik.rodzaj) {
    case WynikKartyKlienta::Rodzaj::BladCzytnika:
        return Odczyt::Przerwany;
    case WynikKartyKlienta::Rodzaj::ZlaData:
        return Odczyt::Zatrzymany;
    default:
        // A refused card is no interrupted read: the check has said why.
        return Odczyt::Gotowy;
    }
}

bool StronaKlienta::ZapisKartyKlienta()
{
    ZawartoscStronyKlienta z = zawartosc();
    m_zapisano.reset();
    m_stronaPoZapisie.reset();
    const ZapisKlienta zapis = postacZapisu(z);
    const WynikKartyKlienta wynik =
        zapiszKarteKlienta(m_czytnik, z, zakresDaty(), m_tylkoChronione);
    // The write changes no more of the page than the number that was no number and the
    // overwrite switch.
    if (z.seNumerKarty != ui->seNumerKarty->text())
        ui->seNumerKarty->setText(z.seNumerKarty);
    ui->cbNadpisywanie->setChecked(z.cbNadpisywanie);
    pokazBladKarty(wynik);
    if (!wynik.gotowe())
        return true;
    m_zapisano = zapis;
    m_stronaPoZapisie = z; // what the page shows now
    emit ukryjPasekPostepu();
    return false;
}

Roznice StronaKlienta::roznicePoZapisie() const
{
    if (!m_zapisano || !m_odczytano)
        return {};
    return ::roznicePoZapisie(*m_zapisano, *m_odczytano);
}

void StronaKlienta::przywrocPoZapisie()
{
    if (m_stronaPoZapisie)
        pokaz(*m_stronaPoZapisie);
}
