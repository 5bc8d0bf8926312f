/*
 * Words a CardInfo in Polish, both as the full listing of a card and as a short remark about its
 * protection. opisKarty() builds the listing from small helpers, each turning one part of the data
 * into text, and stops early for a card without a code. ochronaKarty() is the path that talks to a
 * reader: it reads the card's data through the link and hands it to opisOchrony(). The other
 * functions work on the data they are given and keep no state.
 */
#include "opiskarty.h"

namespace {

QString opisFormatu(const CardInfo& info)
{
    if (!info.header)
        return QStringLiteral("nieznany (karta czysta albo niesformatowana)");
    QString karta;
    switch (info.header->format) {
    case cardlayout::Format::Customer:
        karta = QStringLiteral("karta klienta");
        break;
    case cardlayout::Format::Service:
        karta = QStringLiteral("karta serwisowa");
        break;
    case cardlayout::Format::Master:
        karta = QStringLiteral("karta MASTER");
        break;
    }
    return QStringLiteral("%1, numer sieci %2").arg(karta).arg(info.header->network);
}

QString opisKlucza(CardInfo::Key klucz)
{
    // There is no default label: NotAsked leaves the switch and shares the closing text with a
    // value outside the list.
    switch (klucz) {
    case CardInfo::Key::NotAsked:
        break;
    case CardInfo::Key::NotGiven:
        return QStringLiteral("nie podano (kartę można odczytać; do zapisu potrzebne --klucz "
                              "PLIK)");
    case CardInfo::Key::Fits:
        return QStringLiteral("pasuje do karty");
    case CardInfo::Key::DoesNotFit:
        return QStringLiteral("nie pasuje – karta sformatowana innym kluczem");
    case CardInfo::Key::NoIdentity:
        return QStringLiteral("karta bez identyfikatora (czysta, z kodem fabrycznym)");
    }
    return QStringLiteral("nie sprawdzono");
}

QString opisProb(int proby)
{
    // A negative count stands for an unknown number of tries and is kept apart from 0, which means
    // a blocked card.
    if (proby < 0)
        return QStringLiteral("nieznane");
    if (proby == 0)
        return QStringLiteral("0 z 3 – karta zablokowana, tylko do odczytu");
    if (proby == 1)
        return QStringLiteral("1 z 3 – ostatnia próba (zapis tylko z mervo-karta "
                              "--ostatnia-proba)");
    return QStringLiteral("%1 z 3").arg(proby);
}

} // namespace

QString opisOchrony(const CardInfo& info)
{
    if (!info.codeProtected)
        return {};
    return QStringLiteral("karta chroniona kodem (%1)").arg(info.family);
}

QString ochronaKarty(ReaderLink& czytnik, std::uint8_t port)
{
    // Asked first, so a link without this capability is never sent the read.
    if (!czytnik.capabilities(port).has(Capability::CardInfo))
        return {};
    CardInfo info;
    return czytnik.readCardInfo(info) == 0 ? opisOchrony(info) : QString();
}

QString opisZablokowanych(const CardInfo& info)
{
    QStringList zakresy;
    int n = 0;
    // Walks the bytes once and closes a range at each gap: with bytes 0 to 3 and 8 locked it
    // yields 0–3, then 8 alone.
    while (n < info.lockableBytes) {
        if (!info.locked(n)) {
            ++n;
            continue;
        }
        const int od = n;
        // Stops on the last locked byte of the run; testing n + 1 against the bound first keeps
        // the index given to locked() below lockableBytes.
        while (n + 1 < info.lockableBytes && info.locked(n + 1))
            ++n;
        zakresy << (od == n ? QString::number(od) : QStringLiteral("%1–%2").arg(od).arg(n));
        ++n;
    }
    return zakresy.isEmpty() ? QStringLiteral("brak") : zakresy.join(QStringLiteral(", "));
}

QStringList opisKarty(const CardInfo& info)
{
    QStringList linie;
    linie << QStringLiteral("Rodzina karty: %1 (%2, %3 B)")
                 .arg(info.family, info.chip)
                 .arg(info.bytes)
          << QStringLiteral("Format: ") + opisFormatu(info);
    if (!info.codeProtected) {
        linie << QStringLiteral("Ochrona: brak – zapis nie wymaga kodu karty");
        return linie;
    }
    linie << QStringLiteral("Ochrona: ") + opisOchrony(info)
          << QStringLiteral("Identyfikator karty: ") +
                 (info.identity.isEmpty() ? QStringLiteral("brak")
                                          : QString::fromLatin1(info.identity.toHex()).toUpper())
          << QStringLiteral("Klucz stanowiska: ") + opisKlucza(info.key)
          << QStringLiteral("Próby kodu: ") + opisProb(info.triesLeft)
          << QStringLiteral("Zablokowane bajty: ") + opisZablokowanych(info);
    return linie;
}
