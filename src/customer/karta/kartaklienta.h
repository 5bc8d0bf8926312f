#pragma once

#include "daneklienta.h"
#include "link/readerlink.h"
#include "zawartoscstrony.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// Reading and writing a customer card through the reader link, without a window: the step
// routines (one reader command each) and the whole read and write, which take the page's
// content from a ZawartoscStronyKlienta and put their results into it. Nothing here shows a
// box; the outcome says what the operator is to be told.

// Step routines: one command each, its code returned; a value read is meaningful only for
// code 0.
[[nodiscard]] KodBledu CzytajNumerKarty(ReaderLink& link, std::uint64_t& numer);
[[nodiscard]] KodBledu CzytajDateWaznosci(ReaderLink& link, QString& data); // "yy-mm-dd"
[[nodiscard]] KodBledu CzytajNazweKlienta(ReaderLink& link, QByteArray& nazwa852);
// The card's number and name (commands 2 and 4), the name as the page shows it: what a card
// holds, told before it is written over or formatted.
[[nodiscard]] KodBledu czytajNumerINazwe(ReaderLink& link, std::uint64_t& numer, QString& nazwa);
[[nodiscard]] KodBledu CzytajNIP(ReaderLink& link, QByteArray& nip);
[[nodiscard]] KodBledu CzytajRekordPunktow(ReaderLink& link, std::uint8_t rekord,
                                           std::uint32_t& punkty);
[[nodiscard]] KodBledu ZapiszNumerKarty(ReaderLink& link, std::int64_t numer);
[[nodiscard]] KodBledu ZapiszDateWaznosci(ReaderLink& link, const QByteArray& cyfry); // first 6
[[nodiscard]] KodBledu ZapiszNazweKlienta(ReaderLink& link, const QByteArray& nazwa852);
[[nodiscard]] KodBledu ZapiszNIP(ReaderLink& link, const QByteArray& nip);
[[nodiscard]] KodBledu ZapiszRekordPunktow(ReaderLink& link, std::uint8_t rekord,
                                           std::int64_t punkty);

// Every field of the card in the reader, in the order number, date, name, NIP, records 1 to
// 8, stopping at the first failing command (its code returned). The name comes converted
// from code page 852 and both texts end before a zero byte, as the page shows them. The
// expiry date comes as its text "yy-mm-dd" in `tekstDaty`, and as a date (the year in the
// current century) only when the text is one: a card may hold a date that is none.
[[nodiscard]] KodBledu czytajDaneKlienta(ReaderLink& link, TDaneKlienta& dane, QString& tekstDaty);

// Every field of a card as czytajDaneKlienta gives it: what the comparisons after a write and
// with a data file take as the card's content.
struct OdczytKlienta
{
    TDaneKlienta dane;
    QString tekstDaty; // "yy-mm-dd" as the card holds it, also when it is no date

    bool operator==(const OdczytKlienta&) const = default;
};

// What a customer write sends, taken from the page once: the values as the card holds them
// after the write, in the form a read gives them back (number: the lowest 40 bits of the
// text read as a signed 64-bit number; name cut to 32 characters, NIP to 13; each points
// text read as a signed 64-bit number, its lowest 32 bits).
struct ZapisKlienta
{
    TDaneKlienta dane;
    bool zRekordami = false;     // cbNadpisywanie: the eight points records go too
    bool numerBezLiczby = false; // the number text is no number: 0 is sent, the page shows "0"
};
[[nodiscard]] ZapisKlienta postacZapisu(const ZawartoscStronyKlienta& strona);

// How a whole card read or write ended.
struct WynikKartyKlienta
{
    enum class Rodzaj : std::uint8_t
    {
        Gotowe,          // every step done
        OdmowaKarty,     // the card check (or --tylko-chronione) refused the card; nothing was
                         // written
        BladCzytnika,    // a reader command failed
        ZlaData,         // read: the card's expiry date cannot go into the page
        DataNieDoZapisu, // write: a read could not give the page's date back; nothing sent
    };
    Rodzaj rodzaj = Rodzaj::Gotowe;
    KodBledu kod = 0;        // BladCzytnika: the failing command's code
    bool wRekordach = false; // BladCzytnika of a write: it failed on a points record
    // OdmowaKarty: the text of the check's box ("BŁĄD"), empty when the check shows none;
    // ZlaData: the text of the box "Błąd" naming the date; DataNieDoZapisu: the text of the
    // box "BŁĄD" naming the date.
    QString komunikat;

    [[nodiscard]] bool gotowe() const { return rodzaj == Rodzaj::Gotowe; }

    [[nodiscard]] static WynikKartyKlienta odmowa(const QString& komunikat)
    {
        return {Rodzaj::OdmowaKarty, 0, false, komunikat};
    }
    [[nodiscard]] static WynikKartyKlienta bladCzytnika(KodBledu kod, bool wRekordach = false)
    {
        return {Rodzaj::BladCzytnika, kod, wRekordach, {}};
    }
    [[nodiscard]] static WynikKartyKlienta zlaData(const QString& komunikat)
    {
        return {Rodzaj::ZlaData, 0, false, komunikat};
    }
    [[nodiscard]] static WynikKartyKlienta dataNieDoZapisu(const QString& komunikat)
    {
        return {Rodzaj::DataNieDoZapisu, 0, false, komunikat};
    }
};

// The expiry dates a card can take and a read give back into a page whose picker admits
// `zakres`: the card keeps the year's last two digits, which a read takes as a year of the
// current century, and a read puts no date outside `zakres` into the page.
[[nodiscard]] ZakresDaty zakresNaKarcie(const ZakresDaty& zakres);
// Whether an expiry date can go onto the card: empty when it lies in zakresNaKarcie(zakres),
// so that a read gives it back; otherwise the text of the box that refuses it, naming the date
// and the dates a card can take.
[[nodiscard]] QString dataPozaKarta(const QDate& data, const ZakresDaty& zakres);

// The card check, then every field as czytajDaneKlienta gives it, into `odczyt` (whole only
// when the outcome is Gotowe). A failing command closes the port; a refused card leaves it as
// the check left it.
[[nodiscard]] WynikKartyKlienta odczytajDaneKlienta(ReaderLink& link, OdczytKlienta& odczyt);

// Called once as a whole read ends, with its outcome, after `strona` and `odczyt` have got
// what they will get and before a failing command closes the port: where a page tells the
// operator, so that the reader's box comes before the close.
using KoniecOdczytuKlienta = std::function<void(const WynikKartyKlienta&)>;

// The whole read: odczytajDaneKlienta, then the card into `strona` (name, NIP, number, date
// (its time of day kept), the eight records, cbNadpisywanie unchecked). Nothing reaches
// `strona` unless every command succeeded; a failing command closes the port, after `koniec`.
// A date that is none, or lies outside `zakres`, ends the read after the name, the NIP and the
// number (outcome ZlaData): the date, the records and cbNadpisywanie keep what they held, and
// the port stays open. `odczyt`, when given, gets the card's fields as soon as every command
// has succeeded, also when the date cannot go into the page.
[[nodiscard]] WynikKartyKlienta
odczytajKarteKlienta(ReaderLink& link, ZawartoscStronyKlienta& strona, const ZakresDaty& zakres,
                     OdczytKlienta* odczyt = nullptr, const KoniecOdczytuKlienta& koniec = {});

// --tylko-chronione, on the open port: 0 when the card in the reader needs its code for
// writes; otherwise kCodeCardNotProtected, or the code of the question that failed. A reader
// that cannot describe its card (a serial one) holds no protected card. Writes nothing.
[[nodiscard]] KodBledu chronionaKarta(ReaderLink& link);

// The whole write: first the date (dataPozaKarta with `zakres`: a date that a read could not
// give back is refused before any reader command, outcome DataNieDoZapisu), then the card
// check, then number, date, name, NIP and, with cbNadpisywanie checked, the eight records, each
// as postacZapisu gives it. Past the check `strona` gets "0" for a number that is no number; a
// write that got past the NIP unchecks cbNadpisywanie. The port stays open. `tylkoChronione`
// (--tylko-chronione): after the check the card is asked what it is (readCardInfo), and one
// whose writes need no code is refused before any write (OdmowaKarty, code
// kCodeCardNotProtected, its OpisBledu text); a card that cannot be asked is a reader error.
[[nodiscard]] WynikKartyKlienta
zapiszKarteKlienta(ReaderLink& link, ZawartoscStronyKlienta& strona,
                   const ZakresDaty& zakres = zakresDatyWaznosci(QDate::currentDate()),
                   bool tylkoChronione = false);
