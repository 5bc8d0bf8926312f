#pragma once

#include <QByteArray>
#include <QString>

// Windows-1250, the single-byte code page of the data files and of the card texts
// (before the card's own code page 852 conversion). Widgets hold Unicode; convert here.
// Characters Windows-1250 lacks become '?'.
[[nodiscard]] QByteArray naCp1250(const QString& text);
[[nodiscard]] QString zCp1250(const QByteArray& bytes);
