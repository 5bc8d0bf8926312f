/*
 * Finds the fields in which a card differs from what it should hold. After a write, the values
 * sent are first turned into the form a read would return, because the field widths and the code
 * page can alter a text; comparing the raw values would report differences that are none. The
 * comparison itself works on display texts, which go straight into the resulting list.
 */
#include "porownanieklienta.h"

#include "bajtyklienta.h"
#include "cp852.h"
#include "platform/core/cp1250.h"

namespace {

// A card text as a read gives it back: the bytes cut or filled to the field's width, trailing
// bytes of code 32 or below gone, ending before a zero byte.
QString tekstPoOdczycie(const QByteArray& wyslane, int szerokosc, bool cp852)
{
    // Follows the order of a real read: strip the end, convert, then cut at the zero byte.
    // Swapping the strip and the cut would lose a blank standing before an inner zero byte, which
    // a read keeps.
    const QByteArray naKarcie = tekstZKarty(dopelnijSpacjami(wyslane, szerokosc));
    return fromCp1250(przedZerem(cp852 ? ZCP852(naKarcie) : naKarcie));
}

void porownaj(Roznice& roznice, const QString& pole, const QString& oczekiwane,
              const QString& naKarcie)
{
    if (oczekiwane != naKarcie)
        roznice.append({pole, oczekiwane, naKarcie});
}

} // namespace

OdczytKlienta postacNaKarcie(const ZapisKlienta& zapis)
{
    OdczytKlienta karta;
    TDaneKlienta& dane = karta.dane;
    // The number and the points are taken over as they are, since postacZapisu has already reduced
    // them to the card's widths.
    dane = zapis.dane;
    karta.tekstDaty = cyfryNaTekstDaty(dataNaCyfry(zapis.dane.DataWaznosci));
    dane.NazwaKlienta =
        tekstPoOdczycie(DoCP852(toCp1250(zapis.dane.NazwaKlienta)), kDlugoscNazwy, true);
    dane.NIP = tekstPoOdczycie(toCp1250(zapis.dane.NIP), kDlugoscNIP, false);
    return karta;
}

Roznice porownajKlienta(const OdczytKlienta& oczekiwane, const OdczytKlienta& naKarcie,
                        bool zRekordami)
{
    const TDaneKlienta& o = oczekiwane.dane;
    const TDaneKlienta& k = naKarcie.dane;
    Roznice roznice;
    porownaj(roznice, QStringLiteral("Numer karty"), QString::number(o.NumerKarty),
             QString::number(k.NumerKarty));
    // Compared as text, so that a card holding digits that form no date still shows what it holds.
    porownaj(roznice, QStringLiteral("Data ważności"), oczekiwane.tekstDaty, naKarcie.tekstDaty);
    porownaj(roznice, QStringLiteral("Nazwa klienta"), wCudzyslowie(o.NazwaKlienta),
             wCudzyslowie(k.NazwaKlienta));
    porownaj(roznice, QStringLiteral("NIP"), wCudzyslowie(o.NIP), wCudzyslowie(k.NIP));
    if (zRekordami) {
        for (int r = 0; r < commands::kPointsRecords; ++r)
            porownaj(roznice, QStringLiteral("Rekord %1").arg(r), QString::number(o.Punkty[r]),
                     QString::number(k.Punkty[r]));
    }
    return roznice;
}

Roznice roznicePoZapisie(const ZapisKlienta& zapisano, const OdczytKlienta& naKarcie)
{
    return porownajKlienta(postacNaKarcie(zapisano), naKarcie, zapisano.zRekordami);
}
