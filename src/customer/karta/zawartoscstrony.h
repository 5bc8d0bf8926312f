#pragma once

#include "card/commands.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>

// The customer page's content as plain data, in the widgets' own form: what a card read or a
// file load puts into the page and what a card write or a file save takes from it. Each field
// is named after the control it mirrors.
struct ZawartoscStronyKlienta
{
    QString seNumerKarty; // the card number as the page holds it: normally decimal digits
    QDateTime dtData;     // the expiry date; the picker shows its date, the time is carried
    QString eNazwaUz;     // the name
    QString eNIP;
    // The "Punktów" column of the rows "Rekord 0" to "Rekord 7".
    std::array<QString, commands::kPointsRecords> lvRekordyPunktowe;
    bool cbNadpisywanie = false; // "Nadpisywanie tabeli punktów"

    bool operator==(const ZawartoscStronyKlienta&) const = default;
};

// Whether a points text holds a whole number above kMaksPunktow, the most the page's points
// editor takes; a card holds up to 4294967295. Such a record is shown as it stands and marked,
// and keeps its value until a new one is typed.
[[nodiscard]] bool punktyPonadLimit(const QString& punkty);

// The dates the expiry date picker admits. A card read or a file load must bring the date
// within them.
struct ZakresDaty
{
    QDate najwczesniejsza;
    QDate najpozniejsza;

    [[nodiscard]] bool obejmuje(const QDate& data) const
    {
        return data >= najwczesniejsza && data <= najpozniejsza;
    }
};

// The picker's range as the program sets it at start: from the year 100 (the platform's zero
// date, 30 December 1899, included) to `dzis` + 18250 days.
[[nodiscard]] ZakresDaty zakresDatyWaznosci(const QDate& dzis);
// The expiry date of an empty page: `dzis` + 365 days.
[[nodiscard]] QDate poczatkowaDataWaznosci(const QDate& dzis);
// The customer page as the program starts with it on `dzis`: no number, name or NIP, the
// expiry date poczatkowaDataWaznosci at midnight, every points record "0", cbNadpisywanie
// unchecked.
[[nodiscard]] ZawartoscStronyKlienta pustaStronaKlienta(const QDate& dzis);
