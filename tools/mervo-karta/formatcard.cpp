// formatuj: a blank memory card made a fresh customer or service card for the station's
// network, through the reader link's header read and formatting. What a valid header is, what
// a fresh card holds and what counts as data on a card are the card library's; this file only
// decides whether to format (--nadpisz), and tells how it went.
#include "cardcommands.h"
#include "session.h"

#include "customer/karta/kartaklienta.h"

#include <optional>

namespace cardtool {

namespace {

using cardlayout::Format;
using cardlayout::Found;
using cardlayout::Header;

// A format's card as a header names it.
QString cardOf(Format format)
{
    switch (format) {
    case Format::Customer:
        return QStringLiteral("karta klienta");
    case Format::Service:
        return QStringLiteral("karta serwisowa");
    case Format::Master:
        return QStringLiteral("karta MASTER");
    }
    return {};
}

// A format's card in the genitive: "karty klienta", "karty serwisowej", "karty MASTER"; for
// the card formatuj makes too.
QString cardToMake(Format format)
{
    switch (format) {
    case Format::Customer:
        break;
    case Format::Service:
        return QStringLiteral("karty serwisowej");
    case Format::Master:
        return QStringLiteral("karty MASTER");
    }
    return QStringLiteral("karty klienta");
}

// The work on a card of `format`, as the messages name it ("formatowanie karty klienta").
QString workOn(Format format)
{
    return QStringLiteral("formatowanie ") + cardToMake(format);
}

// " nr 123 (JAN KOWALSKI)": a customer card's number and name, read with the card routines;
// empty when they cannot be read.
QString customerCard(const Session& s)
{
    std::uint64_t number = 0;
    QString name;
    if (czytajNumerINazwe(s.link, number, name) != 0)
        return {};
    const QString text = QStringLiteral(" nr %1").arg(number);
    return name.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, name);
}

// What a formatted card holds: its format and network number, and for a customer card of the
// station's network also its number and name.
QString holds(const Session& s, const Header& header, std::uint16_t network)
{
    QString text = cardOf(header.format);
    if (header.format == Format::Customer && header.network == network)
        text += customerCard(s);
    return text + QStringLiteral(", numer sieci %1").arg(header.network);
}

// "128 bajtów", "2 bajty", "1 bajt".
QString bytesText(int n)
{
    const int tens = n % 100;
    const QString word = n == 1 ? QStringLiteral("bajt")
                         : n % 10 >= 2 && n % 10 <= 4 && (tens < 12 || tens > 14)
                             ? QStringLiteral("bajty")
                             : QStringLiteral("bajtów");
    return QStringLiteral("%1 %2").arg(n).arg(word);
}

// A card of the format a header's byte names; "format 07h" for one the layout has not.
QString cardOfByte(std::uint8_t format)
{
    if (format >= std::uint8_t(Format::Customer) && format <= std::uint8_t(Format::Master))
        return cardOf(Format(format));
    return QStringLiteral("format %1h")
        .arg(QString::number(format, 16).rightJustified(2, QLatin1Char('0')).toUpper());
}

// What formatting found on a card that is not blank, for a station of `network`.
QString heldThere(const Found& found)
{
    const QString saysCard =
        QStringLiteral("%1, numer sieci %2").arg(cardOfByte(found.formatByte)).arg(found.network);
    switch (found.held) {
    case Found::Held::Nothing:
        break;
    case Found::Held::Header:
        return QStringLiteral("nagłówek %1, numer sieci %2, na karcie za małej na ten format (%3)")
            .arg(cardToMake(found.header.format))
            .arg(found.header.network)
            .arg(bytesText(found.cardBytes));
    case Found::Held::BrokenHeader:
        switch (found.fault) {
        case cardlayout::HeaderFault::Version:
            return QStringLiteral("nagłówek innej wersji układu karty (%1)").arg(found.version);
        case cardlayout::HeaderFault::Format:
            return QStringLiteral("nagłówek nieznanego formatu (%1)")
                .arg(cardOfByte(found.formatByte));
        case cardlayout::HeaderFault::Size:
            return QStringLiteral("nagłówek z rozmiarem niezgodnym z formatem (%1)").arg(saysCard);
        case cardlayout::HeaderFault::None:
        case cardlayout::HeaderFault::Check:
            break;
        }
        return QStringLiteral("nagłówek z błędną sumą kontrolną (%1)").arg(saysCard);
    case Found::Held::Data:
        return QStringLiteral("nie ma nagłówka, ale ma dane od adresu %1h")
            .arg(QString::number(found.dataAt, 16).rightJustified(3, QLatin1Char('0')).toUpper());
    }
    return {};
}

// Why the reader cannot format: a reader that does not reach the card's memory (serial), as
// the link says of its port (Capability::CardHeader, Capability::CardFormat).
QString cannotFormat(const QString& what)
{
    return QStringLiteral("%1: %2 – czytnik na porcie COM%3 nie sięga do pamięci karty; kartę "
                          "sformatuje czytnik kart pamięciowych PC/SC (--port N=pcsc)")
        .arg(what, readerError(kCodeNoCardMemory))
        .arg(NumerPortu);
}

// Why formatCard did not get through. Only a failure after the first write may have left the
// card formatted in part; one before it left the card as it was.
QString formatFailure(const QString& what, Format format, KodBledu code, const Found& found)
{
    if (!found.kept)
        return QStringLiteral(
                   "%1: odczytana ponownie po formatowaniu karta nie zawiera tego, co na "
                   "nią zapisano – ma mniej pamięci, niż pokazuje czytnik, albo jest "
                   "uszkodzona")
            .arg(what);
    if (code == kCodeOutOfRange && found.cardBytes > 0)
        return QStringLiteral("%1: karta ma za mało pamięci na format %2: %3, a potrzeba %4 (%5)")
            .arg(what, cardToMake(format), bytesText(found.cardBytes))
            .arg(found.neededBytes)
            .arg(readerError(code));
    if (code == kCodeOutOfRange)
        return QStringLiteral("%1: karta ma za mało pamięci na format %2 (%3)")
            .arg(what, cardToMake(format), readerError(code));
    if (!found.written)
        return QStringLiteral("%1: %2").arg(what, readerError(code));
    return QStringLiteral("%1 przerwane: %2; karta mogła zostać sformatowana tylko częściowo – "
                          "sformatuj ją ponownie")
        .arg(what, readerError(code));
}

// The header read back after formatting must be the one asked for; the exit code.
int checked(const Session& s, const Header& asked)
{
    const QString what = workOn(asked.format);
    std::optional<Header> header;
    if (const KodBledu code = s.link.readCardHeader(header); code != 0) {
        s.error(QStringLiteral("%1: nie można sprawdzić nagłówka po formatowaniu: %2")
                    .arg(what, readerError(code)));
        return kExitError;
    }
    const QString wanted =
        QStringLiteral("%1, numer sieci %2").arg(cardOf(asked.format)).arg(asked.network);
    if (!header) {
        s.error(QStringLiteral("%1: po formatowaniu karta nie ma ważnego nagłówka – sformatuj ją "
                               "ponownie")
                    .arg(what));
        return kExitError;
    }
    if (*header != asked) {
        s.error(QStringLiteral("%1: po formatowaniu nagłówek karty to „%2, numer sieci %3”, "
                               "oczekiwano „%4”")
                    .arg(what, cardOf(header->format))
                    .arg(header->network)
                    .arg(wanted));
        return kExitError;
    }
    s.result(QStringLiteral("Sformatowano kartę %1 dla sieci %2.")
                 .arg(asked.format == Format::Service ? QStringLiteral("serwisową")
                                                      : QStringLiteral("klienta"))
                 .arg(asked.network));
    return kExitOk;
}

} // namespace

int runFormat(const Session& s)
{
    const Header asked{s.options.format, s.options.network.value_or(0)};
    const QString what = workOn(asked.format);
    // A blank card is a card of unknown format to the status command: any card will do here.
    TRodzajKarty kind = rkBrakKarty;
    if (!s.findReader(kind))
        return kExitError;
    s.mark(QStringLiteral("%1 dla sieci %2").arg(what).arg(asked.network));
    const Capabilities reader = s.link.capabilities(NumerPortu);
    if (!reader.has(Capability::CardHeader) || !reader.has(Capability::CardFormat)) {
        s.error(cannotFormat(what));
        return kExitError;
    }

    std::optional<Header> header;
    if (const KodBledu code = s.link.readCardHeader(header); code != 0) {
        s.error(QStringLiteral("%1: %2").arg(what, readerError(code)));
        return kExitError;
    }
    if (header) {
        const QString held = holds(s, *header, asked.network);
        if (!s.options.reformat) {
            s.error(QStringLiteral("karta jest już sformatowana: %1 – użyj --nadpisz, aby "
                                   "sformatować ją od nowa (jej dane przepadną)")
                        .arg(held));
            return kExitError;
        }
        s.info(QStringLiteral("Karta była już sformatowana: %1 – formatowanie od nowa "
                              "(--nadpisz).")
                   .arg(held));
    }

    Found found;
    const cardlayout::Overwrite overwrite =
        s.options.reformat ? cardlayout::Overwrite::Anything : cardlayout::Overwrite::BlankOnly;
    const KodBledu code = s.link.formatCard(asked.format, overwrite, found);
    const bool notBlank = found.held != Found::Held::Nothing && !header;
    if (code == kCodeWrongCardKind && notBlank) {
        s.error(QStringLiteral("karta nie jest pusta: %1 – użyj --nadpisz, aby sformatować ją od "
                               "nowa (jej dane przepadną)")
                    .arg(heldThere(found)));
        return kExitError;
    }
    if (code != 0) {
        s.error(formatFailure(what, asked.format, code, found));
        return kExitError;
    }
    if (notBlank)
        s.info(QStringLiteral("Karta nie była pusta: %1 – formatowanie od nowa (--nadpisz).")
                   .arg(heldThere(found)));
    return checked(s, asked);
}

} // namespace cardtool
