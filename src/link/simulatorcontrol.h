#pragma once

#include "virtualreader.h"

#include <QString>
#include <QStringList>

#include <functional>

// The reader simulator's command language over a VirtualReader: which card lies in the
// reader, service mode and injected faults. It holds the memories of the user's cards (the
// wallet): a card put in is made from them, and a card taken out gives its memory back, so a
// card keeps what was written on it while it is out of the reader. Used by mervo-sim, by the
// contract test's rig and by the editor's demo panel.
class SimulatorControl
{
public:
    enum class Card
    {
        Customer,
        Service,
        Master,
        WrongNetwork, // a customer card with a wrong network number
        Blank,        // a new customer card, not one of the wallet's (blankCustomerCard)
    };

    // The wallet starts as the sample customer and service cards; the reader is left as it is.
    explicit SimulatorControl(VirtualReader& reader);

    // One command line, answered with "OK ..." or "ERR ...":
    //   insert customer|service|master|wrongnet|blank|none, remove, service-mode on|off,
    //   fault CMD|any NTH code N|silent|garbage|gone|corrupt, clear-faults
    // "insert blank" puts in a fresh blank customer card each time; what is written on it
    // leaves with it and never reaches the wallet.
    [[nodiscard]] QString execute(const QString& line);

    // The card in the reader goes back to the wallet first.
    void insert(Card card);
    // A card word of the command language ("none" takes the card out); false for another word.
    [[nodiscard]] bool insert(const QString& word);
    void remove();

    // The inserted card's memory goes back to the wallet (after a write, or when it is taken
    // out); a MASTER card, one with a wrong network number or a blank one gives nothing back.
    void keepCard();
    // Called after keepCard() whenever a card was in the reader.
    void setOnCardKept(std::function<void()> onCardKept) { m_onCardKept = std::move(onCardKept); }

    // The memories of the user's cards; its format fields mean nothing.
    [[nodiscard]] VirtualCard& wallet() { return m_wallet; }
    [[nodiscard]] const VirtualCard& wallet() const { return m_wallet; }

private:
    [[nodiscard]] QString fault(const QStringList& words);

    VirtualReader& m_reader;
    VirtualCard m_wallet;
    bool m_blankInserted = false; // the card in the reader is a blank one, not the wallet's
    std::function<void()> m_onCardKept;
};
