#pragma once

#include <QFont>

// The window places its controls at fixed pixel positions designed around a narrow 8 pt
// system font. The fonts are given in pixels, and condensed, so that the longest captions
// ("Zapis na kartę serwisową i do pliku" in 177 pixels, the settings labels in front of
// their fields) fit whatever the screen's DPI.
[[nodiscard]] inline QFont czcionkaOkna()
{
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setPixelSize(10);
    return f;
}

// The settings page labels: 12 pt, that is 16 pixels high.
[[nodiscard]] inline QFont czcionkaEtykietUstawien()
{
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setPixelSize(16);
    return f;
}
