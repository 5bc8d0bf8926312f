#pragma once

// The cards the contract's rows put in the reader ("insert NAME" of the simulator's command
// language) and what every link must make of each: its status byte, its header, and what
// formatting it does. A new kind of card gets its rows in these tables; the tests that read
// them are in tst_contract_commands.cpp (statusByte) and tst_contract_cards.cpp (cardHeader,
// formatCard).

#include "card/cardlayout.h"

namespace contract {

// The reader's status byte for the card in it, with the station in service mode or not.
struct StatusRow
{
    const char* card;
    bool serviceMode;
    int status;
};

inline constexpr StatusRow kStatusRows[] = {{"customer", false, 0x43}, {"service", false, 0x45},
                                            {"master", false, 0x49},   {"wrongnet", false, 0x03},
                                            {"none", false, 0x00},     {"customer", true, 0xC3}};

// The header readCardHeader finds: the code, the format (none: no header) and whether the
// card is of the station's network.
struct HeaderRow
{
    const char* card;
    int code;
    cardlayout::Format format;
    bool stationsNetwork;
};

inline constexpr HeaderRow kHeaderRows[] = {{"customer", 0, cardlayout::Format::Customer, true},
                                            {"service", 0, cardlayout::Format::Service, true},
                                            {"master", 0, cardlayout::Format::Master, true},
                                            {"wrongnet", 0, cardlayout::Format::Customer, false},
                                            {"unformatted", 0, {}, false},
                                            {"badheader", 0, {}, false},
                                            {"undersized", 0, {}, false},
                                            {"none", 50, {}, false}};

// Formatting the card as `format`, written over or not: the code, the status byte after a
// format that succeeds, what formatting found where the format goes and the bytes the card
// holds.
using Held = cardlayout::Found::Held;

struct FormatRow
{
    const char* card;
    cardlayout::Format format;
    bool overwrite;
    int code;
    int status;
    Held held;
    int cardBytes;
};

inline constexpr FormatRow kFormatRows[] = {
    {"unformatted", cardlayout::Format::Customer, false, 0, 0x43, Held::Nothing, 2048},
    {"unformatted", cardlayout::Format::Service, false, 0, 0x45, Held::Nothing, 2048},
    {"customer", cardlayout::Format::Service, true, 0, 0x45, Held::Header, 2048},
    {"customer", cardlayout::Format::Service, false, 51, 0, Held::Header, 2048},
    {"wrongnet", cardlayout::Format::Customer, true, 0, 0x43, Held::Header, 2048},
    {"badheader", cardlayout::Format::Service, false, 51, 0, Held::BrokenHeader, 2048},
    {"badheader", cardlayout::Format::Service, true, 0, 0x45, Held::BrokenHeader, 2048},
    {"undersized", cardlayout::Format::Service, true, 1, 0, Held::Header, 256},
    {"none", cardlayout::Format::Customer, false, 50, 0, Held::Nothing, 0}};

// The chips of every size a customer or a service card may be asked for, and the ways a card
// answers past its end: each chip blank and with a broken header, each way, formatted as either
// kind (formatCard's sized rows).
inline constexpr const char* kSizedChips[] = {"24C01", "24C02", "24C04", "24C16"};
inline constexpr const char* kCardEnds[] = {"6B00", "6A82", "wrap"};

} // namespace contract
