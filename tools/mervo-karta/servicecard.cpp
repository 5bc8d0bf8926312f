// czytaj, zapisz and porownaj for a service card, over the card and data file routines the
// editor's service page uses.
#include "cardcommands.h"
#include "datafiles.h"
#include "session.h"

#include "service/karta/kartaserwisowa.h"
#include "service/karta/plikserwisowy.h"
#include "service/karta/porownanieserwisowe.h"

namespace cardtool::service {

namespace {

// The end of a read or write of the card; false, told, when it did not get through (a write
// cut short `writing`: the card may be half-written).
bool gotThrough(const Session& s, const WynikKarty& outcome, const QString& what,
                bool writing = false)
{
    const bool refused = outcome.koniec == WynikKarty::Koniec::Odmowa;
    const QString why =
        s.whyNot(what, refused ? refusal(what, outcome.komunikat) : interrupted(what, outcome.kod));
    return s.gotThrough(outcome.koniec == WynikKarty::Koniec::Gotowe,
                        writing && !refused && !stoppedBeforeWriting(outcome.kod) ? halfWritten(why)
                                                                                  : why);
}

// The page's image as the data file fills it. False, told, when the file cannot be loaded.
bool loadFile(const Session& s, ZawartoscStronySerwisowej& image)
{
    if (wczytajPlikSerwisowy(s.options.file, image))
        return true;
    s.error(QStringLiteral("plik %1 nie zawiera danych karty serwisowej").arg(s.options.file));
    return false;
}

// The whole card as it stands. False, told, when the read did not get all of it.
bool readCard(const Session& s, OdczytSerwisowy& card, const QString& what)
{
    card = czytajDaneSerwisowe(s.link, {});
    return gotThrough(s, card.wynik, what);
}

} // namespace

int read(const Session& s)
{
    ZawartoscStronySerwisowej image;
    if (!gotThrough(s, czytajKarteSerwisowa(s.link, image, {}),
                    QStringLiteral("odczyt karty serwisowej")))
        return kExitError;
    // Checked again at the save: the file may have changed while the card was read.
    const QString& file = s.options.file;
    if (!checkTarget(s, file) || !saved(s, file, zapiszPlikSerwisowy(file, image)))
        return kExitError;
    s.info(QStringLiteral("Odczytano kartę serwisową do pliku %1.").arg(s.options.file));
    return kExitOk;
}

int write(const Session& s)
{
    ZawartoscStronySerwisowej image;
    if (!loadFile(s, image))
        return kExitError;
    if (!gotThrough(s, zapiszKarteSerwisowa(s.link, image, {}),
                    QStringLiteral("zapis karty serwisowej"), true))
        return kExitError;
    // What was sent: the image as the write left it, row 1's end fixed.
    const TDaneSerwisowe written = postacZapisu(image);
    OdczytSerwisowy card;
    if (!readCard(s, card, QStringLiteral("odczyt karty po zapisie")))
        return kExitError;
    return s.writeVerified(roznicePoZapisie(written, card));
}

int compare(const Session& s)
{
    ZawartoscStronySerwisowej image;
    if (!loadFile(s, image))
        return kExitError;
    // The file's values as a write of it would leave them on the card.
    const TDaneSerwisowe expected = postacNaKarcie(postacZapisu(image));
    OdczytSerwisowy card;
    if (!readCard(s, card, QStringLiteral("odczyt karty serwisowej")))
        return kExitError;
    return s.compared(porownajSerwisowe(expected, card));
}

} // namespace cardtool::service
