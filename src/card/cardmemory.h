#pragma once

#include "cardfamily.h"
#include "link/readerlink.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// The memory of the card in a reader, as the reader engine sees it: whether a card is there,
// the family it is of, how many bytes it holds, and reading and writing bytes at an address.
// Failures come as the link's codes (20 the reader is gone, 50 the card left,
// kCodeCardRejected the reader refused). Implementations: the in-process image (ImageMemory)
// and the PC/SC memory card (src/pcsc).
//
// What every implementation keeps to (tests/pcsc/tst_cardmemory.cpp): without a card
// cardPresent() says so with 0, size() is 0 and every read and write answers 50; a range that
// does not lie inside size(), and a write into the bytes the family keeps for itself, answer 1
// (kCodeOutOfRange) and change nothing; what a write put in is what the next read of it
// answers; measure() gives the bytes the card holds and leaves it as it was; a card taken out
// or put in shows at the next cardPresent() after beginOperation().
class CardMemory
{
public:
    // How far measure() may go to tell the card's size.
    enum class Probe : std::uint8_t
    {
        ReadOnly, // reading alone
        Marker,   // where reading cannot tell, a marker written and put back (formatting)
    };

    virtual ~CardMemory() = default;

    // An operation begins (the reader engine's status command): a memory that follows a real
    // reader looks at it again at the next cardPresent(). Nothing for a memory in the process.
    virtual void beginOperation() {}
    // Whether a card is in the reader. A memory that follows a real reader notices here, the
    // first time after beginOperation(), a card taken out or put in since its last look; until
    // the next operation it answers from that look.
    [[nodiscard]] virtual KodBledu cardPresent(bool& present) = 0;
    // The family of the card in the reader (the memory's first family while it holds none).
    [[nodiscard]] virtual const cardfamily::Profile& family() const = 0;
    // The bytes the card holds, as far as the memory can tell; 0 without a card.
    [[nodiscard]] virtual int size() = 0;
    // `count` bytes from `address` into `out`; the range must lie inside size().
    [[nodiscard]] virtual KodBledu read(int address, int count, QByteArray& out) = 0;
    // `bytes` to `address`; the range must lie inside size(), past the family's reserved bytes.
    [[nodiscard]] virtual KodBledu write(int address, const QByteArray& bytes) = 0;
    // The bytes the card holds, from the card itself and not from what a header says (size()
    // is that many from now on): a card that wraps its addresses as far as it wraps. A memory
    // that follows a real card reads all of it; where its bytes repeat, so that reading cannot
    // tell a card that wraps from one that holds the same bytes twice (a blank card), Probe::
    // Marker lets it write a marker into the first bytes of the layout, look for it where the
    // card would wrap and put the old bytes back. 50 without a card.
    [[nodiscard]] virtual KodBledu measure(Probe probe, int& bytes) = 0;
    // The writes this memory has sent to a card so far, each counted as it goes out (one that
    // then fails may have changed the card in part); a write of bytes the card already holds
    // sends nothing.
    [[nodiscard]] virtual int writesSent() const = 0;
    // What the memory holds of the card is read from the card again at the next access
    // (after formatting, so that what the card holds is checked, not what was sent).
    virtual void readAfresh() = 0;

    // A card whose writes need a code (Profile::writesNeedCode, cardprotection.h): what the
    // card's description and formatting ask of its memory beyond reading and writing. A memory
    // that holds no such card answers 0 and does nothing.
    //
    // The state of the card's code (CardInfo's identity, key, tries and locked bytes), read
    // without presenting anything.
    [[nodiscard]] virtual KodBledu protection(CardInfo& /*info*/) { return 0; }
    // Formatting, before it writes the layout: the card opened with its code (a card without an
    // identity with the station's transport code), and a card without an identity given a new
    // one and its key check, then its code changed to the one of that identity. A refusal comes
    // before anything is written (the codes of a card's code, readerlink.h).
    [[nodiscard]] virtual KodBledu claim() { return 0; }
    // Locks bytes `from` to `from + count - 1` for ever, and reads back that they are.
    [[nodiscard]] virtual KodBledu lock(int /*from*/, int /*count*/) { return 0; }
};

// A card memory held in the process: the bytes of the card in the slot, or no card; the cards
// are of one family (I²C unless told).
class ImageMemory : public CardMemory
{
public:
    explicit ImageMemory(const cardfamily::Profile& family = cardfamily::kI2c) : m_family(family) {}

    [[nodiscard]] KodBledu cardPresent(bool& present) override
    {
        present = m_image.has_value();
        return 0;
    }
    [[nodiscard]] const cardfamily::Profile& family() const override { return m_family; }
    [[nodiscard]] int size() override { return m_image ? int(m_image->size()) : 0; }
    [[nodiscard]] KodBledu read(int address, int count, QByteArray& out) override
    {
        if (!m_image)
            return kCodeNoCard;
        if (address < 0 || count < 0 || address + count > m_image->size())
            return kCodeOutOfRange;
        out = m_image->mid(address, count);
        return 0;
    }
    [[nodiscard]] KodBledu write(int address, const QByteArray& bytes) override
    {
        if (!m_image)
            return kCodeNoCard;
        if (address < m_family.reservedBytes || address < 0 ||
            address + bytes.size() > m_image->size())
            return kCodeOutOfRange;
        m_image->replace(address, bytes.size(), bytes);
        ++m_writesSent;
        return 0;
    }
    [[nodiscard]] int writesSent() const override { return m_writesSent; }
    // The image is the card: its size is the card's, and nothing is read afresh.
    [[nodiscard]] KodBledu measure(Probe /*probe*/, int& bytes) override
    {
        bytes = size();
        return m_image ? KodBledu(0) : kCodeNoCard;
    }
    void readAfresh() override {}

    void insert(QByteArray image) { m_image = std::move(image); }
    void remove() { m_image.reset(); }
    [[nodiscard]] const std::optional<QByteArray>& image() const { return m_image; }

private:
    const cardfamily::Profile& m_family;
    std::optional<QByteArray> m_image;
    int m_writesSent = 0;
};
