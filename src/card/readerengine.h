#pragma once

#include "cardlayout.h"
#include "cardmemory.h"
#include "link/readerlink.h"
#include "status.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// What the commands of the command table mean over a card memory: the status byte from the card's
// header and the station's settings, and every item at its address of the card layout
// (cardlayout.h), from where the card's family places the layout (CardMemory::family). One
// engine for the in-process reader and for the memory card in a PC/SC reader, so the two
// cannot drift apart.
//
// The station's settings: its network number (a card whose header carries another one has
// the wrong network; default 0) and its service mode (bit 7 of the status byte; default off).
//
// The status byte: the card bit when a card is in the reader; a format bit and "network
// correct" when its header is valid and the card holds the bytes the header says (the
// memory's size(), which counts a card that wraps its addresses as far as it wraps). A card
// without a valid header (blank, a header written halfway, another layout version, a card
// smaller than its format) is "of unknown format": the card bit alone.
//
// The reader's codes for a card command, in this order: 1 an unknown command or send data of
// the wrong length; 50 no card; 51 a card of unknown format, a MASTER card or the other
// kind's card; 52 the wrong network number; 1 a record, gift or row number out of range.
// A failure of the memory comes as the memory's code.
class ReaderEngine
{
public:
    struct Answer
    {
        KodBledu code = 0;
        QByteArray data; // the answer's data bytes (reply length - 1 of them)
    };
    // The card in the reader as the engine recognises it.
    struct Card
    {
        bool present = false;
        std::optional<cardlayout::Header> header; // empty: a card of unknown format
    };

    explicit ReaderEngine(CardMemory& memory) : m_memory(memory) {}

    void setNetwork(std::uint16_t network) { m_network = network; }
    [[nodiscard]] std::uint16_t network() const { return m_network; }
    void setServiceMode(bool on) { m_serviceMode = on; }
    [[nodiscard]] bool serviceMode() const { return m_serviceMode; }
    // Formatting a card whose bytes can be locked locks its identity, key check and header for
    // ever, once the card holds them (formatuj --zablokuj); default off.
    void setLockFormatted(bool on) { m_lockFormatted = on; }

    // Runs one command with the bytes sent.
    [[nodiscard]] Answer execute(std::uint8_t command, const QByteArray& sent);
    // The status byte the status command answers.
    [[nodiscard]] KodBledu status(StatusCzytnika& status);
    // The card in the reader and its header.
    [[nodiscard]] KodBledu inspect(Card& card);
    // The header of the card in the reader (ReaderLink::readCardHeader): empty for a card of
    // unknown format; 50 without a card.
    [[nodiscard]] KodBledu readHeader(std::optional<cardlayout::Header>& header);
    // What the card in the reader is (ReaderLink::readCardInfo): its family, size and header,
    // and for a family whose writes need a code what its memory tells of the code
    // (CardMemory::protection); 50 without a card.
    [[nodiscard]] KodBledu describe(CardInfo& info);
    // Formats the card in the reader as a fresh card of `format` for the station's network.
    // Before anything is written: the card measured (CardMemory::measure, as far as reading
    // tells), what it holds where the format goes examined (cardlayout::examine), and with
    // Overwrite::BlankOnly a card that holds anything there refused (51, nothing written); then
    // the card measured for certain (Probe::Marker), and a card that does not hold the
    // format's bytes after the layout's start refused (1, the card as it was). `found` says what
    // was found and measured. Then the old header is marked as being formatted
    // (cardlayout::formattingHeader), the items written, the new header last and its version
    // byte last of all, so that a card pulled out halfway has no valid header; then the card is
    // read again from the card (CardMemory::readAfresh), and one that does not give back what
    // was written answers kCodeCardRejected with `found.kept` false, its header marked as being
    // formatted again (a card of unknown format). `found.written` says whether any of it, the
    // marker of the measuring included, sent a write to the card (CardMemory::writesSent).
    // On a family whose writes need a code, after the card is examined and before the first
    // write: a card on which a byte formatting writes is locked is refused (kCodeLockedBytes,
    // `found.lockedBytes`), then the card is claimed (CardMemory::claim: opened with its code,
    // a new identity, key check and code where it has none); with setLockFormatted, once the
    // card read again holds the fresh card, its identity, key check and header are locked.
    [[nodiscard]] KodBledu format(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                  cardlayout::Found& found);

    // The status byte of a recognised card for a station with these settings.
    [[nodiscard]] static StatusCzytnika statusOf(const Card& card, std::uint16_t network,
                                                 bool serviceMode);

private:
    // Measures the card and examines what lies where `format` goes; 0, or the code that stops
    // formatting before anything is written.
    [[nodiscard]] KodBledu beforeFormat(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                        cardlayout::Found& found);
    // format() but for `found.written`, which it tells from the writes the memory sent.
    [[nodiscard]] KodBledu writeFormat(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                       cardlayout::Found& found);
    // The card, read again from the card, holds `image` from the layout's start.
    [[nodiscard]] KodBledu formatKept(const QByteArray& image, cardlayout::Found& found);
    // A card whose writes need a code: refused where formatting would write a locked byte,
    // else claimed (CardMemory::claim).
    [[nodiscard]] KodBledu claimForFormat(cardlayout::Found& found);

    CardMemory& m_memory;
    std::uint16_t m_network = 0;
    bool m_serviceMode = false;
    bool m_lockFormatted = false;
};
