// Reading a customer card: the read step routines and the whole read.
#include "kartaklienta.h"

#include "bajtyklienta.h"
#include "cp852.h"
#include "link/commands.h"
#include "platform/core/cp1250.h"
#include "platform/core/daty.h"
#include "reader/karta.h"

KodBledu CzytajNumerKarty(ReaderLink& link, std::uint64_t& numer)
{
    QByteArray odpowiedz;
    const KodBledu kod = commands::run(link, commands::kReadCardNumber, {}, &odpowiedz);
    if (kod == 0)
        numer = numerZBajtow(odpowiedz);
    return kod;
}

KodBledu CzytajDateWaznosci(ReaderLink& link, QString& data)
{
    QByteArray odpowiedz;
    const KodBledu kod = commands::run(link, commands::kReadExpiryDate, {}, &odpowiedz);
    if (kod == 0)
        data = cyfryNaTekstDaty(odpowiedz);
    return kod;
}

KodBledu CzytajNazweKlienta(ReaderLink& link, QByteArray& nazwa852)
{
    QByteArray odpowiedz;
    const KodBledu kod = commands::run(link, commands::kReadCustomerName, {}, &odpowiedz);
    if (kod == 0)
        nazwa852 = tekstZKarty(odpowiedz);
    return kod;
}

KodBledu CzytajNIP(ReaderLink& link, QByteArray& nip)
{
    QByteArray odpowiedz;
    const KodBledu kod = commands::run(link, commands::kReadNip, {}, &odpowiedz);
    if (kod == 0)
        nip = tekstZKarty(odpowiedz);
    return kod;
}

KodBledu CzytajRekordPunktow(ReaderLink& link, std::uint8_t rekord, std::uint32_t& punkty)
{
    QByteArray odpowiedz;
    const KodBledu kod = commands::run(link, commands::kReadPointsRecord,
                                       QByteArray(1, static_cast<char>(rekord)), &odpowiedz);
    if (kod == 0)
        punkty = punktyZBajtow(odpowiedz);
    return kod;
}

KodBledu czytajDaneKlienta(ReaderLink& link, TDaneKlienta& dane, QString& tekstDaty)
{
    QByteArray nazwa;
    QByteArray nip;
    if (const KodBledu kod = CzytajNumerKarty(link, dane.NumerKarty); kod != 0)
        return kod;
    if (const KodBledu kod = CzytajDateWaznosci(link, tekstDaty); kod != 0)
        return kod;
    resetDateConventions();
    dane.DataWaznosci = StrToDate(tekstDaty).value_or(QDate());
    if (const KodBledu kod = CzytajNazweKlienta(link, nazwa); kod != 0)
        return kod;
    dane.NazwaKlienta = fromCp1250(przedZerem(ZCP852(nazwa)));
    if (const KodBledu kod = CzytajNIP(link, nip); kod != 0)
        return kod;
    dane.NIP = fromCp1250(przedZerem(nip));
    for (std::uint8_t n = 1; n <= commands::kPointsRecords; ++n) {
        if (const KodBledu kod = CzytajRekordPunktow(link, n, dane.Punkty[n - 1]); kod != 0)
            return kod;
    }
    return 0;
}

WynikKartyKlienta odczytajKarteKlienta(ReaderLink& link, ZawartoscStronyKlienta& strona,
                                       const ZakresDaty& zakres)
{
    const WynikSprawdzenia sprawdzenie = SprawdzKarte(link, rkKlienta);
    if (!sprawdzenie.ok)
        return WynikKartyKlienta::odmowa(sprawdzenie.komunikat);

    TDaneKlienta dane;
    QString tekstDaty;
    if (const KodBledu kod = czytajDaneKlienta(link, dane, tekstDaty); kod != 0) {
        link.UnInitializePort();
        return WynikKartyKlienta::bladCzytnika(kod);
    }

    // A date the page cannot hold must not leave the page half filled: it is checked before
    // anything goes in, and the read counts as interrupted (the port stays open).
    if (!dane.DataWaznosci.isValid())
        return WynikKartyKlienta::zlaData(invalidDateMessage(tekstDaty));
    if (!zakres.obejmuje(dane.DataWaznosci))
        return WynikKartyKlienta::zlaData(
            QStringLiteral("Data ważności %1 wykracza poza dopuszczalny zakres").arg(tekstDaty));

    strona.eNazwaUz = dane.NazwaKlienta;
    strona.eNIP = dane.NIP;
    strona.seNumerKarty = QString::number(dane.NumerKarty);
    // The time of day the page held stays (midnight when it held none).
    const QTime czas = strona.dtData.time();
    strona.dtData = QDateTime(dane.DataWaznosci, czas.isValid() ? czas : QTime(0, 0));
    for (int k = 0; k < commands::kPointsRecords; ++k)
        strona.lvRekordyPunktowe[k] = QString::number(dane.Punkty[k]);
    strona.cbNadpisywanie = false;
    return {};
}
