#pragma once

#include "reader/opcjeochrony.h"
#include "serial/portmap.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The editor's command line, checked before any window system is reached, so that a wrong
// argument gets its own message (exit code 2) on a machine without a display too.
struct ArgumentyEdytora
{
    bool demo = false;                 // --demo
    bool porty = false;                // --porty: list COM1..COM<kMaxCom> and end
    bool pomoc = false;                // -h, --help, --help-all
    bool wersja = false;               // -v, --version
    PortMap mapaPortow;                // --port N=URZĄDZENIE, each
    std::optional<std::uint16_t> siec; // --siec N: the station's network number
    QString slad;                      // --slad PLIK
    QString platforma;                 // -platform NAZWA, handed on to Qt
    OpcjeOchrony ochrona;              // --klucz PLIK, --tylko-chronione
};

struct WynikArgumentow
{
    std::optional<ArgumentyEdytora> argumenty; // set when the line is good
    QString blad;                              // what is wrong with it, in Polish
    QStringList ostrzezenia;                   // warnings for standard error, in Polish
};

// Checks the arguments after the program's name. Every --port binding counts, as the card
// tool reads them (OpcjePortow): a device must be a terminal when it exists, one that does not
// exist yet is taken with a warning (an adapter plugged in later), and "pcsc" and "pcsc:NAZWA"
// bind a PC/SC reader, whichever readers are there now.
[[nodiscard]] WynikArgumentow sprawdzArgumenty(const QStringList& argumenty);

// Empty when the window system named by `platforma` (or else QT_QPA_PLATFORM) can start here;
// otherwise the one line that says a display is missing.
[[nodiscard]] QString brakEkranu(const QString& platforma);

[[nodiscard]] QString tekstPomocy();
[[nodiscard]] QString tekstWersji();
