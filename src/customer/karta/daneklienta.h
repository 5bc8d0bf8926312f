#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>

// One customer card in memory. The page is the working copy; this form only carries a card
// that has been read completely until it goes into the page in one piece.
struct TDaneKlienta
{
    std::uint64_t NumerKarty = 0;          // 40 significant bits
    QDate DataWaznosci;                    // whole day
    QString NazwaKlienta;                  // 0..32 characters
    QString NIP;                           // 0..13 characters
    std::array<std::uint32_t, 8> Punkty{}; // element k is card record k + 1
};
