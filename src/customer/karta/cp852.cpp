/*
 * Translates text byte by byte between two code pages, using two 256-entry tables built at compile
 * time from one list of letter pairs. Each table serves one direction, and both public functions
 * run the same lookup loop with their own table.
 */
#include "cp852.h"

#include <array>
#include <cstdint>
#include <utility>

namespace {

// Windows-1250 code, code page 852 code.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 18> kPolskieLitery{{
    {165, 164}, // Ą
    {198, 143}, // Ć
    {202, 168}, // Ę
    {163, 157}, // Ł
    {209, 227}, // Ń
    {211, 224}, // Ó
    {140, 151}, // Ś
    {143, 141}, // Ź
    {175, 189}, // Ż
    {185, 165}, // ą
    {230, 134}, // ć
    {234, 169}, // ę
    {179, 136}, // ł
    {241, 228}, // ń
    {243, 162}, // ó
    {156, 152}, // ś
    {159, 171}, // ź
    {191, 190}, // ż
}};

using Tablica = std::array<std::uint8_t, 256>;

constexpr Tablica zbuduj(bool doCp852)
{
    Tablica t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<std::uint8_t>(i);
    // Entries outside the list keep their own code, so the directions are not exact inverses: byte
    // 164 stays 164 on the way to 852, but comes back as 165.
    for (const auto& [cp1250, cp852] : kPolskieLitery) {
        if (doCp852)
            t[cp1250] = cp852;
        else
            t[cp852] = cp1250;
    }
    return t;
}

constexpr Tablica kTablicaDo852 = zbuduj(true);
constexpr Tablica kTablicaZ852 = zbuduj(false);

QByteArray przetlumacz(const QByteArray& tekst, const Tablica& tablica)
{
    QByteArray wynik(tekst.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < tekst.size(); ++i)
        wynik[i] = static_cast<char>(tablica[static_cast<std::uint8_t>(tekst[i])]);
    return wynik;
}

} // namespace

QByteArray DoCP852(const QByteArray& cp1250)
{
    return przetlumacz(cp1250, kTablicaDo852);
}

QByteArray ZCP852(const QByteArray& cp852)
{
    return przetlumacz(cp852, kTablicaZ852);
}
