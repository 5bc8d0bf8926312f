#pragma once

#include <QString>

#include <array>
#include <cstdint>

// One row of the discount table.
struct TPozycjaRabatu
{
    std::uint32_t Prog = 0;   // upper end of the row's range of points, inclusive
    std::uint8_t Procent = 0; // discount in percent
};

// One service card's data. The service page is the working copy; this record is the form the
// card routines move it in.
struct TDaneSerwisowe
{
    std::uint16_t Przelicznik = 0;             // value of one point in grosze
    std::array<TPozycjaRabatu, 10> Rabaty{};   // rows 1..10 at indices 0..9
    std::array<std::uint32_t, 300> Prezenty{}; // gifts 1..300 at indices 0..299
    bool Rabat = false;                        // a discount is granted at sale
    std::uint8_t AktywnyRekord = 0;            // 0..7
    std::uint8_t Rozkaz = 0; // bits 0..3: gifts, discounts, point value, configuration
};

// Page texts as the card takes them, read by the padded decimal rule (platform/core/numbers.h:
// blanks around the number allowed). A text that is no whole number gives 0.
// Range end: read as a 64-bit whole number, its low 32 bits.
[[nodiscard]] std::uint32_t ProgZTekstu(const QString& tekst);
// Percent: read as a 32-bit whole number, its low 8 bits.
[[nodiscard]] std::uint8_t ProcentZTekstu(const QString& tekst);
// Gift price: read as a 64-bit whole number, its low 32 bits (the card keeps the low 24).
[[nodiscard]] std::uint32_t PrezentZTekstu(const QString& tekst);
