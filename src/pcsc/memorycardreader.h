#pragma once

#include "simulator/cardslot.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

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
    // The APDUs a fault counts.
    enum class Target
    {
        Any,
        Select,
        PageSize,
        Read,
        Write,
    };
    Kind kind = Kind::Status;
    Target target = Target::Any;
    int nthCall = 0; // 1-based count of matching APDUs; 0: every one
    std::uint16_t sw = 0;
};

// A reader of the ACR38/ACR39 family with an I²C memory card (24C01 to 24C16) in its slot:
// the pseudo-APDUs in, the answers out (apdu.h), over the card's memory. Pure logic: mervo-sim
// plays it behind PC/SC's virtual reader driver, the tests use it in the process.
//
// As a real reader with a real card:
// - after insertion, power-up or reset the card type must be selected first (FF A4, type 01):
//   any other APDU is answered 69 85; selecting it sets the page size back to 8 bytes;
// - the page size (FF 01) falls back to 8 bytes at every insertion, power-up and reset;
// - a write is split into chunks that end at multiples of the selected page size, and each
//   chunk is one page write of the EEPROM, which keeps its address counter inside its own
//   page (8 bytes up to 256-byte cards, 16 above): a chunk that crosses the card's page
//   boundary, because the selected page size is larger than the card's, wraps to the start of
//   that page;
// - a read or write past the card's end is answered 6B 00 with nothing done; a length byte
//   that does not fit the data, 67 00; a page size code outside 03..07 or a card type other
//   than 01, 6A 80; an unknown instruction 6D 00, another class 6E 00.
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
    };

    // `network`: the station network number the cards the command language makes are for.
    explicit MemoryCardReader(std::uint16_t network = 0) : m_network(network) {}

    // The card's contacts, as the driver switches them.
    void powerOn() { restart(); }
    void powerOff() { restart(); }
    void reset() { restart(); }
    // The answer to reset the reader gives for an I²C card.
    [[nodiscard]] static QByteArray atr();

    [[nodiscard]] Response transmit(const QByteArray& command);

    // A card is in the slot and touches the contacts (not pulled out by a fault).
    [[nodiscard]] bool inContact() const { return m_memory.has_value() && m_inContact; }
    // How many cards were put in so far: a new count is a new card for the driver.
    [[nodiscard]] int insertions() const { return m_insertions; }
    [[nodiscard]] int pageSize() const { return m_pageSize; }
    [[nodiscard]] bool typeSelected() const { return m_typeSelected; }
    // The EEPROM's own page: 8 bytes up to 256-byte cards, 16 above.
    [[nodiscard]] static int chipPageBytes(int cardBytes) { return cardBytes <= 256 ? 8 : 16; }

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

    void injectFault(const ApduFault& fault) { m_faults.push_back({fault, 0}); }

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
    [[nodiscard]] std::optional<ApduFault> dueFault(ApduFault::Target target);
    [[nodiscard]] QByteArray run(const QByteArray& command, bool tear);
    // Writes `data` from `address` as the reader does: chunk by chunk; only the first chunk
    // when `firstOnly`.
    void pageWrite(int address, const QByteArray& data, bool firstOnly);

    std::optional<QByteArray> m_memory;
    bool m_inContact = false;
    bool m_typeSelected = false;
    int m_pageSize = 8;
    int m_insertions = 0;
    std::uint16_t m_network;
    struct Armed
    {
        ApduFault fault;
        int seen = 0;
    };
    std::vector<Armed> m_faults;
};
