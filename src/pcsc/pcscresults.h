#pragma once

#include "link/portproblem.h"
#include "link/readerlink.h"

#include <QString>

#include <winscard.h>

// What a result of a pcsc-lite call means to the PC/SC link: the one table of them, for the
// link's calls (context, reader list) and the memory's (connection, status, APDUs) alike. A
// result the table does not name means what the last line says. The codes and port problems
// the link reports come from here.
namespace pcscresults {

enum class Meaning
{
    Done,        // SCARD_S_SUCCESS
    CardGone,    // the card left the reader, or there is none
    CardReset,   // the card was reset or powered down: its handle is to be reconnected
    NoAnswer,    // the card or the reader did not answer (the card may have left meanwhile)
    Busy,        // another program holds the card
    ReaderGone,  // the reader is not there (the context stays good)
    ServiceGone, // pcscd or the context is gone (a pcscd started again knows none of the old
                 // contexts and handles), or a failure nothing more is known of
};

struct Result
{
    LONG rv;
    Meaning meaning;
    // The link's code for the failure: for NoAnswer the one it gets when the card stayed in
    // the reader (a card that left meanwhile gets kCodeNoCard). Never a serial line's code.
    KodBledu code;
    PortProblem problem; // why the port closed or did not open; None where it stays usable
};

// The line for `rv`.
[[nodiscard]] const Result& of(LONG rv);
// Why a port cannot be used when a call it needs failed with `rv`: the line's problem, Other
// for a result that leaves the port usable elsewhere.
[[nodiscard]] PortProblem problemOf(LONG rv);

// A failed call as the trace shows it: "SCardTransmit: Card was removed. (0x80100069)".
[[nodiscard]] QString traceLine(const char* call, LONG rv);

} // namespace pcscresults
