#pragma once

#include "link/readerlink.h"
#include "link/status.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// What the connect command found: the lines for the status box, in order, and the port
// whose entry the port list is to select (0: the selection stays).
struct WynikPolaczenia
{
    QStringList linie;
    std::uint8_t portDoWybrania = 0;
};

// The connect command "Połącz". It forgets the remembered port, then either searches ports 1
// to 9 (automatycznie) or tests the port the port box names: its text reads "COM N", the
// fifth character is the digit, and nothing is tried while the box is disabled (wlaczony
// false). Only the search remembers the port it finds.
[[nodiscard]] WynikPolaczenia polaczZCzytnikiem(ReaderLink& czytnik, bool automatycznie,
                                                const QString& tekstPortu, bool wlaczony);

// The lines that follow the detection line for a status byte: service mode, the card, a
// wrong network number.
[[nodiscard]] QStringList opisStatusu(StatusCzytnika status);
