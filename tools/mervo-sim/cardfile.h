#pragma once

#include "simulator/simulatorcontrol.h"
#include "simulator/virtualreader.h"

#include <QString>

// The simulator's card file: the memory of the user's virtual cards, kept between runs.
// Text, one "key=value" line each; byte fields in hex, numbers in decimal lists.
namespace cardfile {

// False when the file is missing or not a card file; `card` is then untouched.
[[nodiscard]] bool load(const QString& path, VirtualCard& card);
// Written to a temporary file first and renamed over the old one.
[[nodiscard]] bool save(const QString& path, const VirtualCard& card);

// A simulator's cards: the wallet from the card file `path` when there is one (a word on
// standard error when it is not a card file), saved to it whenever a card is kept (empty path:
// not kept between runs); then the first card put in, a word of the command language. False
// with `error` for an unknown word.
[[nodiscard]] bool startCards(SimulatorControl& control, const QString& path, const QString& insert,
                              QString& error);

} // namespace cardfile
