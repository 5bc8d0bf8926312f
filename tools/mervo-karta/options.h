#pragma once

#include "link/cardheader.h"
#include "reader/opcjeochrony.h"
#include "serial/portmap.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace cardtool {

enum class Command
{
    Read,    // czytaj PLIK
    Write,   // zapisz PLIK
    Compare, // porownaj PLIK
    Batch,   // seria LISTA.csv
    Format,  // formatuj klienta|serwisowa
    Key,     // klucz PLIK: a new station key file, no reader
    Info,    // info: what the card in the reader is (family, format, protection)
};

// The command line of mervo-karta, checked.
struct Options
{
    Command command = Command::Read;
    QString file; // the data file, the batch list or the key file; empty for formatuj, info

    // Common options.
    PortMap portMap;        // --port N=DEVICE, each: the device that stands for COM N
    std::uint8_t port = 0;  // COM N without a search (--port N, or the one --port N=DEVICE
                            // given); 0: search every port
    bool portGiven = false; // any --port at all
    std::optional<std::uint16_t> network; // --siec N: the station's network number
    bool demo = false;                    // --demo: the in-process simulated reader
    bool serviceCard = false; // --karta serwisowa: the demo reader's card is a service card
    QStringList demoCommands; // --demo-polecenie: simulator commands run on the demo reader
    QString trace;            // --slad PLIK
    bool quiet = false;       // --cicho
    // --klucz PLIK, --tylko-chronione, --ostatnia-proba; formatuj: --kod-fabryczny HEX,
    // --zablokuj. The key file is read before the reader link is built.
    OpcjeOchrony protection;

    // czytaj
    bool noOverwrite = false; // --bez-nadpisywania
    // zapisz
    bool points = false; // --punkty
    // seria
    int fromRow = 1;              // --od WIERSZ
    bool checkOnly = false;       // --sprawdz-tylko
    bool noNipCheck = false;      // --bez-kontroli-nip
    bool overwriteIssued = false; // --nadpisuj-wydane: issued cards may be written over
    bool allowExpired = false;    // --pozwol-przeterminowane: expiry dates in the past
    bool allowFormulas = false;   // --pozwol-formuly: names and NIPs that start as formulas do
    int pollMs = 300;             // --odstep MS
    int waitSeconds = 0;          // --czekaj S, 0: no limit
    QString report;               // --raport PLIK; empty: beside the list
    // formatuj
    cardlayout::Format format = cardlayout::Format::Customer; // klienta or serwisowa
    bool reformat = false; // --nadpisz: a card already formatted may be formatted again
};

struct ParsedArguments
{
    std::optional<Options> options; // set when the line is a run, or --porty (its links)
    bool help = false;              // --help
    bool version = false;           // --version
    bool ports = false;             // --porty: list the ports and the PC/SC readers
    QString error;                  // what is wrong with the line, in Polish
};

// The arguments after the program's name. Options may stand before or after the command.
[[nodiscard]] ParsedArguments parseArguments(const QStringList& arguments);

[[nodiscard]] QString helpText();
[[nodiscard]] QString versionText();

} // namespace cardtool
