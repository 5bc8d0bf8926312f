#pragma once

#include <QtCore/qnamespace.h>

// The original toolkit's code of Enter: 13 in its key handlers (the virtual key of Enter) and in
// its typed-character handlers (the character carriage return) alike, whichever of the two
// Enter keys was pressed.
inline constexpr int kEnterKey = 13;

// A key of Qt's (QKeyEvent::key()) as the toolkit's key handlers are given it: kEnterKey for
// Return and for the keypad's Enter, every other key as Qt numbers it.
[[nodiscard]] constexpr int toolkitKeyCode(int qtKey)
{
    return qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter ? kEnterKey : qtKey;
}
