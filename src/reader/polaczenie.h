#pragma once

#include "card/status.h"
#include "link/readerlink.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// What the connect command found: the lines for the status box, in order, and the port
// whose entry the port list is to select (0: the selection stays).
struct WynikPolaczenia
{
    QStringList linie;
    std::uint8_t portDoWybrania = 0;
};

// The connect command "Połącz". It forgets the remembered port, then either searches ports 1
// to kMaxCom (automatycznie) or tests the port the port box names: its text reads "COM N", the
// fifth character is the digit, and nothing is tried while the box is disabled (wlaczony
// false). Only the search remembers the port it finds. When no reader is found and a port
// could not be opened, one more line says why (przyczynaBrakuPortu). A reader found on a port
// whose link names its reader (Capability::ReaderName: a port bound to a PC/SC reader) has one
// line more after all the others: the reader's name and the station's network number
// (Capability::StationNetwork), "Czytnik PC/SC: NAZWA, numer sieci stanowiska: N". A search
// that found nothing ends with the line of `podpowiedzPcsc` when it gives one (the PC/SC
// readers no port is bound to).
[[nodiscard]] WynikPolaczenia
polaczZCzytnikiem(ReaderLink& czytnik, bool automatycznie, const QString& tekstPortu, bool wlaczony,
                  const std::function<QString()>& podpowiedzPcsc = {});

// The reason alone, in plain words ("urządzenie zajęte przez inny program"); empty for
// PortProblem::None.
[[nodiscard]] QString przyczynaProblemu(const PortFailure& problem);

// Why a port could not be opened, for the operator: "COM3 = /dev/ttyUSB0: brak uprawnień do
// urządzenia – …" (the port and its device, then the reason in plain words, with the group to
// join when permission was denied). Empty for PortProblem::None.
[[nodiscard]] QString opisProblemuPortu(std::uint8_t port, const PortFailure& problem);

// The last line of an unsuccessful connect command: why the tested port did not open, or,
// after a search, the first port that exists but could not be used (a port that simply is
// not there says nothing). Empty when there is nothing to add.
[[nodiscard]] QString przyczynaBrakuPortu(const ReaderLink& czytnik, bool automatycznie,
                                          std::uint8_t port);

// The lines that follow the detection line for a status byte: service mode, the card, a
// wrong network number.
[[nodiscard]] QStringList opisStatusu(StatusCzytnika status);
