#include "polaczenie.h"

#include "karta.h"

namespace {

using statusbyte::hasFormat;

[[nodiscard]] bool maFormat(StatusCzytnika s)
{
    return hasFormat(s, statusbyte::kCustomerFormat) || hasFormat(s, statusbyte::kServiceFormat) ||
           hasFormat(s, statusbyte::kMasterFormat);
}

// The card line for a status byte; empty when no card line applies.
[[nodiscard]] QString opisKarty(StatusCzytnika s)
{
    if (!statusbyte::has(s, statusbyte::kCard))
        return QStringLiteral("Brak karty w czytniku");
    if (hasFormat(s, statusbyte::kCustomerFormat))
        return QStringLiteral("W czytniku karta klienta");
    if (hasFormat(s, statusbyte::kServiceFormat))
        return QStringLiteral("W czytniku karta o formacie SERWIS");
    if (hasFormat(s, statusbyte::kMasterFormat))
        return QStringLiteral("W czytniku karta o formacie MASTER");
    if (s == statusbyte::kCard)
        return QStringLiteral("W czytniku karta o nieznanym formacie");
    return {};
}

} // namespace

QStringList opisStatusu(StatusCzytnika s)
{
    QStringList linie;
    if (statusbyte::has(s, statusbyte::kServiceMode))
        linie << QStringLiteral("Czytnik w trybie serwisowym");
    if (const QString karta = opisKarty(s); !karta.isEmpty())
        linie << karta;
    if (!statusbyte::has(s, statusbyte::kNetworkCorrect) && maFormat(s))
        linie << QStringLiteral("Błędny numer sieci!");
    return linie;
}

WynikPolaczenia polaczZCzytnikiem(ReaderLink& czytnik, bool automatycznie,
                                  const QString& tekstPortu, bool wlaczony)
{
    NumerPortu = 0;
    bool znaleziony = false;
    StatusCzytnika status = 0;
    std::uint8_t port = 0;

    if (automatycznie) {
        SzukajCzytnika(czytnik, znaleziony, status);
        if (znaleziony)
            port = NumerPortu;
    } else if (wlaczony) {
        // The port is only tested here, not remembered; the next card operation searches
        // for itself.
        if (tekstPortu.size() >= 5 && tekstPortu.at(4) >= u'0' && tekstPortu.at(4) <= u'9') {
            port = static_cast<std::uint8_t>(tekstPortu.at(4).unicode() - u'0');
            znaleziony = OtworzPort(czytnik, port, status) == 0;
        }
    }

    WynikPolaczenia wynik;
    if (!znaleziony) {
        if (automatycznie) {
            wynik.linie << QStringLiteral("Przeszukano porty COM1 - COM9")
                        << QStringLiteral("BRAK PODŁACZONEGO CZYTNIKA");
        } else if (tekstPortu.isEmpty()) {
            wynik.linie << QStringLiteral("BRAK WOLNYCH COM-ÓW W SYSTEMIE");
        } else {
            wynik.linie << QStringLiteral("NA PORCIE ") + tekstPortu +
                               QStringLiteral(" BRAK PODŁACZONEGO CZYTNIKA");
        }
        return wynik;
    }

    wynik.linie << QStringLiteral("Czytnik wykryty na porcie COM") + QString::number(port);
    if (automatycznie)
        wynik.portDoWybrania = port;
    wynik.linie << opisStatusu(status);
    return wynik;
}
