#include "fixedpitchfont.h"

#include <QFontDatabase>
#include <QStringList>

QFont fixedPitchFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QStringList families = font.families();
    if (families.isEmpty())
        families.append(font.family());
    // Qt takes the first family of the list that is installed.
    families.prepend(QStringLiteral("DejaVu Sans Mono"));
    font.setFamilies(families);
    font.setFixedPitch(true);
    return font;
}
