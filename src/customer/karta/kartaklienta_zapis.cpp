// Writing a customer card: the write step routines, the written form and the whole write.
#include "kartaklienta.h"

#include "bajtyklienta.h"
#include "card/commands.h"
#include "cp852.h"
#include "platform/core/cp1250.h"
#include "platform/core/dates.h"
#include "platform/core/numbers.h"
#include "reader/karta.h"

#include <algorithm>

KodBledu ZapiszNumerKarty(ReaderLink& link, std::int64_t numer)
{
    // The command gets the number in the byte form numerNaBajty makes; the result is the reader's
    // code, 0 when the step succeeded.
    return commands::run(link, commands::kWriteCardNumber, numerNaBajty(numer));
}

KodBledu ZapiszDateWaznosci(ReaderLink& link, const QByteArray& cyfry)
{
    return commands::run(link, commands::kWriteExpiryDate, cyfry);
}

KodBledu ZapiszNazweKlienta(ReaderLink& link, const QByteArray& nazwa852)
{
    // Padding makes the field full length, so a name shorter than kDlugoscNazwy is still sent as a
    // whole field.
    return commands::run(link, commands::kWriteCustomerName,
                         dopelnijSpacjami(nazwa852, kDlugoscNazwy));
}

KodBledu ZapiszNIP(ReaderLink& link, const QByteArray& nip)
{
    return commands::run(link, commands::kWriteNip, dopelnijSpacjami(nip, kDlugoscNIP));
}

KodBledu ZapiszRekordPunktow(ReaderLink& link, std::uint8_t rekord, std::int64_t punkty)
{
    // The record's number goes first as one byte, then the points. Records count from 1 here, so
    // the page's "Rekord 0" is sent as 1.
    return commands::run(link, commands::kWritePointsRecord,
                         QByteArray(1, static_cast<char>(rekord)) + punktyNaBajty(punkty));
}

// Works out what a write will send without touching the card or the page, so the result can also
// serve for comparing with a read-back.
ZapisKlienta postacZapisu(const ZawartoscStronyKlienta& strona)
{
    ZapisKlienta zapis;
    // Text that is no number is sent as 0, and numerBezLiczby remembers it so that
    // zapiszKarteKlienta can correct the page.
    const std::optional<std::int64_t> numer = parseDecimal64(strona.seNumerKarty);
    zapis.numerBezLiczby = !numer;
    zapis.dane.NumerKarty = numerNaKarcie(numer.value_or(0));
    zapis.dane.DataWaznosci = strona.dtData.date();
    zapis.dane.NazwaKlienta = strona.eNazwaUz.left(kDlugoscNazwy);
    zapis.dane.NIP = strona.eNIP.left(kDlugoscNIP);
    for (int k = 0; k < commands::kPointsRecords; ++k) {
        const std::int64_t punkty = parseDecimal64(strona.lvRekordyPunktowe[k]).value_or(0);
        // The trip to bytes and back leaves the count as the card can hold it: with 32 bits kept,
        // 4294967296 becomes 0.
        zapis.dane.Punkty[k] = punktyZBajtow(punktyNaBajty(punkty));
    }
    zapis.zRekordami = strona.cbNadpisywanie;
    return zapis;
}

// The card keeps the year as two digits, so only one century can be read back. If "00" reads as
// 2000, the range is 2000-01-01 to 2099-12-31, narrowed further by the picker's own limits.
ZakresDaty zakresNaKarcie(const ZakresDaty& zakres)
{
    // Must come before StrToDate, whose reading of a two-digit year depends on these conventions.
    resetDateConventions();
    // Were this text not readable, the null date would become the upper end and every date would
    // be refused.
    const QDate poczatekStulecia = StrToDate(QStringLiteral("00-01-01")).value_or(QDate());
    return {std::max(poczatekStulecia, zakres.najwczesniejsza),
            std::min(poczatekStulecia.addYears(100).addDays(-1), zakres.najpozniejsza)};
}

QString dataPozaKarta(const QDate& data, const ZakresDaty& zakres)
{
    const ZakresDaty naKarcie = zakresNaKarcie(zakres);
    if (naKarcie.obejmuje(data))
        return {};
    const auto iso = [](const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    return QStringLiteral("DATA WAŻNOŚCI %1 WYKRACZA POZA DOPUSZCZALNY ZAKRES (OD %2 DO %3)")
        .arg(iso(data), iso(naKarcie.najwczesniejsza), iso(naKarcie.najpozniejsza));
}

// Gives 0 for a protected card. A reader that cannot report card info counts as an unprotected
// card; any other code is a failed query.
KodBledu chronionaKarta(ReaderLink& link)
{
    if (!link.capabilities(NumerPortu).has(Capability::CardInfo))
        return kCodeCardNotProtected;
    CardInfo info;
    if (const KodBledu kod = link.readCardInfo(info); kod != 0)
        return kod;
    return info.codeProtected ? KodBledu(0) : kCodeCardNotProtected;
}

WynikKartyKlienta zapiszKarteKlienta(ReaderLink& link, ZawartoscStronyKlienta& strona,
                                     const ZakresDaty& zakres, bool tylkoChronione)
{
    // A date that would come back as another date, or not at all, never reaches the card.
    if (const QString komunikat = dataPozaKarta(strona.dtData.date(), zakres); !komunikat.isEmpty())
        return WynikKartyKlienta::dataNieDoZapisu(komunikat);

    // Check and protection query both come before the first write, so a refused card is left
    // unchanged.
    const WynikSprawdzenia sprawdzenie = sprawdzKarte(link, rkKlienta);
    if (!sprawdzenie.ok)
        return WynikKartyKlienta::odmowa(sprawdzenie.komunikat);
    const KodBledu ochrona = tylkoChronione ? chronionaKarta(link) : KodBledu(0);
    if (ochrona == kCodeCardNotProtected) {
        WynikKartyKlienta odmowa = WynikKartyKlienta::odmowa(OpisBledu(ochrona));
        // The code lets the caller tell this refusal from one made by sprawdzKarte.
        odmowa.kod = ochrona;
        return odmowa;
    }
    if (ochrona != 0)
        return WynikKartyKlienta::bladCzytnika(ochrona);

    const ZapisKlienta zapis = postacZapisu(strona);
    const TDaneKlienta& dane = zapis.dane;
    // The page then shows the number actually sent, even if a later step fails.
    if (zapis.numerBezLiczby)
        strona.seNumerKarty = QStringLiteral("0");
    const auto blad = [](KodBledu kod) { return WynikKartyKlienta::bladCzytnika(kod); };

    // Each step stops the write at its first error; fields already written stay on the card.
    if (const KodBledu kod = ZapiszNumerKarty(link, std::int64_t(dane.NumerKarty)); kod != 0)
        return blad(kod);
    // The digits are made under the same conventions that zakresNaKarcie used to judge the date.
    resetDateConventions();
    if (const KodBledu kod = ZapiszDateWaznosci(link, dataNaCyfry(dane.DataWaznosci)); kod != 0)
        return blad(kod);
    if (const KodBledu kod = ZapiszNazweKlienta(link, DoCP852(toCp1250(dane.NazwaKlienta)));
        kod != 0)
        return blad(kod);
    if (const KodBledu kod = ZapiszNIP(link, toCp1250(dane.NIP)); kod != 0)
        return blad(kod);

    if (zapis.zRekordami) {
        // Record n takes its points from index n - 1, so the last pass sends Punkty[7] as record
        // 8.
        for (std::uint8_t n = 1; n <= commands::kPointsRecords; ++n) {
            if (const KodBledu kod = ZapiszRekordPunktow(link, n, dane.Punkty[n - 1]); kod != 0) {
                // Once the records have been started, overwriting is unchecked whether they
                // succeed or fail; an error in an earlier step leaves the choice as it was.
                strona.cbNadpisywanie = false;
                return WynikKartyKlienta::bladCzytnika(kod, true);
            }
        }
    }
    strona.cbNadpisywanie = false;
    return {};
}
