#pragma once

#include "commands.h"
#include "link/cardheader.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

// How a MERVO card lies in the memory of a memory card, from where its family's layout starts
// (cardfamily.h; address 0 on an I²C EEPROM card): a header, then every item of every kind of
// data of the command table at a fixed address, in exactly the bytes the commands carry. The
// addresses here count from the layout's start. docs/card-layout.md tells the whole story;
// this is the one place that knows the addresses.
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
// The version byte while the card is being formatted: formatting first writes the magic with
// this version (no valid header: a card of unknown format) and the new header's version last
// of all, so that a card it left halfway is told for one.
inline constexpr std::uint8_t kFormattingVersion = 0xFF;

// The bytes each format takes from the layout's start; a card must hold at least that many
// after it. The sizes the cards come in are their family's (cardfamily.h).
inline constexpr int kCustomerBytes = 256;
inline constexpr int kServiceBytes = 2048;
inline constexpr int kMasterBytes = 256;

// The expiry date a fresh customer card carries (ASCII digits yymmdd): 1 January 2000, a date
// that has passed, so that a card nobody has issued yet reads without a complaint about its
// date and is not taken for a valid one.
inline constexpr std::array<char, 6> kFreshExpiryDate{'0', '0', '0', '1', '0', '1'};
static_assert(kFreshExpiryDate.size() == commands::layoutOf(commands::Data::ExpiryDate).itemBytes);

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

// Where the last item of a format ends, from the layout's start (the header's end for a MASTER
// card, which holds no item): a card that ends before its format's bytes do (cardfamily.h,
// Profile::formatBytes) still holds the format when it holds this much.
[[nodiscard]] constexpr int itemsEnd(Format format);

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

// Where the items of one kind of data start on the card that holds them; item n (from 0) lies
// n item lengths further. A kind the reader makes itself (the status byte) has no place.
struct Place
{
    commands::Data data;
    std::optional<std::uint16_t> address; // empty: on no card
};

// One line for every kind of data, at its enumerator's index.
// clang-format off
inline constexpr std::array kPlaces{
    Place{commands::Data::StatusByte,        std::nullopt}, // the reader's own
    Place{commands::Data::CardNumber,        0x010},        // customer card
    Place{commands::Data::ExpiryDate,        0x018},
    Place{commands::Data::CustomerName,      0x020},
    Place{commands::Data::Nip,               0x040},
    Place{commands::Data::PointsRecord,      0x050},        // 8 x 4 bytes, to 0x06F
    Place{commands::Data::Gift,              0x060},        // service card: 300 x 3 bytes, to 0x3E3
    Place{commands::Data::DiscountRow,       0x020},        // 10 x 5 bytes, to 0x051
    Place{commands::Data::PointValue,        0x010},
    Place{commands::Data::Configuration,     0x012},
    Place{commands::Data::TransferSelection, 0x014},
};
// clang-format on

constexpr int itemsEnd(Format format)
{
    int end = kHeaderBytes;
    for (const Place& p : kPlaces) {
        const commands::Layout& l = commands::kLayouts[std::size_t(p.data)];
        if (p.address && l.card == kindOf(format))
            end = std::max(end, *p.address + l.items * l.itemBytes);
    }
    return end;
}

// The tables a walk over a card's items reads: every kind of data with its layout and its
// place, each at its enumerator's index. The program has one pair (the default); a test may
// give others, to show what a walk does with a kind the program does not have yet.
struct Tables
{
    std::span<const commands::Layout> layouts = commands::kLayouts;
    std::span<const Place> places = kPlaces;
};

// The address of item `index` (from 0) of `data` on a card of its kind; `data` must have a
// place on a card.
[[nodiscard]] constexpr int addressOf(commands::Data data, int index, const Tables& tables = {})
{
    const commands::Layout& l = tables.layouts[std::size_t(data)];
    return *tables.places[std::size_t(data)].address + index * l.itemBytes;
}

// Calls each(layout, index) for every item a card of `kind` holds: every kind of data with a
// place on that card, whatever commands read or write it, in the order of the tables.
template <typename Each>
constexpr void forEachItem(commands::CardKind kind, Each&& each, const Tables& tables = {})
{
    for (const Place& p : tables.places) {
        const commands::Layout& l = tables.layouts[std::size_t(p.data)];
        if (!p.address || l.card != kind)
            continue;
        for (int i = 0; i < l.items; ++i)
            each(l, i);
    }
}

// The header's 16 bytes for a card of `header`'s format and network.
[[nodiscard]] QByteArray encodeHeader(const Header& header);
// The header at the start of `bytes`; empty when they hold none of this layout: a blank card
// (all FFh or all 00h), a check that fails (a header written halfway), another layout version,
// an unknown format, or a size other than the format's.
[[nodiscard]] std::optional<Header> decodeHeader(const QByteArray& bytes);
// The 16 bytes formatting writes over the old header before anything else: the magic, then
// kFormattingVersion and FFh.
[[nodiscard]] QByteArray formattingHeader();
// What `bytes` hold as formatting sees them (the bytes a format takes, from the layout's start,
// or as many of them as the card has): a valid header; the magic with kFormattingVersion (a
// card formatting left halfway: nothing, whatever its items hold); the magic with a header
// that fails, and why; no magic, and every byte FFh or 00h (blank: nothing); or no magic and
// data (the first byte that is neither). Found::cardBytes and neededBytes are left 0.
[[nodiscard]] Found examine(const QByteArray& bytes);

// A card of `format` as a fresh one: the header, then every item as a new card has it (customer:
// number 0, expiry date kFreshExpiryDate, name and NIP blank, no points; service: all zero);
// the rest of the format's bytes FFh, as an EEPROM comes.
[[nodiscard]] QByteArray formattedImage(const Header& header, const Tables& tables = {});

namespace check {

// Every kind of data has its layout and place at its index, and a place exactly when a card
// holds it; every item lies after the header and inside its format's bytes, and the items of
// one format do not overlap.
[[nodiscard]] constexpr bool itemsFit(const Tables& tables = {})
{
    if (tables.places.size() != tables.layouts.size())
        return false;
    for (std::size_t i = 0; i < tables.places.size(); ++i) {
        const commands::Layout& l = tables.layouts[i];
        const Place& p = tables.places[i];
        if (std::size_t(p.data) != i || std::size_t(l.data) != i ||
            p.address.has_value() != (l.card != commands::CardKind::Status))
            return false;
    }
    const auto endOf = [&tables](const Place& p) {
        const commands::Layout& l = tables.layouts[std::size_t(p.data)];
        return *p.address + l.items * l.itemBytes;
    };
    for (const Place& a : tables.places) {
        const commands::CardKind kind = tables.layouts[std::size_t(a.data)].card;
        if (!a.address)
            continue;
        const int size = kind == commands::CardKind::Customer ? kCustomerBytes : kServiceBytes;
        if (*a.address < kHeaderBytes || endOf(a) > size)
            return false;
        for (const Place& b : tables.places) {
            if (&a == &b || !b.address || tables.layouts[std::size_t(b.data)].card != kind)
                continue;
            if (*a.address < endOf(b) && *b.address < endOf(a))
                return false;
        }
    }
    return true;
}

static_assert(kPlaces.size() == commands::kLayouts.size()); // a place for every kind of data
static_assert(itemsFit());
static_assert(kCheckAt + 2 == kHeaderBytes);
static_assert(itemsEnd(Format::Customer) == 0x070);
static_assert(itemsEnd(Format::Service) == 0x3E4);
static_assert(itemsEnd(Format::Master) == kHeaderBytes);

} // namespace check

} // namespace cardlayout
