#include "roznice.h"

#include <QStringList>

QString opisRoznicy(const Roznica& roznica, const QString& zrodlo)
{
    return QStringLiteral("%1: %2 %3, na karcie %4")
        .arg(roznica.pole, zrodlo, roznica.oczekiwane, roznica.naKarcie);
}

QString listaRoznic(const Roznice& roznice, const QString& zrodlo, int najwiecej)
{
    QStringList linie;
    for (qsizetype i = 0; i < roznice.size() && i < najwiecej; ++i)
        linie << opisRoznicy(roznice.at(i), zrodlo);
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
