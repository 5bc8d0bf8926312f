// czytaj, zapisz and porownaj for a customer card, over the card and data file routines the
// editor's customer page uses.
#include "cardcommands.h"
#include "datafiles.h"
#include "session.h"

#include "customer/karta/kartaklienta.h"
#include "customer/karta/plikklienta.h"
#include "customer/karta/porownanieklienta.h"

#include <QDate>

namespace cardtool::customer {

// Why a read or write of the card did not get through.
QString failure(const WynikKartyKlienta& outcome, const QString& what)
{
    switch (outcome.rodzaj) {
    case WynikKartyKlienta::Rodzaj::Gotowe:
        break;
    case WynikKartyKlienta::Rodzaj::OdmowaKarty:
        return refusal(what, outcome.komunikat);
    case WynikKartyKlienta::Rodzaj::BladCzytnika:
        return interrupted(what, outcome.kod, outcome.wRekordach);
    case WynikKartyKlienta::Rodzaj::ZlaData:
    case WynikKartyKlienta::Rodzaj::DataNieDoZapisu:
        return QStringLiteral("%1: %2").arg(what, outcome.komunikat);
    }
    return {};
}

namespace {

// The page as a data file holds it: number, date and texts; with `points` also the section
// "punkty". False, told, when the file lacks what is asked for.
bool loadFile(const Session& s, ZawartoscStronyKlienta& page, bool points, bool& hasPoints)
{
    const QDate today = QDate::currentDate();
    if (!wczytajPlikKlienta(s.options.file, page, zakresDatyWaznosci(today))) {
        s.error(QStringLiteral("plik %1 nie zawiera danych karty klienta").arg(s.options.file));
        return false;
    }
    hasPoints = wczytajPunktyKlienta(s.options.file, page);
    if (points && !hasPoints) {
        s.error(QStringLiteral("plik %1 nie ma sekcji „%2” (--punkty)")
                    .arg(s.options.file, plikklienta::kSekcjaPunkty));
        return false;
    }
    return true;
}

// The card as it stands, after the card check. False, told, when the read did not get it all.
bool readCard(const Session& s, OdczytKlienta& card, const QString& what)
{
    const WynikKartyKlienta outcome = odczytajDaneKlienta(s.link, card);
    return s.gotThrough(outcome.gotowe(), failure(outcome, what));
}

} // namespace

int read(const Session& s)
{
    const QDate today = QDate::currentDate();
    ZawartoscStronyKlienta page = pustaStronaKlienta(today);
    const WynikKartyKlienta outcome = odczytajKarteKlienta(s.link, page, zakresDatyWaznosci(today));
    if (!s.gotThrough(outcome.gotowe(), failure(outcome, QStringLiteral("odczyt karty klienta"))))
        return kExitError;
    const bool placed =
        placeDataFile(s, s.options.file, !s.options.noOverwrite, [&page](const QString& path) {
            return zapiszPlikKlienta(path, page, true).ok();
        });
    if (!placed)
        return kExitError;
    s.info(QStringLiteral("Odczytano kartę klienta nr %1 do pliku %2.")
               .arg(page.seNumerKarty, s.options.file));
    return kExitOk;
}

int write(const Session& s)
{
    ZawartoscStronyKlienta page = pustaStronaKlienta(QDate::currentDate());
    bool hasPoints = false;
    if (!loadFile(s, page, s.options.points, hasPoints))
        return kExitError;
    page.cbNadpisywanie = s.options.points;

    const ZapisKlienta written = postacZapisu(page);
    const WynikKartyKlienta outcome = zapiszKarteKlienta(s.link, page);
    if (!s.gotThrough(outcome.gotowe(), failure(outcome, QStringLiteral("zapis karty klienta"))))
        return kExitError;
    OdczytKlienta card;
    if (!readCard(s, card, QStringLiteral("odczyt karty po zapisie")))
        return kExitError;
    return s.writeVerified(roznicePoZapisie(written, card));
}

int compare(const Session& s)
{
    ZawartoscStronyKlienta page = pustaStronaKlienta(QDate::currentDate());
    bool hasPoints = false;
    if (!loadFile(s, page, false, hasPoints))
        return kExitError;
    // The file's values as a write of it would leave them on the card.
    const OdczytKlienta expected = postacNaKarcie(postacZapisu(page));
    OdczytKlienta card;
    if (!readCard(s, card, QStringLiteral("odczyt karty klienta")))
        return kExitError;
    return s.compared(porownajKlienta(expected, card, hasPoints));
}

} // namespace cardtool::customer
