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
#include "sygnaly.h"

namespace {

// Lines of differences the box after a write lists; the rest are counted.
constexpr int kRoznicWOknie = 10;

} // namespace

// The card kind of the page showing, as the end line after a signal names it.
namespace {

QString karty(bool klient)
{
    return klient ? QStringLiteral("karty klienta") : QStringLiteral("karty serwisowej");
}

} // namespace

void TfGlowna::bOdczytKarta1Click()
{
    const bool klient = ui->TPageControl1->currentIndex() == StronaKlientaIdx;
    const bool przerwany = odczytajKarte();
    (void)koniecPoSygnale(
        przerwany ? QStringLiteral("odczyt %1 przerwany błędem czytnika").arg(karty(klient))
                  : QStringLiteral("zakończono odczyt %1").arg(karty(klient)));
}

bool TfGlowna::koniecPoSygnale(const QString& co)
{
    return m_sygnaly != nullptr && m_sygnaly->zakoncz(co);
}

QString TfGlowna::poZapisie(bool klient, bool odczytPrzerwany, const Roznice& roznice) const
{
    const QString zapisano = QStringLiteral("zakończono zapis %1").arg(karty(klient));
    const QString bezPliku = QStringLiteral("; plik danych nie został zapisany");
    if (odczytPrzerwany)
        return zapisano + QStringLiteral("; odczyt po zapisie przerwany błędem czytnika") +
               bezPliku;
    if (roznice.isEmpty())
        return zapisano + QStringLiteral(" i odczyt po zapisie: karta zgodna z danymi strony") +
               bezPliku;
    return zapisano +
           QStringLiteral(" i odczyt po zapisie: karta różni się od danych strony (%1)")
               .arg(opisyRoznic(roznice, kZapisano).join(QStringLiteral("; "))) +
           bezPliku;
}

bool TfGlowna::odczytajKarte()
{
    const Klepsydra klepsydra;
    bool przerwany = false;
    switch (ui->TPageControl1->currentIndex()) {
    case StronaKlientaIdx:
        switch (m_klient->OdczytKartyKlienta()) {
        case StronaKlienta::Odczyt::Przerwany:
            przerwany = true;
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
        przerwany = m_serwis->OdczytKartySerwisowej() != 0;
        break;
    default:
        break;
    }
    if (przerwany)
        m_prompts.message(programTitle(), QStringLiteral("Odczyt danych z karty został przerwany"),
                          Prompts::Icon::None);
    return przerwany;
}

void TfGlowna::bZapisKartaPlik1Click()
{
    const Klepsydra klepsydra;
    const bool klient = ui->TPageControl1->currentIndex() == StronaKlientaIdx;
    const bool przerwany =
        klient ? m_klient->ZapisKartyKlienta() : m_serwis->ZapisKartySerwisowej() != 0;
    if (przerwany) {
        if (koniecPoSygnale(QStringLiteral("zapis %1 nie został dokończony (błąd czytnika albo "
                                           "karta odrzucona) – karta mogła zostać zapisana tylko "
                                           "częściowo")
                                .arg(karty(klient))))
            return;
        m_prompts.message(programTitle(), QStringLiteral("Zapis na kartę został przerwany"),
                          Prompts::Icon::None);
        return;
    }
    // The card is read back into the page. When it holds what the write sent, or the read-back
    // broke off at a reader error, the page is then saved as it shows (a read-back that broke
    // off may still name differences in what it got). A card read back whole that does not
    // hold what was sent has put its wrong values into the page: the page takes back what the
    // write sent, so that a second write sends it again, and the file is left as it was.
    const bool odczytPrzerwany = odczytajKarte();
    const Roznice roznice = klient ? m_klient->roznicePoZapisie() : m_serwis->roznicePoZapisie();
    // Signalled meanwhile: the card is written and read back; the program ends without the
    // boxes and the save that would follow.
    if (koniecPoSygnale(poZapisie(klient, odczytPrzerwany, roznice)))
        return;
    if (odczytPrzerwany || roznice.isEmpty()) {
        pokazRoznicePoZapisie(roznice);
        BitBtn1Click();
        return;
    }
    if (klient)
        m_klient->przywrocPoZapisie();
    else
        m_serwis->przywrocPoZapisie();
    QString uwaga = QStringLiteral("Strona zachowała dane wysłane na kartę; plik danych nie został "
                                   "zapisany. Ponowny zapis na kartę wyśle dane ze strony");
    // The write unchecked cbNadpisywanie: the records go again only when it is checked again.
    if (klient && m_klient->zapisanoRekordy())
        uwaga += QStringLiteral(", rekordy punktów – po zaznaczeniu „Nadpisywanie tabeli punktów”");
    pokazRoznicePoZapisie(roznice, uwaga + QLatin1Char('.'));
}

void TfGlowna::pokazRoznicePoZapisie(const Roznice& roznice, const QString& uwaga)
{
    if (roznice.isEmpty())
        return;
    QString opis = listaRoznic(roznice, kZapisano, kRoznicWOknie);
    if (!uwaga.isEmpty())
        opis += QLatin1Char('\n') + uwaga;
    m_prompts.message(QStringLiteral("BŁĄD"),
                      QStringLiteral("KARTA PO ZAPISIE RÓŻNI SIĘ OD DANYCH STRONY"),
                      Prompts::Icon::Error, Prompts::Buttons::Ok, opis);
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
