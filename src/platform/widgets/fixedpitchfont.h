#pragma once

#include <QFont>

// The font of the fields whose width shows how many characters they take: DejaVu Sans Mono,
// the fixed-pitch face the package depends on (fonts-dejavu-core), whose every character is
// one width; where it is missing, the system's fixed font, at the system's fixed font size.
// Named rather than left to the system's fixed font alone: on some desktops that is a face
// (Noto Sans Mono) which Qt does not take for fixed pitch and which lacks some characters.
[[nodiscard]] QFont fixedPitchFont();
