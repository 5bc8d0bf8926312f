#pragma once

#include "card/commands.h"

#include <QString>

#include <array>
#include <cstdint>

// One row of the discount table.
struct TPozycjaRabatu
{
    std::uint32_t Prog = 0;   // upper end of the row's range of points, inclusive
    std::uint8_t Procent = 0; // discount in percent

    bool operator==(const TPozycjaRabatu&) const = default;
};

// One service card's data, as the card holds it.
struct TDaneSerwisowe
{
    std::uint16_t Przelicznik = 0;                                // value of one point in grosze
    std::array<TPozycjaRabatu, commands::kDiscountRows> Rabaty{}; // rows 1..10 at indices 0..9
    std::array<std::uint32_t, commands::kGifts> Prezenty{};       // gifts 1..300 at 0..299
    bool Rabat = false;                                           // a discount is granted at sale
    std::uint8_t AktywnyRekord = 0;                               // 0..7
    std::uint8_t Rozkaz = 0; // bits 0..3: gifts, discounts, point value, configuration

    bool operator==(const TDaneSerwisowe&) const = default;
};

// Where the record's bits lie in the configuration and transfer bytes; the other bits of those
// bytes belong to the card and are kept by a write.
inline constexpr std::uint8_t kBitRabatu = 0x01;        // configuration byte 1
inline constexpr std::uint8_t kBityRekordu = 0x07;      // configuration byte 2
inline constexpr std::uint8_t kBityRozkazu = 0x0F;      // transfer byte 2
inline constexpr int kFlagiRozkazu = 4;                 // Rozkaz: one flag per bit
inline constexpr std::uint8_t kPierwszyBajtRozkazu = 1; // transfer byte 1 as every write sends it

// The settings fields' limits: the point value fills the card's 16 bits, the active record its
// 3 bits.
inline constexpr int kMaksPrzelicznika = 0xFFFF;
inline constexpr int kMaksRekordu = kBityRekordu;

// Page texts as the card takes them, read by the padded decimal rule (platform/core/numbers.h:
// blanks around the number allowed). A text that is no whole number gives 0.
// Range end: read as a 64-bit whole number, its low 32 bits.
[[nodiscard]] std::uint32_t progZTekstu(const QString& tekst);
// Percent: read as a 32-bit whole number, its low 8 bits.
[[nodiscard]] std::uint8_t procentZTekstu(const QString& tekst);
// Gift price: read as a 64-bit whole number, its low 32 bits (the card keeps the low 24).
[[nodiscard]] std::uint32_t prezentZTekstu(const QString& tekst);
