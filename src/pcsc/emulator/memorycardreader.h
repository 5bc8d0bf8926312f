#pragma once

#include "pcsc/families/familycommands.h"

#include "simulator/cardslot.h"
#include "simulator/faultplan.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// A fault of the emulated reader, among its APDUs.
struct ApduFault
{
    enum class Kind
    {
        Status, // answered with the status word `sw` alone, nothing done
        Silent, // no answer at all
        Pull,   // the card is pulled out before the APDU reaches it
        Tear,   // a write: the card is pulled out after the first page of its data
    };
    Kind kind = Kind::Status;
    // The kind of APDU the fault counts (as the card's family reads it); empty: every APDU.
    std::optional<CardRequest::Kind> target;
    int nthCall = 0; // 1-based count of matching APDUs; 0: every one
    std::uint16_t sw = 0;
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
// - a read or write past the card's end is answered 6B 00 with nothing done; a command shorter
//   than its header 67 00; another class 6E 00; an instruction the family has not 6D 00; what
//   the family refuses as sent, its word (I²C: a length byte that does not fit the data
//   67 00, a page size code outside 03..07 or another card type 6A 80);
// - a write the family's card does not carry out (FamilyCommands::takesWrite: no code
//   presented, a locked byte) is answered 90 00 and changes nothing; the family's own
//   instructions are answered by the family, over the card's memory and its state.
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
    // The answer to reset the reader gives for the card (its family's).
    [[nodiscard]] QByteArray atr() const { return m_family.atr(); }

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
    void removeCard() override;
    [[nodiscard]] std::optional<QByteArray> cardImage() const override { return m_memory; }
    [[nodiscard]] std::uint16_t cardNetwork() const override { return m_network; }
    // Service mode is the station's setting (the PC/SC link's), not this reader's.
    [[nodiscard]] bool setReaderServiceMode(bool /*on*/) override { return false; }
    // select|page|read|write|any NTH sw HHHH|silent|pull|tear (tear: write only)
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
    };
    Counts counts;

private:
    void restart();
    [[nodiscard]] QByteArray run(const CardRequest& request, bool tear);
    // Writes `data` from `address` as the reader does: chunk by chunk; only the first chunk
    // when `firstOnly`.
    void pageWrite(int address, const QByteArray& data, bool firstOnly);

    const FamilyCommands& m_family;
    std::optional<QByteArray> m_memory;
    std::unique_ptr<CardState> m_state;
    bool m_inContact = false;
    bool m_typeSelected = false;
    int m_pageSize = 0;
    int m_insertions = 0;
    std::uint16_t m_network;
    faultplan::Plan<ApduFault> m_faults;
};
