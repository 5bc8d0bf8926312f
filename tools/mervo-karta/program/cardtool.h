#pragma once

#include "environment.h"

#include <QStringList>

namespace cardtool {

// mervo-karta with `arguments` (those after the program's name): the exit code.
[[nodiscard]] int run(const QStringList& arguments, const Environment& environment);

} // namespace cardtool
