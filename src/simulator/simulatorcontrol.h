#pragma once

#include "cardslot.h"
#include "virtualreader.h"

#include <QString>
#include <QStringList>

#include <functional>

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
    //   insert customer|service|master|wrongnet|blank|unformatted|badheader|undersized|none,
    //   remove, service-mode on|off, fault ..., clear-faults, dump
    // "insert blank" puts in a fresh blank customer card each time; what is written on it
    // leaves with it and never reaches the wallet (so do the cards of the last three kinds).
    // What follows "fault" is the slot's own (CardSlot::armFault). "dump" answers the memory
    // of the card in the slot in hex ("OK none" without a card).
    [[nodiscard]] QString execute(const QString& line);

    // The card in the reader goes back to the wallet first.
    void insert(Card card);
    // A card word of the command language ("none" takes the card out); false for another word.
    [[nodiscard]] bool insert(const QString& word);
    void remove();

    // The inserted card's memory goes back to the wallet (after a write, or when it is taken
    // out): a customer or service card of the right network gives its items back, a MASTER
    // card, one of another network, and the new cards (blank, unformatted, badheader,
    // undersized) give nothing back.
    void keepCard();
    // Called after keepCard() whenever a card was in the reader.
    void setOnCardKept(std::function<void()> onCardKept) { m_onCardKept = std::move(onCardKept); }

    // The memories of the user's cards; its format fields mean nothing.
    [[nodiscard]] VirtualCard& wallet() { return m_wallet; }
    [[nodiscard]] const VirtualCard& wallet() const { return m_wallet; }

    // The memory a card of `card` kind holds as it goes in.
    [[nodiscard]] QByteArray imageOf(Card card) const;

private:
    CardSlot& m_slot;
    VirtualCard m_wallet;
    bool m_newCard = false; // the card in the slot is a new one, never the wallet's
    std::function<void()> m_onCardKept;
};
