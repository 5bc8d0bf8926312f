// The byte layouts are the command table's (card/commands.h); numbers are packed by
// card/bytes.h.

#include "service/karta/rozkazyserwisowe.h"

#include "card/bytes.h"
#include "card/commands.h"
#include "service/karta/daneserwisowe.h"

#include <QByteArray>

namespace {

using commands::Command;

// A discount row's item: the end, then the percent.
constexpr int kBajtyProgu = sizeof(TPozycjaRabatu::Prog);
// kBajtyProgu also serves as the offset of the percent byte, so a width changed only in the struct
// or only in the command table stops the build here instead of shifting that byte.
static_assert(kBajtyProgu + sizeof(TPozycjaRabatu::Procent) ==
              commands::layoutOf(commands::Data::DiscountRow).itemBytes);
static_assert(sizeof(TDaneSerwisowe::Przelicznik) ==
              commands::layoutOf(commands::Data::PointValue).itemBytes);

// The item number as the command sends it, ahead of the item's bytes.
QByteArray numerPozycji(const Command& rozkaz, int numer)
{
    // The width comes from the command's own layout because gift numbers run to 300, which one
    // byte can't hold. The number goes out as given, counted from 1 and unchecked.
    return bytes::toLeBytes(std::uint64_t(numer), rozkaz.layout().numberBytes);
}

// A read of the item's bytes; `odpowiedz` receives them when the code is 0.
KodBledu czytaj(ReaderLink& czytnik, const Command& rozkaz, int numer, QByteArray& odpowiedz)
{
    return commands::run(czytnik, rozkaz, numerPozycji(rozkaz, numer), &odpowiedz);
}

// A read of two single bytes (configuration, transfer selection).
KodBledu czytajDwaBajty(ReaderLink& czytnik, const Command& rozkaz, std::uint8_t& bajt1,
                        std::uint8_t& bajt2)
{
    // The reply lands in a local buffer first, so on a nonzero code the caller's two bytes keep
    // their old values.
    QByteArray odpowiedz;
    const KodBledu kod = commands::run(czytnik, rozkaz, {}, &odpowiedz);
    if (kod == 0) {
        // Both at() calls rely on code 0 meaning that at least two bytes arrived.
        bajt1 = std::uint8_t(odpowiedz.at(0));
        bajt2 = std::uint8_t(odpowiedz.at(1));
    }
    return kod;
}

QByteArray dwaBajty(std::uint8_t bajt1, std::uint8_t bajt2)
{
    // The first operand has to be a QByteArray: two plain chars would be added as integers. Bytes
    // 1 and 2 give the sequence 01 02.
    return QByteArray(1, char(bajt1)) + char(bajt2);
}

} // namespace

KodBledu CzytajPrezent(ReaderLink& czytnik, int numer, std::uint32_t& punkty)
{
    QByteArray odpowiedz;
    const KodBledu kod = czytaj(czytnik, commands::kReadGift, numer, odpowiedz);
    // The value is as wide as the reply, low byte first; a three-byte reply leaves the top eight
    // bits of punkty zero.
    if (kod == 0)
        punkty = std::uint32_t(bytes::getLe(odpowiedz, 0, int(odpowiedz.size())));
    return kod;
}

KodBledu CzytajPozycjeRabatu(ReaderLink& czytnik, int numer, std::uint32_t& prog,
                             std::uint8_t& procent)
{
    QByteArray odpowiedz;
    const KodBledu kod = czytaj(czytnik, commands::kReadDiscountRow, numer, odpowiedz);
    if (kod == 0) {
        // Splits the item at kBajtyProgu: the bytes before it are the end, the byte at it the
        // percent. ZapiszPozycjeRabatu joins them in the same order, so the two must change
        // together.
        prog = std::uint32_t(bytes::getLe(odpowiedz, 0, kBajtyProgu));
        procent = std::uint8_t(odpowiedz.at(kBajtyProgu));
    }
    return kod;
}

KodBledu CzytajPrzelicznik(ReaderLink& czytnik, std::uint16_t& przelicznik)
{
    QByteArray odpowiedz;
    const KodBledu kod = commands::run(czytnik, commands::kReadPointValue, {}, &odpowiedz);
    if (kod == 0)
        przelicznik = std::uint16_t(bytes::getLe(odpowiedz, 0, int(odpowiedz.size())));
    return kod;
}

KodBledu CzytajKonfiguracje(ReaderLink& czytnik, std::uint8_t& bajt1, std::uint8_t& bajt2)
{
    return czytajDwaBajty(czytnik, commands::kReadConfiguration, bajt1, bajt2);
}

KodBledu CzytajRozkaz(ReaderLink& czytnik, std::uint8_t& bajt1, std::uint8_t& bajt2)
{
    return czytajDwaBajty(czytnik, commands::kReadTransferSelection, bajt1, bajt2);
}

KodBledu ZapiszPrezent(ReaderLink& czytnik, int numer, std::uint32_t punkty)
{
    const Command& rozkaz = commands::kWriteGift;
    // Packing to the item's width drops the higher bits without an error: 0x01000005 reaches the
    // card as 5. A read-back must therefore be compared with the masked value, as postacNaKarcie
    // provides.
    return commands::run(czytnik, rozkaz,
                         numerPozycji(rozkaz, numer) +
                             bytes::toLeBytes(punkty, rozkaz.layout().itemBytes));
}

KodBledu ZapiszPozycjeRabatu(ReaderLink& czytnik, int numer, std::uint32_t prog,
                             std::uint8_t procent)
{
    const Command& rozkaz = commands::kWriteDiscountRow;
    // The appended char adds exactly one byte, the percent, after the number and the end.
    return commands::run(czytnik, rozkaz,
                         numerPozycji(rozkaz, numer) + bytes::toLeBytes(prog, kBajtyProgu) +
                             char(procent));
}

KodBledu ZapiszPrzelicznik(ReaderLink& czytnik, std::uint16_t przelicznik)
{
    const Command& rozkaz = commands::kWritePointValue;
    return commands::run(czytnik, rozkaz, bytes::toLeBytes(przelicznik, rozkaz.layout().itemBytes));
}

KodBledu ZapiszKonfiguracje(ReaderLink& czytnik, std::uint8_t bajt1, std::uint8_t bajt2)
{
    return commands::run(czytnik, commands::kWriteConfiguration, dwaBajty(bajt1, bajt2));
}

KodBledu ZapiszRozkaz(ReaderLink& czytnik, std::uint8_t bajt1, std::uint8_t bajt2)
{
    return commands::run(czytnik, commands::kWriteTransferSelection, dwaBajty(bajt1, bajt2));
}
