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

// A memory card with a security code (an SLE4442) as the command language makes it and as it
// leaves the slot: its memory, its code, the tries its error counter has left, its locked bytes
// and the answer to reset its reader reports. The code is a secret: nothing shows it.
struct ProtectedCard
{
    QByteArray image; // 256 bytes; bytes 0 to 3 the chip's answer-to-reset header
    QByteArray code;  // 3 bytes
    int tries = 3;    // 3 to 0; 0: the card takes no code again, ever
    std::uint32_t lockedBytes = 0x0000000F; // bit n: byte n locked for ever (0 to 3 always)
    QByteArray atr;                         // empty: 3B 04 and the chip's header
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
    // Puts in a card with a security code; false, nothing changed, where the slot takes none
    // (only the emulated PC/SC reader does).
    [[nodiscard]] virtual bool insertProtected(const ProtectedCard& /*card*/) { return false; }
    // The card with a security code in the slot, as it is now; empty for none (or another card).
    [[nodiscard]] virtual std::optional<ProtectedCard> protectedCard() const { return {}; }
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
