#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One field in which a card differs from what it should hold: after a write, from what the
// write sent; in a comparison with a data file, from what the file holds. Both card kinds
// report their comparisons in these terms.
struct Roznica
{
    QString pole;       // the field as the operator knows it: "Numer karty", "Prezent 150"
    QString oczekiwane; // what the card should hold, as the operator reads it
    QString naKarcie;   // what it holds

    bool operator==(const Roznica&) const = default;
};
using Roznice = QList<Roznica>;

// Where the expected value comes from, as the line about a difference names it.
inline const QString kZapisano = QStringLiteral("zapisano");
inline const QString kWPliku = QStringLiteral("w pliku");

// "Numer karty: zapisano 1234, na karcie 1235", with `zrodlo` kZapisano or kWPliku.
[[nodiscard]] QString opisRoznicy(const Roznica& roznica, const QString& zrodlo);
// One line per difference, every one of them.
[[nodiscard]] QStringList opisyRoznic(const Roznice& roznice, const QString& zrodlo);
// One line per difference; past `najwiecej` lines, one more "… i N innych" counts the rest.
[[nodiscard]] QString listaRoznic(const Roznice& roznice, const QString& zrodlo, int najwiecej);

// How the comparisons show values: a text in Polish quotes („ŁÓDŹ”, „” when empty), a flag
// as "tak" or "nie".
[[nodiscard]] QString wCudzyslowie(const QString& tekst);
[[nodiscard]] QString takNie(bool flaga);
