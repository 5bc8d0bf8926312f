#pragma once

#include "card/commands.h"

// Limits of the card data that both card pages share. How many records, gifts and discount
// rows a card holds is the command table's (commands::kPointsRecords, kGifts, kDiscountRows).

// The top value of every points field the operator edits: the points record editor and every
// end of the discount table.
inline constexpr int kMaksPunktow = 999999999;
