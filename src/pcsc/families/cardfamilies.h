#pragma once

#include "familycommands.h"

#include <QByteArray>

#include <span>

// The families of memory cards the PC/SC side knows, each a profile with its commands: the
// PC/SC memory picks a card's family from them, the emulator plays one of them.
namespace cardfamilies {

// Every family, in the order in which a card whose ATR no family claims is probed. The first
// is the default: the one the emulator plays unless told, and the one a memory says before it
// has recognised a card.
[[nodiscard]] std::span<const FamilyCommands* const> all();
[[nodiscard]] const FamilyCommands& first();

// The family among `families` whose cards give `atr`; null when none claims it.
[[nodiscard]] const FamilyCommands* claiming(std::span<const FamilyCommands* const> families,
                                             const QByteArray& atr);

} // namespace cardfamilies
