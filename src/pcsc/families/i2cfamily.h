#pragma once

#include "familycommands.h"

#include <cstdint>

// The I²C family (cardfamily::kI2c: 24C01 to 24C16) in readers of the ACR38/ACR39 family:
// card type 01h, the page size to write in (FF 01 00 00 01 CODE: 03h 8 bytes, the default after
// insertion and power-up, to 07h 128 bytes), read FF B0 and write FF D0. The readers make up an
// ATR of their own for these cards (3B 04 49 32 43 2E, "I2C.", on some), which says nothing
// for certain, so a card of no known ATR is probed for this family.
namespace i2c {

inline constexpr std::uint8_t kCardType = 0x01;
inline constexpr std::uint8_t kSelectPageSize = 0x01;
inline constexpr std::uint8_t kPage8 = 0x03;
inline constexpr std::uint8_t kPage128 = 0x07;
[[nodiscard]] constexpr int pageBytes(std::uint8_t code)
{
    return 8 << (code - kPage8);
}
[[nodiscard]] QByteArray selectPageSize(std::uint8_t code);

} // namespace i2c

class I2cCommands final : public FamilyCommands
{
public:
    [[nodiscard]] const cardfamily::Profile& profile() const override { return cardfamily::kI2c; }
    [[nodiscard]] std::uint8_t cardType() const override { return i2c::kCardType; }
    [[nodiscard]] bool givesAtr(const QByteArray& atr) const override;
    [[nodiscard]] bool probed() const override { return true; }
    [[nodiscard]] QByteArray atr() const override;
    // The page size of the profile's write pages (8 bytes): a write never crosses a chip's page.
    [[nodiscard]] KodBledu beforeWrites(const CardChannel& card) const override;
    [[nodiscard]] CardRequest request(const apdu::Parts& command) const override;
};
