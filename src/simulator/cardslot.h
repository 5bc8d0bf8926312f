#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// How a card answers a read or write past its end.
enum class CardEnd : std::uint8_t
{
    Refused,  // the reader refuses it: "past the card's end" (6B 00 from a PC/SC reader)
    NotFound, // the reader refuses it: "not found" (6A 82)
    Wraps,    // the card takes the address modulo its size, as a real EEPROM does
    ReadsFF,  // the reader finds nothing there: reads answer FFh and writes are lost, 90 00
};

// The card slot of a simulated reader, as the simulator's command language steers it: a card
// memory put in or taken out, how it answers past its end, the reader's service mode where it
// has one, injected faults. Implementations: the in-process VirtualReader and the memory card
// reader mervo-sim plays behind the PC/SC virtual reader driver (src/pcsc).
class CardSlot
{
public:
    virtual ~CardSlot() = default;

    // Puts in a card holding `image` (its whole memory), answering past its end as
    // CardEnd::Refused; a card in the slot leaves first.
    virtual void insertImage(const QByteArray& image) = 0;
    // How the card in the slot answers past its end, until the next card goes in.
    virtual void setCardEnd(CardEnd end) = 0;
    virtual void removeCard() = 0;
    // The memory of the card in the slot; empty when there is none.
    [[nodiscard]] virtual std::optional<QByteArray> cardImage() const = 0;
    // The network number of the station the slot's cards are made for.
    [[nodiscard]] virtual std::uint16_t cardNetwork() const = 0;
    // Sets the reader's service mode; false when the reader has none to set.
    [[nodiscard]] virtual bool setReaderServiceMode(bool on) = 0;
    // Arms a fault given in the reader's own words (what follows "fault"): "OK ..." or
    // "ERR ...".
    [[nodiscard]] virtual QString armFault(const QStringList& words) = 0;
    virtual void clearFaults() = 0;
};
