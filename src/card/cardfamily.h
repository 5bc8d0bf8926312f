#pragma once

#include "cardlayout.h"

#include <array>
#include <span>
#include <string_view>

// A family of memory cards, as the card layer sees it: the sizes its cards come in, how their
// writes are paged, the bytes the chip keeps for itself and where the card layout starts, and
// whether writes need a security code. The reader engine places the layout where the card's
// family says, the PC/SC memory reads a card in as its family allows, the emulator plays a
// card of a family and the simulator makes its card images of the I²C family's largest size.
// How a family is reached through a reader (its card type and pseudo-APDUs) is the reader's
// side of it (src/pcsc/families/familycommands.h).
namespace cardfamily {

// One size a family's cards come in.
struct Size
{
    std::string_view name; // the chip's name, as printed on the card ("24C16")
    int bytes;
    // The chip's own page: one page write keeps its address counter inside it (a write that
    // crosses the page's end wraps to its start). 0: the chip writes byte by byte, unpaged.
    int pageBytes;
};

struct Profile
{
    std::string_view name;
    std::span<const Size> sizes; // smallest first
    // The page a write goes in when nothing else is asked: every size's own page is this or a
    // multiple of it, so a write in such pages never crosses a chip's page. 0: unpaged.
    int writePageBytes;
    // Bytes 0 to reservedBytes - 1 are the chip's own (written at the factory): never written.
    int reservedBytes;
    // Where the card layout (cardlayout.h) starts: its header lies here, every item that far
    // past its address.
    int layoutStart;
    // Writes are executed only after the card's security code was presented since it was
    // powered up.
    bool writesNeedCode;
    // The card answers a write it did not execute as one it did (a protected byte, no code
    // presented): what a write did shows only when the card is read back.
    bool refusesWritesSilently;
    // Bytes 0 to lockableBytes - 1 each have a protection bit that locks the byte for ever
    // (the chip's own bytes locked from the factory); 0: none can be locked.
    int lockableBytes = 0;

    [[nodiscard]] constexpr int largest() const { return sizes.back().bytes; }
    [[nodiscard]] constexpr int smallest() const { return sizes.front().bytes; }
    // The size a card of `bytes` is: the smallest of the family that holds that many (the
    // largest for more).
    [[nodiscard]] constexpr const Size& sizeFor(int bytes) const
    {
        for (const Size& s : sizes) {
            if (bytes <= s.bytes)
                return s;
        }
        return sizes.back();
    }
    // The bytes a card of this family takes for `format` from the layout's start: the format's
    // own (cardlayout::sizeOf), or, where the family's largest card ends before those do but
    // after the format's last item, as far as that card goes (an SLE4442 holds a customer
    // card in the 240 bytes after its layout's start). A card holds the format when it holds
    // layoutStart + formatBytes(format) bytes.
    [[nodiscard]] constexpr int formatBytes(cardlayout::Format format) const
    {
        const int room = largest() - layoutStart;
        const int bytes = cardlayout::sizeOf(format);
        return bytes > room && cardlayout::itemsEnd(format) <= room ? room : bytes;
    }
    // The bytes of the size called `chip` ("24C02"); 0 for a name the family has not.
    [[nodiscard]] constexpr int bytesOf(std::string_view chip) const
    {
        for (const Size& s : sizes) {
            if (s.name == chip)
                return s.bytes;
        }
        return 0;
    }
};

// I²C EEPROM cards, 24C01 to 24C16 (1 to 16 Kbit): pages of 8 bytes up to 256-byte cards and
// of 16 above, nothing reserved, the layout from address 0, writes without a code.
inline constexpr std::array kI2cSizes{
    Size{"24C01", 128, 8},   Size{"24C02", 256, 8},   Size{"24C04", 512, 16},
    Size{"24C08", 1024, 16}, Size{"24C16", 2048, 16},
};
inline constexpr Profile kI2c{
    .name = "I2C",
    .sizes = kI2cSizes,
    .writePageBytes = 8,
    .reservedBytes = 0,
    .layoutStart = 0,
    .writesNeedCode = false,
    .refusesWritesSilently = false,
};

// SLE4442 and SLE5542 (the same to a reader): 256 bytes written byte by byte; bytes 0 to 3 hold
// the chip's answer to reset, locked from the factory; 32 protection bits lock bytes 0 to 31
// for ever, one by one; writes are executed only after the card's 3-byte code was presented
// since it was powered, and a write it does not execute is answered as one it did. The card's
// identity and key check lie in bytes 4 to 15 (cardprotection.h), the layout from byte 16, its
// header in bytes 16 to 31 where the protection bits reach it.
inline constexpr std::array kSle4442Sizes{Size{"SLE4442", 256, 0}};
inline constexpr Profile kSle4442{
    .name = "SLE4442",
    .sizes = kSle4442Sizes,
    .writePageBytes = 0,
    .reservedBytes = 4,
    .layoutStart = 16,
    .writesNeedCode = true,
    .refusesWritesSilently = true,
    .lockableBytes = 32,
};

namespace check {

// The sizes grow; each is paged in multiples of the write page (or neither is paged); the
// reserved bytes lie before the layout; a header fits the smallest card after its start; the
// lockable bytes, where there are any, take in the reserved ones and fit the smallest card.
[[nodiscard]] constexpr bool consistent(const Profile& p)
{
    if (p.sizes.empty() || p.reservedBytes < 0 || p.layoutStart < p.reservedBytes ||
        p.layoutStart + cardlayout::kHeaderBytes > p.smallest() || p.lockableBytes < 0 ||
        (p.lockableBytes > 0 && p.lockableBytes < p.reservedBytes) ||
        p.lockableBytes > p.smallest())
        return false;
    int previous = 0;
    for (const Size& s : p.sizes) {
        if (s.bytes <= previous || (s.pageBytes == 0) != (p.writePageBytes == 0) ||
            (s.pageBytes != 0 && s.pageBytes % p.writePageBytes != 0))
            return false;
        previous = s.bytes;
    }
    return true;
}

static_assert(consistent(kI2c));
// The largest I²C card holds every format.
static_assert(kI2c.largest() >= kI2c.layoutStart + cardlayout::kServiceBytes);
static_assert(kI2c.largest() >= kI2c.layoutStart + cardlayout::kCustomerBytes);
static_assert(kI2c.formatBytes(cardlayout::Format::Customer) == cardlayout::kCustomerBytes);
static_assert(kI2c.formatBytes(cardlayout::Format::Service) == cardlayout::kServiceBytes);

static_assert(consistent(kSle4442));
// An SLE4442 holds a customer card, its header where the protection bits reach it; never a
// service card.
static_assert(kSle4442.layoutStart + cardlayout::kHeaderBytes <= kSle4442.lockableBytes);
static_assert(kSle4442.formatBytes(cardlayout::Format::Customer) == 240);
static_assert(kSle4442.formatBytes(cardlayout::Format::Service) == cardlayout::kServiceBytes);
static_assert(kSle4442.largest() <
              kSle4442.layoutStart + kSle4442.formatBytes(cardlayout::Format::Service));

} // namespace check

} // namespace cardfamily
