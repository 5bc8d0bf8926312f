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

// The byte with every capital letter of Windows-1250 turned into its small letter: ASCII
// and the national pairs (A5/B9, C6/E6, CA/EA, A3/B3, D1/F1, D3/F3, 8C/9C, 8F/9F, AF/BF and
// their kin). Every other byte stays as it is. Names compare through it without regard to case.
[[nodiscard]] char toLowerCp1250(char byte);
