#include "service/karta/kartaserwisowa.h"

#include "reader/karta.h"
#include "service/karta/rozkazyserwisowe.h"

namespace {

void krok(const Postep& postep)
{
    if (postep)
        postep();
}

WynikKarty odmowa(const WynikSprawdzenia& sprawdzenie)
{
    return {WynikKarty::Koniec::Odmowa, sprawdzenie.komunikat, 0};
}

WynikKarty blad(KodBledu kod)
{
    return {WynikKarty::Koniec::Blad, {}, kod};
}

// Replaces the record's bits of a card byte, keeping the card's own.
std::uint8_t zBitami(std::uint8_t naKarcie, std::uint8_t bity, std::uint8_t wartosc)
{
    return std::uint8_t((naKarcie & ~bity) | (wartosc & bity));
}

// The read; `zamknij` set when a failure among the gifts is to close the port.
OdczytSerwisowy czytajBezZamykania(ReaderLink& czytnik, const Postep& postep, bool& zamknij)
{
    OdczytSerwisowy odczyt;
    TDaneSerwisowe& dane = odczyt.dane;

    krok(postep);
    const WynikSprawdzenia sprawdzenie = sprawdzKarte(czytnik, rkSerwisowa);
    if (!sprawdzenie.ok) {
        odczyt.wynik = odmowa(sprawdzenie);
        return odczyt;
    }

    krok(postep);
    std::uint8_t konfig1 = 0;
    std::uint8_t konfig2 = 0;
    if (const KodBledu kod = CzytajKonfiguracje(czytnik, konfig1, konfig2)) {
        odczyt.wynik = blad(kod);
        return odczyt;
    }
    dane.Rabat = (konfig1 & kBitRabatu) != 0;
    dane.AktywnyRekord = konfig2 & kBityRekordu;
    odczyt.przeczytano = Przeczytano::Konfiguracja;

    std::uint8_t rozkaz1 = 0; // not used
    std::uint8_t rozkaz2 = 0;
    if (const KodBledu kod = CzytajRozkaz(czytnik, rozkaz1, rozkaz2)) {
        odczyt.wynik = blad(kod);
        return odczyt;
    }
    dane.Rozkaz = rozkaz2 & kBityRozkazu;
    odczyt.przeczytano = Przeczytano::Rozkaz;

    for (int k = 1; k <= commands::kGifts; ++k) {
        krok(postep);
        if (const KodBledu kod = CzytajPrezent(czytnik, k, dane.Prezenty[k - 1])) {
            // Only a failure among the gifts closes the port.
            zamknij = true;
            odczyt.wynik = blad(kod);
            return odczyt;
        }
    }
    for (int n = 1; n <= commands::kDiscountRows; ++n) {
        krok(postep);
        TPozycjaRabatu& wiersz = dane.Rabaty[n - 1];
        if (const KodBledu kod = CzytajPozycjeRabatu(czytnik, n, wiersz.Prog, wiersz.Procent)) {
            odczyt.wynik = blad(kod);
            return odczyt;
        }
    }
    if (const KodBledu kod = CzytajPrzelicznik(czytnik, dane.Przelicznik)) {
        odczyt.wynik = blad(kod);
        return odczyt;
    }
    odczyt.przeczytano = Przeczytano::Wszystko;
    return odczyt;
}

} // namespace

OdczytSerwisowy czytajDaneSerwisowe(ReaderLink& czytnik, const Postep& postep,
                                    const KoniecOdczytu& koniec)
{
    bool zamknij = false;
    const OdczytSerwisowy odczyt = czytajBezZamykania(czytnik, postep, zamknij);
    // The operator is told before the port is closed.
    if (koniec)
        koniec(odczyt);
    if (zamknij)
        czytnik.UnInitializePort();
    return odczyt;
}

void naniesOdczyt(const OdczytSerwisowy& odczyt, ZawartoscStronySerwisowej& obraz)
{
    const TDaneSerwisowe& dane = odczyt.dane;
    if (odczyt.przeczytano >= Przeczytano::Konfiguracja) {
        obraz.rabat = dane.Rabat;
        obraz.rekord.ustawWartosc(dane.AktywnyRekord);
    }
    if (odczyt.przeczytano >= Przeczytano::Rozkaz) {
        for (int i = 0; i < kFlagiRozkazu; ++i)
            obraz.rozkaz[i] = (dane.Rozkaz & (1 << i)) != 0;
    }
    if (odczyt.przeczytano != Przeczytano::Wszystko)
        return;

    for (int k = 0; k < commands::kGifts; ++k)
        obraz.prezenty[k] = QString::number(dane.Prezenty[k]);
    obraz.przelicznik.tekst = QString::number(dane.Przelicznik);

    // Each end runs the table's rule, which lays out the rows after it; an end that stays 0
    // marks a row not in use (row 1's end field stays enabled all the same).
    TabelaRabatow& tabela = obraz.tabela;
    for (int n = 0; n < commands::kDiscountRows; ++n) {
        tabela.wlaczKoniec(n, true);
        // The card's unsigned end taken as a signed 32-bit number, as the field holds it.
        tabela.ustawKoniec(n, static_cast<std::int32_t>(dane.Rabaty[n].Prog));
        if (tabela.koniec(n) == 0) {
            tabela.ustawPoczatek(n, QStringLiteral("0"));
            if (n >= 1)
                tabela.wlaczKoniec(n, false);
        }
    }
    // A percent of 0 is not put in: the field keeps what the rule left there.
    for (int n = 0; n < commands::kDiscountRows; ++n) {
        if (dane.Rabaty[n].Procent == 0)
            continue;
        tabela.wlaczProcent(n, true);
        tabela.ustawProcent(n, dane.Rabaty[n].Procent);
    }
    tabela.ustawPoczatek(0, QStringLiteral("0"));
}

WynikKarty czytajKarteSerwisowa(ReaderLink& czytnik, ZawartoscStronySerwisowej& obraz,
                                const Postep& postep)
{
    const OdczytSerwisowy odczyt = czytajDaneSerwisowe(czytnik, postep);
    naniesOdczyt(odczyt, obraz);
    return odczyt.wynik;
}

bool poprawKoniecWiersza1(TabelaRabatow& tabela)
{
    if (progZTekstu(tabela.wiersz(0).koniec.tekst) != 0)
        return false;
    tabela.ustawTekstKonca(0, QString::number(kMaksPunktow));
    return true;
}

TDaneSerwisowe daneZObrazu(const ZawartoscStronySerwisowej& obraz)
{
    TDaneSerwisowe dane;
    dane.Przelicznik = std::uint16_t(obraz.przelicznik.wartosc() & kMaksPrzelicznika);
    for (int n = 0; n < commands::kDiscountRows; ++n) {
        const TabelaRabatow::Wiersz& wiersz = obraz.tabela.wiersz(n);
        dane.Rabaty[n] = {progZTekstu(wiersz.koniec.tekst), procentZTekstu(wiersz.procent.tekst)};
    }
    for (int k = 0; k < commands::kGifts; ++k)
        dane.Prezenty[k] = prezentZTekstu(obraz.prezenty[k]);
    dane.Rabat = obraz.rabat;
    dane.AktywnyRekord = std::uint8_t(obraz.rekord.wartosc() & kBityRekordu);
    for (int i = 0; i < kFlagiRozkazu; ++i)
        dane.Rozkaz |= obraz.rozkaz[i] ? std::uint8_t(1 << i) : 0;
    return dane;
}

TDaneSerwisowe postacZapisu(ZawartoscStronySerwisowej& obraz)
{
    // The rule runs on row 1's fixed end before the later rows are taken.
    poprawKoniecWiersza1(obraz.tabela);
    return daneZObrazu(obraz);
}

WynikKarty zapiszKarteSerwisowa(ReaderLink& czytnik, ZawartoscStronySerwisowej& obraz,
                                const Postep& postep)
{
    krok(postep);
    const WynikSprawdzenia sprawdzenie = sprawdzKarte(czytnik, rkSerwisowa);
    if (!sprawdzenie.ok)
        return odmowa(sprawdzenie);

    const TDaneSerwisowe dane = postacZapisu(obraz);

    for (int n = 1; n <= commands::kDiscountRows; ++n) {
        const TPozycjaRabatu& wiersz = dane.Rabaty[n - 1];
        krok(postep);
        if (const KodBledu kod = ZapiszPozycjeRabatu(czytnik, n, wiersz.Prog, wiersz.Procent))
            return blad(kod);
    }
    for (int k = 1; k <= commands::kGifts; ++k) {
        krok(postep);
        if (const KodBledu kod = ZapiszPrezent(czytnik, k, dane.Prezenty[k - 1]))
            return blad(kod);
    }
    if (const KodBledu kod = ZapiszPrzelicznik(czytnik, dane.Przelicznik))
        return blad(kod);

    // The configuration and transfer bytes hold bits this program does not own: read them
    // from the card and change only ours.
    std::uint8_t konfig1 = 0;
    std::uint8_t konfig2 = 0;
    if (const KodBledu kod = CzytajKonfiguracje(czytnik, konfig1, konfig2))
        return blad(kod);
    konfig1 = zBitami(konfig1, kBitRabatu, dane.Rabat ? kBitRabatu : 0);
    konfig2 = zBitami(konfig2, kBityRekordu, dane.AktywnyRekord);
    if (const KodBledu kod = ZapiszKonfiguracje(czytnik, konfig1, konfig2))
        return blad(kod);

    std::uint8_t rozkaz1 = 0;
    std::uint8_t rozkaz2 = 0;
    if (const KodBledu kod = CzytajRozkaz(czytnik, rozkaz1, rozkaz2))
        return blad(kod);
    // The reader expects the same first transfer byte whatever the card held.
    rozkaz2 = zBitami(rozkaz2, kBityRozkazu, dane.Rozkaz);
    if (const KodBledu kod = ZapiszRozkaz(czytnik, kPierwszyBajtRozkazu, rozkaz2))
        return blad(kod);
    return {};
}
