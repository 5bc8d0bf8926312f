#pragma once

#include "card/commands.h"

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>

// One customer card in memory: what a read collects before it goes into the page in one
// piece, and the form in which a write sends the page.
struct TDaneKlienta
{
    std::uint64_t NumerKarty = 0; // 40 significant bits
    QDate DataWaznosci;           // whole day
    QString NazwaKlienta;         // 0..32 characters
    QString NIP;                  // 0..13 characters
    // Element k is card record k + 1.
    std::array<std::uint32_t, commands::kPointsRecords> Punkty{};

    bool operator==(const TDaneKlienta&) const = default;
};
