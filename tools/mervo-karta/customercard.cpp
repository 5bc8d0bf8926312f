// czytaj, zapisz and porownaj for a customer card, over the card and data file routines the
// editor's customer page uses.
#include "cardcommands.h"
#include "datafiles.h"
#include "session.h"

#include "customer/karta/kartaklienta.h"
#include "customer/karta/plikklienta.h"
#include "customer/karta/porownanieklienta.h"

#include "platform/core/numbers.h"
#include "reader/limity.h"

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

// What is wrong with each points text of the section "punkty" that zapisz --punkty would put
// onto the card: digits only, 0 to kMaksPunktow, in the words of the batch list's points check.
// Empty (a missing key reads as "0", an empty value as "") is 0. Blanks around a value are gone
// already (the profile file trims them); blanks inside quotes, a sign, hexadecimal and overflow are
// no points.
QStringList pointsProblems(const std::array<QString, commands::kPointsRecords>& points)
{
    QStringList out;
    for (int k = 0; k < commands::kPointsRecords; ++k) {
        const QString& text = points[k];
        if (text.isEmpty())
            continue;
        const QString key = plikklienta::kluczRekordu(k);
        const std::optional<std::uint64_t> value = parseDigits(text);
        if (!value)
            out << QStringLiteral("%1: „%2” nie jest liczbą całkowitą bez znaku").arg(key, text);
        else if (*value > std::uint64_t(kMaksPunktow))
            out << QStringLiteral("%1: %2 to więcej niż %3, najwięcej punktów, jakie "
                                  "przyjmuje edytor kart")
                       .arg(key, text)
                       .arg(kMaksPunktow);
    }
    return out;
}

// zapisz --punkty: true when the card can take every points text as it stands; otherwise
// false, each bad record told by its key.
bool pointsTaken(const Session& s, const std::array<QString, commands::kPointsRecords>& points)
{
    const QStringList problems = pointsProblems(points);
    if (!problems.isEmpty())
        s.error(QStringLiteral("plik %1, sekcja „%2”: %3; nic nie zapisano na kartę")
                    .arg(s.options.file, plikklienta::kSekcjaPunkty,
                         problems.join(QStringLiteral("; "))));
    return problems.isEmpty();
}

bool missingPoints(const Session& s)
{
    s.error(QStringLiteral("plik %1 nie ma sekcji „%2” (--punkty)")
                .arg(s.options.file, plikklienta::kSekcjaPunkty));
    return false;
}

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
    return !points || hasPoints || missingPoints(s);
}

// The card as it stands, after the card check. False, told, when the read did not get it all.
bool readCard(const Session& s, OdczytKlienta& card, const QString& what)
{
    const WynikKartyKlienta outcome = odczytajDaneKlienta(s.link, card);
    return s.gotThrough(outcome.gotowe(), s.whyNot(what, failure(outcome, what)));
}

// Records above the editor's points limit, as "Rekord 3: 4000000000".
QStringList aboveLimit(const std::array<QString, commands::kPointsRecords>& points)
{
    QStringList out;
    for (int k = 0; k < commands::kPointsRecords; ++k) {
        if (punktyPonadLimit(points[k]))
            out << QStringLiteral("Rekord %1: %2").arg(k).arg(points[k]);
    }
    return out;
}

// A card holding more points than the editor takes is shown as it is, with a warning.
void warnAboveLimit(const Session& s, const std::array<QString, commands::kPointsRecords>& points)
{
    for (const QString& record : aboveLimit(points))
        s.warning(QStringLiteral("karta: %1 punktów to więcej niż %2, najwięcej, ile przyjmuje "
                                 "pole punktów edytora kart")
                      .arg(record)
                      .arg(kMaksPunktow));
}

} // namespace

int read(const Session& s, TRodzajKarty kind)
{
    const QDate today = QDate::currentDate();
    ZawartoscStronyKlienta page = pustaStronaKlienta(today);
    const WynikKartyKlienta outcome = odczytajKarteKlienta(s.link, page, zakresDatyWaznosci(today));
    // No card, or one of another kind or none known: the card check's text says which.
    const QString what = (kind & ~rkBlednaSiec) == rkKlienta
                             ? QStringLiteral("odczyt karty klienta")
                             : QStringLiteral("odczyt karty");
    if (!s.gotThrough(outcome.gotowe(), s.whyNot(what, failure(outcome, what))))
        return kExitError;
    // Checked again at the save: the file may have changed while the card was read.
    const QString& file = s.options.file;
    if (!checkTarget(s, file) || !saved(s, file, zapiszPlikKlienta(file, page, true)))
        return kExitError;
    warnAboveLimit(s, page.lvRekordyPunktowe);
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
    // Points the card could not take as they stand were refused before the reader
    // (checkPoints); the file cannot have changed past that unnoticed.
    if (s.options.points && !pointsTaken(s, page.lvRekordyPunktowe))
        return kExitError;

    const ZapisKlienta written = postacZapisu(page);
    const WynikKartyKlienta outcome =
        zapiszKarteKlienta(s.link, page, zakresDatyWaznosci(QDate::currentDate()),
                           s.options.protection.tylkoChronione());
    const QString what = QStringLiteral("zapis karty klienta");
    const QString why = s.whyNot(what, failure(outcome, what));
    const bool cut = outcome.rodzaj == WynikKartyKlienta::Rodzaj::BladCzytnika &&
                     !stoppedBeforeWriting(outcome.kod);
    if (!s.gotThrough(outcome.gotowe(), cut ? halfWritten(why) : why))
        return kExitError;
    OdczytKlienta card;
    if (!readCard(s, card, QStringLiteral("odczyt karty po zapisie")))
        return kExitError;
    return s.writeVerified(roznicePoZapisie(written, card));
}

bool checkPoints(const Session& s, FileKind kind)
{
    if (!s.options.points || kind == FileKind::Service)
        return true;
    ZawartoscStronyKlienta page = pustaStronaKlienta(QDate::currentDate());
    // A file of both kinds may go to a service card, which takes no points: its missing
    // section is told only when a customer card is to be written.
    if (!wczytajPunktyKlienta(s.options.file, page))
        return kind == FileKind::Both || missingPoints(s);
    return pointsTaken(s, page.lvRekordyPunktowe);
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
    std::array<QString, commands::kPointsRecords> points;
    for (int k = 0; k < commands::kPointsRecords; ++k)
        points[k] = QString::number(card.dane.Punkty[k]);
    warnAboveLimit(s, points);
    return s.compared(porownajKlienta(expected, card, hasPoints));
}

} // namespace cardtool::customer
