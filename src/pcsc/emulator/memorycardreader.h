#pragma once

#include "sle4442chip.h"

#include "pcsc/families/familycommands.h"

#include "simulator/cardslot.h"
#include "simulator/faultplan.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// The kinds of APDU a fault counts.
enum class ApduKind
{
    Select,   // select card type
    PageSize, // the I²C page size
    Read,
    Write,
    Code,  // a security code presented (SLE4442)
    Other, // any other instruction
};

// A fault of the emulated reader, among its APDUs.
struct ApduFault
{
    enum class Kind
    {
        Status,       // answered with the status word `sw` alone, nothing done
        Silent,       // no answer at all
        Pull,         // the card is pulled out before the APDU reaches it
        Tear,         // a write: the card is pulled out after the first page of its data (the
                      // first byte on an unpaged card); a code presented: after the counter's
                      // bit was cleared, before the comparison
        Short,        // a read: answered with its first `bytes` bytes only, and 90 00
        SplitAtStart, // a write: split at multiples of the page size counted from its own
                      // address, not from address 0 (a reader that pages writes so)
    };
    Kind kind = Kind::Status;
    // The kind of APDU the fault counts (as the card in the slot reads it); empty: every APDU.
    std::optional<ApduKind> target;
    int nthCall = 0; // 1-based count of matching APDUs; 0: every one
    std::uint16_t sw = 0;
    int bytes = 0;
};

// A reader of the ACR38/ACR39 family with a memory card of one family in its slot (I²C
// unless told; cardfamilies.h): the pseudo-APDUs in, the answers out, over the card's memory,
// each read by the family's commands (FamilyCommands::request). Pure logic: mervo-sim plays it
// behind PC/SC's virtual reader driver, the tests use it in the process.
//
// As a real reader with a real card:
// - after insertion, power-up or reset the card type must be selected first (FF A4, the
//   family's type): any other APDU of the family is answered 69 85; selecting it sets the page
//   size back to the family's write page;
// - the page size falls back to the family's write page (8 bytes for I²C) at every insertion,
//   power-up and reset;
// - a write is split into chunks that end at multiples of the selected page size, and each
//   chunk is one page write of the chip, which keeps its address counter inside its own page
//   (the card's size in its family's profile says how large: 8 bytes up to 256-byte I²C cards,
//   16 above): a chunk that crosses the chip's page boundary, because the selected page size
//   is larger than the chip's, wraps to the start of that page;
// - a read or write past the card's end is answered as the card in the slot ends (setCardEnd):
//   6B 00 (the default) or 6A 82 with nothing done, or, on a card that wraps, at its address
//   modulo the card's size, as a real EEPROM takes an address past its end (a page write then
//   wraps inside its page as ever), or, where nothing answers past the end, with FFh read and
//   the bytes written there lost (90 00); a command shorter than its header 67 00; another class 6E
//   00; an instruction the family has not 6D 00; what the family refuses as sent, its word (I²C: a
//   length byte that does not fit the data 67 00, a page size code outside 03..07 or another card
//   type 6A 80);
// - a write the family's card does not carry out (FamilyCommands::takesWrite: no code
//   presented, a locked byte) is answered 90 00 and changes nothing; the family's own
//   instructions are answered by the family, over the card's memory and its state.
//
// Whatever its family, the reader takes an SLE4442 put in (insertProtected), and plays that
// chip (Sle4442Chip) until another card goes in: card type 06h, its ATR from the chip's header
// (or the one the card was made with); selecting the card type powers the card down and up
// (the code presented is gone); read FF B0 needs no code; FF B1 the counter and the code memory,
// FF B2 the protection bits, FF 20 a code (answered 90 and the counter); write FF D0, write
// protection FF D1 and change of code FF D2 done by the chip only after the code, byte by byte
// (a locked byte left as it is), and answered 90 00 whether done or not.
class MemoryCardReader : public CardSlot
{
public:
    enum class Outcome
    {
        Answered,
        Silent, // nothing comes back
        Pulled, // nothing comes back: the card left the reader's contacts
    };
    struct Response
    {
        QByteArray bytes; // data and status word when answered
        Outcome outcome = Outcome::Answered;
        bool wrote = false; // the card's memory took a write
    };

    // `network`: the station network number the cards the command language makes are for.
    explicit MemoryCardReader(std::uint16_t network = 0);
    MemoryCardReader(const FamilyCommands& family, std::uint16_t network);

    [[nodiscard]] const FamilyCommands& family() const { return m_family; }

    // The card's contacts, as the driver switches them.
    void powerOn() { restart(); }
    void powerOff() { restart(); }
    void reset() { restart(); }
    // The answer to reset the reader gives for the card (its family's, or the SLE4442's).
    [[nodiscard]] QByteArray atr() const;

    [[nodiscard]] Response transmit(const QByteArray& command);

    // A card is in the slot and touches the contacts (not pulled out by a fault).
    [[nodiscard]] bool inContact() const { return m_memory.has_value() && m_inContact; }
    // How many cards were put in so far: a new count is a new card for the driver.
    [[nodiscard]] int insertions() const { return m_insertions; }
    [[nodiscard]] int pageSize() const { return m_pageSize; }
    [[nodiscard]] bool typeSelected() const { return m_typeSelected; }
    // What the card keeps beside its memory, of its family's kind; null for none.
    [[nodiscard]] CardState* cardState() { return m_state.get(); }

    // CardSlot: a card put in is not yet powered; a card pulled out by a fault stays in the
    // slot's memory (cardImage) until the next insert or remove.
    void insertImage(const QByteArray& image) override;
    // An SLE4442 (a card of another size is refused): played as the chip until the next card.
    [[nodiscard]] bool insertProtected(const ProtectedCard& card) override;
    [[nodiscard]] std::optional<ProtectedCard> protectedCard() const override;
    // The SLE4442 in the slot; null for another card or none.
    [[nodiscard]] const Sle4442Chip* chip() const { return m_chip.get(); }
    void setCardEnd(CardEnd end) override { m_end = end; }
    [[nodiscard]] CardEnd cardEnd() const { return m_end; }
    void removeCard() override;
    [[nodiscard]] std::optional<QByteArray> cardImage() const override { return m_memory; }
    [[nodiscard]] std::uint16_t cardNetwork() const override { return m_network; }
    // Service mode is the station's setting (the PC/SC link's), not this reader's.
    [[nodiscard]] bool setReaderServiceMode(bool /*on*/) override { return false; }
    // select|page|read|write|code|other|any NTH sw HHHH|silent|pull|tear|short N|split-at-start
    // (tear: write or code; split-at-start: write only; short: read only; code: FF 20 of an
    // SLE4442; other: an instruction of the card's own but the code's)
    [[nodiscard]] QString armFault(const QStringList& words) override;
    void clearFaults() override { m_faults.clear(); }

    void injectFault(const ApduFault& fault) { m_faults.arm(fault); }

    // The APDUs answered since the card went in, by kind.
    struct Counts
    {
        int select = 0;
        int pageSize = 0;
        int read = 0;
        int write = 0;
        int writtenBytes = 0;
        int code = 0;    // codes presented (FF 20)
        int counter = 0; // counter reads (FF B1)
        int other = 0;   // the card's other own instructions
    };
    Counts counts;

private:
    void restart();
    [[nodiscard]] QByteArray run(const CardRequest& request, const std::optional<ApduFault>& fault);
    [[nodiscard]] QByteArray runChip(const sle4442::Request& request,
                                     const std::optional<ApduFault>& fault);
    // A read of `length` bytes from `address` (FFh past a card that ends so), with `fault`.
    [[nodiscard]] QByteArray readAnswer(int address, int length,
                                        const std::optional<ApduFault>& fault);
    // Whether `length` bytes from `address` lie past the card's end for this card: the answer
    // that refuses them, or 0 (inside, or a card that wraps).
    [[nodiscard]] std::uint16_t pastEnd(int address, int length) const;
    // Writes `data` from `address` as the reader does: chunk by chunk (from address 0 in pages
    // of the page size, or from `address` with `fromStart`); only the first chunk when
    // `firstOnly`.
    void pageWrite(int address, const QByteArray& data, bool firstOnly, bool fromStart);

    const FamilyCommands& m_family;
    std::optional<QByteArray> m_memory;
    std::unique_ptr<CardState> m_state;
    std::unique_ptr<Sle4442Chip> m_chip;
    CardEnd m_end = CardEnd::Refused;
    bool m_inContact = false;
    bool m_typeSelected = false;
    int m_pageSize = 0;
    int m_insertions = 0;
    std::uint16_t m_network;
    faultplan::Plan<ApduFault> m_faults;
};
