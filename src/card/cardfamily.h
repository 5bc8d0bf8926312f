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

namespace check {

// The sizes grow; each is paged in multiples of the write page (or neither is paged); the
// reserved bytes lie before the layout; a header fits the smallest card after its start.
[[nodiscard]] constexpr bool consistent(const Profile& p)
{
    if (p.sizes.empty() || p.reservedBytes < 0 || p.layoutStart < p.reservedBytes ||
        p.layoutStart + cardlayout::kHeaderBytes > p.smallest())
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

} // namespace check

} // namespace cardfamily
