#pragma once

#include <cstdint>

// What the header of a memory card says of it (cardlayout.h has the bytes): its format and the
// network number it was formatted for; and what formatting finds on a card before it writes
// anything. Apart from the layout so that the reader link can speak of it.
namespace cardlayout {

// The card formats the header names; the status byte has a bit for each.
enum class Format : std::uint8_t
{
    Customer = 0x01,
    Service = 0x02,
    Master = 0x03,
};

struct Header
{
    Format format = Format::Customer;
    std::uint16_t network = 0;

    friend bool operator==(const Header&, const Header&) = default;
};

// Why a header that begins with this layout's magic is not a valid one.
enum class HeaderFault : std::uint8_t
{
    None,
    Check,   // its check does not fit its bytes (changed, or written halfway)
    Version, // another layout version
    Format,  // a format byte this layout has not
    Size,    // a layout size other than its format's
};

// What formatting may write over (ReaderLink::formatCard).
enum class Overwrite : std::uint8_t
{
    BlankOnly, // only a card that holds nothing where the format goes
    Anything,  // whatever the card holds (mervo-karta formatuj --nadpisz)
};

// What a card holds where a format goes (from the layout's start, as many bytes as the format
// takes), and how many bytes it holds, as formatting found them before it wrote anything; and
// whether, read again from the card, it then held what formatting wrote.
struct Found
{
    enum class Held : std::uint8_t
    {
        Nothing,      // blank (every byte FFh or 00h, or what a fresh card holds there), or a
                      // card a formatting left halfway (its header marked first)
        Header,       // a valid header (`header`), whether or not the card holds its format
        BrokenHeader, // this layout's magic, but not a valid header (`fault`; what its bytes
                      // say: `version`, `formatByte`, `network`)
        Data,         // no header, and bytes that hold data, the first `dataAt` bytes past
                      // the layout's start
    };
    Held held = Held::Nothing;
    Header header;
    HeaderFault fault = HeaderFault::None;
    std::uint8_t version = 0;
    std::uint8_t formatByte = 0;
    std::uint16_t network = 0;
    int dataAt = 0;
    // The bytes the card holds (a card that wraps its addresses: as far as it wraps), as
    // formatting measured them, and the bytes the format needs; 0 before it got so far.
    int cardBytes = 0;
    int neededBytes = 0;
    // On a card whose bytes can be locked: the locked bytes among those formatting writes (bit
    // n: byte n), which refuse the card (kCodeLockedBytes); 0 when none is.
    std::uint32_t lockedBytes = 0;
    // True when formatting sent a write to the card (the marker of its measuring, or the old
    // header marked): a failure after it may have left the card changed in part; without one
    // the card is as it was.
    bool written = false;
    // False when the card, read again after the writes, did not give back what was written
    // (formatting then answers kCodeCardRejected): a card smaller than it seemed, whose reader
    // reads FFh past its end and drops the writes there, or a card that does not keep writes.
    bool kept = true;
};

} // namespace cardlayout
