/*
 * Turns card differences into operator text: opisRoznicy words one, opisyRoznic does so for a
 * list, and listaRoznic joins a capped list with newlines.
 */
#include "roznice.h"

#include <QStringList>

#include <algorithm>

QString opisRoznicy(const Roznica& roznica, const QString& zrodlo)
{
    // The four texts go in at once, so a "%1" inside a card's text is not replaced in turn.
    return QStringLiteral("%1: %2 %3, na karcie %4")
        .arg(roznica.pole, zrodlo, roznica.oczekiwane, roznica.naKarcie);
}

QStringList opisyRoznic(const Roznice& roznice, const QString& zrodlo)
{
    QStringList linie;
    for (const Roznica& r : roznice)
        linie << opisRoznicy(r, zrodlo);
    return linie;
}

QString listaRoznic(const Roznice& roznice, const QString& zrodlo, int najwiecej)
{
    QStringList linie =
        opisyRoznic(roznice.first(std::min<qsizetype>(roznice.size(), najwiecej)), zrodlo);
    // With 12 differences and a limit of 10, ten lines are followed by "… i 2 innych".
    if (roznice.size() > najwiecej)
        linie << QStringLiteral("… i %1 innych").arg(roznice.size() - najwiecej);
    return linie.join(QLatin1Char('\n'));
}

QString wCudzyslowie(const QString& tekst)
{
    return QStringLiteral("„") + tekst + QStringLiteral("”");
}

QString takNie(bool flaga)
{
    return flaga ? QStringLiteral("tak") : QStringLiteral("nie");
}
