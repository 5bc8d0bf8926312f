#pragma once

#include "cardslot.h"
#include "virtualreader.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The chip a card of the simulator's command language is made on: its bytes (one of the
// family's sizes; 0: the family's largest, a 24C16) and how it answers past its end.
struct CardChip
{
    int bytes = 0;
    CardEnd end = CardEnd::Refused;
};

// The reader simulator's command language over a card slot: which card lies in the reader,
// service mode and injected faults. It holds the memories of the user's cards (the wallet): a
// card put in is made from them, and a card taken out gives its memory back, so a card keeps
// what was written on it while it is out of the reader. Used by mervo-sim (over the in-process
// reader behind its serial line, or over the memory card it plays to PC/SC), by the contract
// test's rigs and by the editor's demo panel.
class SimulatorControl
{
public:
    enum class Card
    {
        Customer,
        Service,
        Master,
        WrongNetwork, // a customer card whose header carries another network number
        Blank,        // a new customer card, not one of the wallet's (blankCustomerCard)
        Unformatted,  // a 24C16 as it comes: no header, every byte FFh
        BadHeader,    // the wallet's customer card with a header whose check fails
        Undersized,   // a 24C02 (256 bytes) holding the start of the wallet's service card
    };

    // The wallet starts as the sample customer and service cards; the slot is left as it is.
    explicit SimulatorControl(CardSlot& slot);

    // One command line, answered with "OK ..." or "ERR ...":
    //   insert CARD, remove, reset CARD, service-mode on|off, fault ..., clear-faults, dump,
    //   check-code HEX6
    // where CARD is customer|service|master|wrongnet|blank|unformatted|badheader|undersized|
    // none, or "sle4442 ..." (a card with a security code, protectedwords.h: blank, customer or
    // again, code HEX6, key HEX64, tries N, locked HEX8, atr HEX; only a slot that plays one
    // takes it, the emulated PC/SC reader), for a card of the former optionally followed by its
    // chip (24C01, 24C02, 24C04, 24C08, 24C16; the
    // card's memory cut to that many bytes, or FFh past what its kind holds) and how it answers
    // past its end (6B00, the default, or 6A82: the reader refuses; wrap: its addresses wrap;
    // ff: FFh read, writes lost),
    // "insert unformatted 24C02 wrap". "insert blank" puts in a fresh blank customer card each
    // time; what is written on it leaves with it and never reaches the wallet (so do the cards
    // of the last three kinds, and every card on a chip smaller than a 24C16). "reset" takes
    // the words insert does (reset()). What follows "fault" is the slot's own
    // (CardSlot::armFault). "dump" answers the memory of the card in the slot in hex ("OK
    // none" without a card).
    [[nodiscard]] QString execute(const QString& line);

    // The card in the reader goes back to the wallet first.
    void insert(Card card, CardChip chip = {});
    // The words of a card of the command language ("none" takes the card out); false, nothing
    // changed, for other words.
    [[nodiscard]] bool insert(const QString& words);
    void remove();
    // The reader as a simulator just started with `card` in it (none: empty): the wallet the
    // sample cards again, no fault armed, service mode off. The card in the reader gives
    // nothing back to the wallet: the slot takes the new card's memory in its place
    // (CardSlot::insertImage), and mervo-sim --pcsc keeps that card connected, so that pcscd
    // sees no removal, only the same card reset.
    void reset(std::optional<Card> card, CardChip chip = {});
    // "dump" answers the memory in hex ("OK none" without a card), for an SLE4442 followed by
    // "tries N locked HEX8" (never its code); "check-code HEX6" answers whether the SLE4442 in
    // the slot has that code ("OK code matches" or "OK code differs"): the simulator's own look,
    // which presents nothing and spends no try. Answers that repeat the words show the values
    // of "code" and "key" as "**".

    // The inserted card's memory goes back to the wallet (after a write, or when it is taken
    // out): a customer or service card of the right network gives its items back, a MASTER
    // card, one of another network, and the new cards (blank, unformatted, badheader,
    // undersized) give nothing back.
    void keepCard();
    // Called whenever the wallet may have changed: after keepCard() with a card in the reader,
    // and after reset().
    void setOnCardKept(std::function<void()> onCardKept) { m_onCardKept = std::move(onCardKept); }

    // The memories of the user's cards; its format fields mean nothing.
    [[nodiscard]] VirtualCard& wallet() { return m_wallet; }
    [[nodiscard]] const VirtualCard& wallet() const { return m_wallet; }

    // The memory a card of `card` kind holds as it goes in, on a chip of `bytes` (0: the
    // family's largest).
    [[nodiscard]] QByteArray imageOf(Card card, int bytes = 0) const;

private:
    // A card and its chip in the words of the command language; empty for "none".
    struct Words
    {
        std::optional<Card> card;
        CardChip chip;
        std::optional<ProtectedCard> protectedCard; // an SLE4442 (card empty)
    };
    // `words` (a card word, then its chip and end; or "sle4442" and its words); empty for
    // words of another shape.
    [[nodiscard]] std::optional<Words> cardWords(const QStringList& words) const;
    // The SLE4442 of the words after "sle4442"; empty for words of another shape, or "again"
    // with no SLE4442 in the reader before.
    [[nodiscard]] std::optional<ProtectedCard> protectedOf(const QStringList& words) const;
    // The card of `words` into the slot, the one there dropped; false when the slot takes none
    // such (nothing changed).
    [[nodiscard]] bool put(const Words& words);
    // insert and reset with the words of the command language: false when the slot takes no
    // such card (nothing changed).
    [[nodiscard]] bool insert(const Words& words);
    [[nodiscard]] bool reset(const QStringList& words);
    void put(Card card, CardChip chip);
    [[nodiscard]] QString dump() const;
    [[nodiscard]] QString checkCode(const QString& hex) const;

    CardSlot& m_slot;
    VirtualCard m_wallet;
    bool m_newCard = false; // the card in the slot is a new one, never the wallet's
    std::optional<ProtectedCard> m_lastProtected; // the SLE4442 last in the slot, as it left
    std::function<void()> m_onCardKept;
};
