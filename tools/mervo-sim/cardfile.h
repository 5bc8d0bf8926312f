#pragma once

#include "link/virtualreader.h"

#include <QString>

// The simulator's card file: the memory of the user's virtual cards, kept between runs.
// Text, one "key=value" line each; byte fields in hex, numbers in decimal lists.
namespace cardfile {

// False when the file is missing or not a card file; `card` is then untouched.
[[nodiscard]] bool load(const QString& path, VirtualCard& card);
// Written to a temporary file first and renamed over the old one.
[[nodiscard]] bool save(const QString& path, const VirtualCard& card);

} // namespace cardfile
