#pragma once

#include "commands.h"
#include "link/cardheader.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

// How a MERVO card lies in the memory of an I²C EEPROM card (24C01 to 24C16): a header, then
// every item the 21 commands carry at a fixed address, in exactly the bytes the commands carry.
// docs/card-layout.md tells the whole story; this is the one place that knows the addresses.
namespace cardlayout {

// The header: magic, layout version, format, network number, layout size, check.
inline constexpr int kHeaderBytes = 16;
inline constexpr std::array<std::uint8_t, 4> kMagic{'M', 'E', 'R', 'V'};
inline constexpr std::uint8_t kVersion = 1;
inline constexpr int kMagicAt = 0;
inline constexpr int kVersionAt = 4;
inline constexpr int kFormatAt = 5;
inline constexpr int kNetworkAt = 6; // 16 bits, little-endian
inline constexpr int kSizeAt = 8;    // 16 bits, little-endian: the bytes the layout takes
inline constexpr int kCheckAt = 14;  // CRC-16/CCITT-FALSE over bytes 0..13, low byte first

// The bytes each format takes from address 0; a card must hold at least that many.
inline constexpr int kCustomerBytes = 256;
inline constexpr int kServiceBytes = 2048;
inline constexpr int kMasterBytes = 256;
// The largest card of the family (24C16, 16 Kbit).
inline constexpr int kLargestCard = 2048;

[[nodiscard]] constexpr int sizeOf(Format format)
{
    switch (format) {
    case Format::Customer:
        return kCustomerBytes;
    case Format::Service:
        return kServiceBytes;
    case Format::Master:
        return kMasterBytes;
    }
    return 0;
}

// The card kind whose commands a format answers; Status (none) for a MASTER card.
[[nodiscard]] constexpr commands::CardKind kindOf(Format format)
{
    switch (format) {
    case Format::Customer:
        return commands::CardKind::Customer;
    case Format::Service:
        return commands::CardKind::Service;
    case Format::Master:
        break;
    }
    return commands::CardKind::Status;
}

// Where the items of one kind of data start; item n (from 0) lies n item lengths further.
struct Place
{
    commands::Data data;
    std::uint16_t address;
};

// clang-format off
inline constexpr std::array kPlaces{
    Place{commands::Data::StatusByte,        0},     // not on the card
    Place{commands::Data::CardNumber,        0x010}, // customer card
    Place{commands::Data::ExpiryDate,        0x018},
    Place{commands::Data::CustomerName,      0x020},
    Place{commands::Data::Nip,               0x040},
    Place{commands::Data::PointsRecord,      0x050}, // 8 x 4 bytes, to 0x06F
    Place{commands::Data::Gift,              0x060}, // service card: 300 x 3 bytes, to 0x3E3
    Place{commands::Data::DiscountRow,       0x020}, // 10 x 5 bytes, to 0x051
    Place{commands::Data::PointValue,        0x010},
    Place{commands::Data::Configuration,     0x012},
    Place{commands::Data::TransferSelection, 0x014},
};
// clang-format on

// The address of item `index` (from 0) of `data` on a card of its kind.
[[nodiscard]] constexpr int addressOf(commands::Data data, int index)
{
    const commands::Layout& l = commands::layoutOf(data);
    return kPlaces[std::size_t(data)].address + index * l.itemBytes;
}

// The header's 16 bytes for a card of `header`'s format and network.
[[nodiscard]] QByteArray encodeHeader(const Header& header);
// The header at the start of `bytes`; empty when they hold none of this layout: a blank card
// (all FFh or all 00h), a check that fails (a header written halfway), another layout version,
// an unknown format, or a size other than the format's.
[[nodiscard]] std::optional<Header> decodeHeader(const QByteArray& bytes);

// A card of `format` as a fresh one: the header, then every item as a new card has it (customer:
// number 0, expiry date "000000", name and NIP blank, no points; service: all zero); the
// rest of the format's bytes FFh, as an EEPROM comes.
[[nodiscard]] QByteArray formattedImage(const Header& header);

namespace check {

// Every item lies after the header and inside its format's bytes, and the items of one format
// do not overlap.
[[nodiscard]] constexpr bool itemsFit()
{
    for (std::size_t i = 0; i < kPlaces.size(); ++i) {
        if (std::size_t(kPlaces[i].data) != i)
            return false;
    }
    const auto cardOf = [](commands::Data data) {
        for (const commands::Command& c : commands::kAll) {
            if (c.carries == data)
                return c.card;
        }
        return commands::CardKind::Status;
    };
    for (const Place& a : kPlaces) {
        const commands::CardKind kind = cardOf(a.data);
        if (kind == commands::CardKind::Status)
            continue;
        const commands::Layout& la = commands::layoutOf(a.data);
        const int end = a.address + la.items * la.itemBytes;
        const int size = kind == commands::CardKind::Customer ? kCustomerBytes : kServiceBytes;
        if (a.address < kHeaderBytes || end > size)
            return false;
        for (const Place& b : kPlaces) {
            if (&a == &b || cardOf(b.data) != kind)
                continue;
            const commands::Layout& lb = commands::layoutOf(b.data);
            const int endB = b.address + lb.items * lb.itemBytes;
            if (a.address < endB && b.address < end)
                return false;
        }
    }
    return true;
}

static_assert(kPlaces.size() == commands::kLayouts.size()); // a place for every kind of data
static_assert(itemsFit());
static_assert(kCheckAt + 2 == kHeaderBytes);

} // namespace check

} // namespace cardlayout
