/*
 * Saves the customer page to a file of named sections and loads it back, using the page's own
 * texts rather than the card's bytes. Each function takes the path as an argument and opens the
 * file anew, so no state is carried from one call to the next. The main fields and the points
 * texts are loaded by separate functions; a caller that wants both has to call both.
 */
#include "plikklienta.h"

#include "platform/core/dates.h"
#include "platform/core/profilefile.h"

#include <algorithm>

QString NazwaPlikuKlienta;

namespace {

const QString kSekcjaKarty = QStringLiteral("dane karty klienta");
const QString kSekcjaNumery = QStringLiteral("numery");
const QString kSekcjaUzytkownik = QStringLiteral("uzytkownik");
const QString kSekcjaPunkty = QStringLiteral("punkty");

// Keys count from 0 like the page's rows, while the card counts its records from 1: "rekord0"
// holds card record 1.
QString kluczRekordu(int k)
{
    return QStringLiteral("rekord%1").arg(k);
}

} // namespace

FileResult zapiszPlikKlienta(const QString& plik, const ZawartoscStronyKlienta& strona,
                             bool zPunktami)
{
    if (plik.isEmpty())
        return {FileProblem(FileProblem::Kind::NoName), {}};

    // The entries are collected in `ini` and reach the disk together through save() at the end.
    ProfileFile ini(plik);
    ini.writeString(kSekcjaKarty, QString(), QString());
    ini.writeString(kSekcjaNumery, QStringLiteral("numer_karty"), strona.seNumerKarty);
    ini.writeString(kSekcjaNumery, QStringLiteral("data_wazn"), DateTimeToStr(strona.dtData));
    ini.writeString(kSekcjaUzytkownik, QStringLiteral("nazwa"), strona.eNazwaUz);
    ini.writeString(kSekcjaUzytkownik, QStringLiteral("nip"), strona.eNIP);
    if (zPunktami) {
        for (int k = 0; k < commands::kPointsRecords; ++k)
            ini.writeString(kSekcjaPunkty, kluczRekordu(k), strona.lvRekordyPunktowe[k]);
    }
    // A file that could not be written must not be reported as saved; the old file stays.
    return ini.save();
}

FileResult wczytajPlikKlienta(const QString& plik, ZawartoscStronyKlienta& strona,
                              const ZakresDaty& zakres)
{
    if (plik.isEmpty())
        return {FileProblem(FileProblem::Kind::NoName), {}};
    const ProfileFile ini(plik);
    if (!ini.readProblem().ok())
        return {ini.readProblem(), {}};
    // Both sections are checked first, so that a file that cannot be loaded leaves the page
    // as it was.
    for (const QString& sekcja : {kSekcjaNumery, kSekcjaUzytkownik}) {
        // A missing "punkty" section is no obstacle here, because only the fields loaded below are
        // needed.
        if (!ini.sectionExists(sekcja))
            return {FileProblem(FileProblem::Kind::MissingSection, sekcja), {}};
    }

    const std::optional<QDateTime> data =
        StrToDateTime(ini.readString(kSekcjaNumery, QStringLiteral("data_wazn"), QString()));
    // The zero date, 30 December 1899, lies inside the range that zakresDatyWaznosci gives, so the
    // clamp below leaves it alone. The clamp changes only the date and keeps the time of day; it
    // needs `zakres` to have its earliest date no later than its latest.
    const QDateTime wartosc = data ? *data : zeroDateTime();
    strona.seNumerKarty =
        ini.readString(kSekcjaNumery, QStringLiteral("numer_karty"), QStringLiteral("0"));
    // The picker holds dates within its range: a later date is shown as its latest one.
    strona.dtData = QDateTime(
        std::clamp(wartosc.date(), zakres.najwczesniejsza, zakres.najpozniejsza), wartosc.time());
    strona.eNazwaUz = ini.readString(kSekcjaUzytkownik, QStringLiteral("nazwa"), QString());
    strona.eNIP = ini.readString(kSekcjaUzytkownik, QStringLiteral("NIP"), QString());
    return {};
}

bool wczytajPunktyKlienta(const QString& plik, ZawartoscStronyKlienta& strona)
{
    if (!ProfileFile::fileExists(plik))
        return false;
    const ProfileFile ini(plik);
    if (!ini.sectionExists(kSekcjaPunkty))
        return false;
    // Once the section exists all eight texts are replaced, so a row whose key is missing does not
    // keep its old value.
    for (int k = 0; k < commands::kPointsRecords; ++k)
        strona.lvRekordyPunktowe[k] =
            ini.readString(kSekcjaPunkty, kluczRekordu(k), QStringLiteral("0"));
    return true;
}

bool jestPlikiemKlienta(const QString& plik)
{
    if (!ProfileFile::fileExists(plik))
        return false;
    const ProfileFile ini(plik);
    // The points section is not asked for, so a true result does not mean that
    // wczytajPunktyKlienta will succeed on the same file.
    return ini.sectionExists(kSekcjaNumery) && ini.sectionExists(kSekcjaUzytkownik);
}
