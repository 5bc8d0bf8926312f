#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1250, the single-byte code page of the data files and of the card texts
// (before the card's own code page 852 conversion). Widgets hold Unicode; convert here.
// Characters Windows-1250 lacks become '?'.
[[nodiscard]] QByteArray toCp1250(QStringView text);
[[nodiscard]] QString fromCp1250(QByteArrayView bytes);

