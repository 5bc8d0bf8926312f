/*
 * Keeps a customer page in a sectioned text file and brings it back. Saving puts the page's texts
 * in as they stand, while loading checks the file before it changes the page and fits the date to
 * the picker's range. The points go their own way: a save adds them only on request, and a
 * separate load fetches them. Both directions share the section and key names from the header, so
 * a renamed key would make older files lose that value.
 */
#include "plikklienta.h"

#include "platform/core/dates.h"
#include "platform/files/profilefile.h"

#include <algorithm>

QString NazwaPlikuKlienta;

using namespace plikklienta;

QString plikklienta::kluczRekordu(int k)
{
    return kPrzedrostekRekordu + QString::number(k);
}

FileResult zapiszPlikKlienta(const QString& plik, const ZawartoscStronyKlienta& strona,
                             bool zPunktami)
{
    if (plik.isEmpty())
        return {FileProblem(FileProblem::Kind::NoName), {}};

    ProfileFile ini(plik);
    ini.writeString(kSekcjaKarty, QString(), QString());
    ini.writeString(kSekcjaNumery, kKluczNumerKarty, strona.seNumerKarty);
    ini.writeString(kSekcjaNumery, kKluczDataWazn, DateTimeToStr(strona.dtData));
    ini.writeString(kSekcjaUzytkownik, kKluczNazwa, strona.eNazwaUz);
    ini.writeString(kSekcjaUzytkownik, kKluczNip, strona.eNIP);
    // Without the flag the section is not touched, so points saved earlier remain in the file and
    // may belong to another state of the card.
    if (zPunktami) {
        for (int k = 0; k < commands::kPointsRecords; ++k)
            ini.writeString(kSekcjaPunkty, kluczRekordu(k), strona.lvRekordyPunktowe[k]);
    }
    // A file that could not be written must not be reported as saved; the old file stays.
    return ini.save();
}

// Replaces only the number, date, name and NIP; the points texts and cbNadpisywanie keep their
// values.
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
        if (!ini.sectionExists(sekcja))
            return {FileProblem(FileProblem::Kind::MissingSection, sekcja), {}};
    }

    const std::optional<QDateTime> data =
        StrToDateTime(ini.readString(kSekcjaNumery, kKluczDataWazn, QString()));
    // A missing or unreadable date does not fail the load. The zero date stands in for it and then
    // passes through the same clamp, which keeps the time of day.
    const QDateTime wartosc = data ? *data : zeroDateTime();
    strona.seNumerKarty = ini.readString(kSekcjaNumery, kKluczNumerKarty, QStringLiteral("0"));
    // The picker holds dates within its range: a later date is shown as its latest one.
    strona.dtData = QDateTime(
        std::clamp(wartosc.date(), zakres.najwczesniejsza, zakres.najpozniejsza), wartosc.time());
    strona.eNazwaUz = ini.readString(kSekcjaUzytkownik, kKluczNazwa, QString());
    strona.eNIP = ini.readString(kSekcjaUzytkownik, kKluczNip, QString());
    return {};
}

bool wczytajPunktyKlienta(const QString& plik, ZawartoscStronyKlienta& strona)
{
    if (!ProfileFile::fileExists(plik))
        return false;
    const ProfileFile ini(plik);
    if (!ini.sectionExists(kSekcjaPunkty))
        return false;
    // Once the section exists every row is replaced, so a section with only "rekord0" sets the
    // other seven to "0".
    for (int k = 0; k < commands::kPointsRecords; ++k)
        strona.lvRekordyPunktowe[k] =
            ini.readString(kSekcjaPunkty, kluczRekordu(k), QStringLiteral("0"));
    return true;
}

// Looks for the same two sections that wczytajPlikKlienta requires, without reading their values.
bool jestPlikiemKlienta(const QString& plik)
{
    if (!ProfileFile::fileExists(plik))
        return false;
    const ProfileFile ini(plik);
    return ini.sectionExists(kSekcjaNumery) && ini.sectionExists(kSekcjaUzytkownik);
}
