// The bottom row: card and file operations of the page showing, and the shell's boxes that
// report how they ended. The routines show their own reader errors and check boxes first.
#include "tfglowna.h"
#include "ui_tfglowna.h"

#include "customer/strona/stronaklienta.h"
#include "klepsydra.h"
#include "platform/core/prompts.h"
#include "platform/core/title.h"
#include "reader/roznice.h"
#include "service/strona/stronaserwisowa.h"

namespace {

// Lines of differences the box after a write lists; the rest are counted.
constexpr int kRoznicWOknie = 10;

} // namespace

void TfGlowna::bOdczytKarta1Click()
{
    const Klepsydra klepsydra;
    switch (ui->TPageControl1->currentIndex()) {
    case StronaKlientaIdx:
        switch (m_klient->OdczytKartyKlienta()) {
        case StronaKlienta::Odczyt::Przerwany:
            m_prompts.message(programTitle(),
                              QStringLiteral("Odczyt danych z karty został przerwany"),
                              Prompts::Icon::None);
            break;
        case StronaKlienta::Odczyt::Gotowy:
            ustawFokus("seNumerKarty");
            break;
        case StronaKlienta::Odczyt::Zatrzymany:
            break; // the box naming the card's date is all the operator gets
        }
        break;
    case StronaSerwisowaIdx:
        // On success the service routine puts the focus where it wants it.
        if (m_serwis->OdczytKartySerwisowej() != 0)
            m_prompts.message(programTitle(),
                              QStringLiteral("Odczyt danych z karty został przerwany"),
                              Prompts::Icon::None);
        break;
    default:
        break;
    }
}

void TfGlowna::bZapisKartaPlik1Click()
{
    const Klepsydra klepsydra;
    const bool przerwany = ui->TPageControl1->currentIndex() == StronaKlientaIdx
                               ? m_klient->ZapisKartyKlienta()
                               : m_serwis->ZapisKartySerwisowej() != 0;
    if (przerwany) {
        m_prompts.message(programTitle(), QStringLiteral("Zapis na kartę został przerwany"),
                          Prompts::Icon::None);
        return;
    }
    // The card is read back into the page and the page saved, whatever the read-back gave:
    // the file holds what the page shows afterwards. A card that does not hold what the write
    // sent is told before the save.
    bOdczytKarta1Click();
    pokazRoznicePoZapisie();
    BitBtn1Click();
}

void TfGlowna::pokazRoznicePoZapisie()
{
    const Roznice roznice = ui->TPageControl1->currentIndex() == StronaKlientaIdx
                                ? m_klient->roznicePoZapisie()
                                : m_serwis->roznicePoZapisie();
    if (roznice.isEmpty())
        return;
    m_prompts.message(
        QStringLiteral("BŁĄD"), QStringLiteral("KARTA PO ZAPISIE RÓŻNI SIĘ OD DANYCH STRONY"),
        Prompts::Icon::Error, Prompts::Buttons::Ok, listaRoznic(roznice, kZapisano, kRoznicWOknie));
}

void TfGlowna::bOdczytPlik1Click()
{
    const Klepsydra klepsydra;
    switch (ui->TPageControl1->currentIndex()) {
    case StronaKlientaIdx: {
        const bool ok = m_klient->OdczytPlikuKlienta() > 0;
        pokazWynikPliku(ok, QStringLiteral("Odczyt danych karty klienta: OK"),
                        QStringLiteral("Nie odczytano danych karty klienta z pliku"),
                        m_klient->opisPliku());
        break;
    }
    case StronaSerwisowaIdx: {
        const bool ok = m_serwis->OdczytPlikuSerwisowego() > 0;
        pokazWynikPliku(ok, QStringLiteral("Odczyt danych karty serwisowej: OK"),
                        QStringLiteral("Nie odczytano danych karty serwisowej z pliku"),
                        m_serwis->opisPliku());
        break;
    }
    default:
        break;
    }
}

void TfGlowna::BitBtn1Click()
{
    const Klepsydra klepsydra;
    if (ui->TPageControl1->currentIndex() == StronaKlientaIdx) {
        const bool ok = m_klient->ZapisPlikuKlienta() == 0;
        pokazWynikPliku(ok, QStringLiteral("Zapis danych karty klienta: OK"),
                        QStringLiteral("Nie zapisano danych karty klienta do pliku"),
                        m_klient->opisPliku());
    } else {
        const bool ok = m_serwis->ZapisPlikuSerwisowego() == 0;
        pokazWynikPliku(ok, QStringLiteral("Zapis danych karty serwisowej: OK"),
                        QStringLiteral("Nie zapisano danych karty serwisowej do pliku"),
                        m_serwis->opisPliku());
    }
}

void TfGlowna::pokazWynikPliku(bool ok, const QString& tekstOk, const QString& tekstBledu,
                               const QString& opis)
{
    // The second line names the file and why it failed, or what a save could not keep.
    if (ok)
        m_prompts.message(QStringLiteral("Informacja"), tekstOk, Prompts::Icon::Information,
                          Prompts::Buttons::Ok, opis);
    else
        m_prompts.message(QStringLiteral("Błąd"), tekstBledu, Prompts::Icon::Error,
                          Prompts::Buttons::Ok, opis);
}
