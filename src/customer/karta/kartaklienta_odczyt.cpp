// Reading a customer card: the read step routines and the whole read.
#include "kartaklienta.h"

#include "bajtyklienta.h"
#include "card/commands.h"
#include "cp852.h"
#include "platform/core/cp1250.h"
#include "platform/core/dates.h"
#include "reader/karta.h"

namespace {

// Runs a read command; when it succeeds, `wartosc` gets the answer as `dekoduj` reads it.
template <typename Wartosc, typename Dekoduj>
KodBledu czytaj(ReaderLink& link, const commands::Command& komenda, const QByteArray& wysylane,
                Wartosc& wartosc, Dekoduj dekoduj)
{
    QByteArray odpowiedz;
    const KodBledu kod = commands::run(link, komenda, wysylane, &odpowiedz);
    if (kod == 0)
        wartosc = dekoduj(odpowiedz);
    return kod;
}

} // namespace

KodBledu CzytajNumerKarty(ReaderLink& link, std::uint64_t& numer)
{
    return czytaj(link, commands::kReadCardNumber, {}, numer, numerZBajtow);
}

KodBledu CzytajDateWaznosci(ReaderLink& link, QString& data)
{
    return czytaj(link, commands::kReadExpiryDate, {}, data, cyfryNaTekstDaty);
}

KodBledu CzytajNazweKlienta(ReaderLink& link, QByteArray& nazwa852)
{
    return czytaj(link, commands::kReadCustomerName, {}, nazwa852, tekstZKarty);
}

namespace {

// A name as the card holds it (code page 852, up to a zero byte), as the page shows it.
QString nazwaZKarty(const QByteArray& nazwa852)
{
    return fromCp1250(przedZerem(ZCP852(nazwa852)));
}

} // namespace

KodBledu czytajNumerINazwe(ReaderLink& link, std::uint64_t& numer, QString& nazwa)
{
    QByteArray nazwa852;
    KodBledu kod = CzytajNumerKarty(link, numer);
    if (kod == 0)
        kod = CzytajNazweKlienta(link, nazwa852);
    nazwa = kod == 0 ? nazwaZKarty(nazwa852) : QString();
    return kod;
}

KodBledu CzytajNIP(ReaderLink& link, QByteArray& nip)
{
    return czytaj(link, commands::kReadNip, {}, nip, tekstZKarty);
}

KodBledu CzytajRekordPunktow(ReaderLink& link, std::uint8_t rekord, std::uint32_t& punkty)
{
    return czytaj(link, commands::kReadPointsRecord, QByteArray(1, static_cast<char>(rekord)),
                  punkty, punktyZBajtow);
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
    dane.NazwaKlienta = nazwaZKarty(nazwa);
    if (const KodBledu kod = CzytajNIP(link, nip); kod != 0)
        return kod;
    dane.NIP = fromCp1250(przedZerem(nip));
    for (std::uint8_t n = 1; n <= commands::kPointsRecords; ++n) {
        if (const KodBledu kod = CzytajRekordPunktow(link, n, dane.Punkty[n - 1]); kod != 0)
            return kod;
    }
    return 0;
}

namespace {

// The card check and every field; the port is left as it is.
WynikKartyKlienta sprawdzICzytaj(ReaderLink& link, OdczytKlienta& odczyt)
{
    const WynikSprawdzenia sprawdzenie = sprawdzKarte(link, rkKlienta);
    if (!sprawdzenie.ok)
        return WynikKartyKlienta::odmowa(sprawdzenie.komunikat);
    if (const KodBledu kod = czytajDaneKlienta(link, odczyt.dane, odczyt.tekstDaty); kod != 0)
        return WynikKartyKlienta::bladCzytnika(kod);
    return {};
}

// The card that was read into the page, as far as its date lets it go.
WynikKartyKlienta naStrone(const OdczytKlienta& odczyt, const ZakresDaty& zakres,
                           ZawartoscStronyKlienta& strona)
{
    const TDaneKlienta& dane = odczyt.dane;
    strona.eNazwaUz = dane.NazwaKlienta;
    strona.eNIP = dane.NIP;
    strona.seNumerKarty = QString::number(dane.NumerKarty);

    // A date the page cannot hold ends the read here: the operator sees which card it is,
    // the date, the records and the overwrite switch keep what they held (the port stays open).
    if (!dane.DataWaznosci.isValid())
        return WynikKartyKlienta::zlaData(invalidDateMessage(odczyt.tekstDaty));
    if (!zakres.obejmuje(dane.DataWaznosci))
        return WynikKartyKlienta::zlaData(
            QStringLiteral("Data ważności %1 wykracza poza dopuszczalny zakres")
                .arg(odczyt.tekstDaty));
    // The time of day the page held stays (midnight when it held none).
    const QTime czas = strona.dtData.time();
    strona.dtData = QDateTime(dane.DataWaznosci, czas.isValid() ? czas : QTime(0, 0));
    for (int k = 0; k < commands::kPointsRecords; ++k)
        strona.lvRekordyPunktowe[k] = QString::number(dane.Punkty[k]);
    strona.cbNadpisywanie = false;
    return {};
}

} // namespace

WynikKartyKlienta odczytajDaneKlienta(ReaderLink& link, OdczytKlienta& odczyt)
{
    const WynikKartyKlienta wynik = sprawdzICzytaj(link, odczyt);
    if (wynik.rodzaj == WynikKartyKlienta::Rodzaj::BladCzytnika)
        link.UnInitializePort();
    return wynik;
}

WynikKartyKlienta odczytajKarteKlienta(ReaderLink& link, ZawartoscStronyKlienta& strona,
                                       const ZakresDaty& zakres, OdczytKlienta* odczyt,
                                       const KoniecOdczytuKlienta& koniec)
{
    OdczytKlienta karta;
    WynikKartyKlienta wynik = sprawdzICzytaj(link, karta);
    if (wynik.gotowe()) {
        if (odczyt)
            *odczyt = karta;
        wynik = naStrone(karta, zakres, strona);
    }
    // The operator is told before a failing command's port is closed.
    if (koniec)
        koniec(wynik);
    if (wynik.rodzaj == WynikKartyKlienta::Rodzaj::BladCzytnika)
        link.UnInitializePort();
    return wynik;
}
