#pragma once

#include "cardheader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// What a memory card in a reader is (ReaderLink::readCardInfo): its family and size, its
// header, and for a card whose writes need a code its identity, whether the station's key is
// the one it was formatted with, its code tries left and its locked bytes. Reading it presents
// no code and spends no try. Nothing here is a secret: a card's code never comes back.
struct CardInfo
{
    // Whether the station's key is the card's.
    enum class Key : std::uint8_t
    {
        NotAsked,   // the card has no code, or nothing of it was read
        NotGiven,   // the station has no key (no --klucz): the card reads, and refuses writes
        Fits,       // the key check the card carries is the station key's
        DoesNotFit, // the card was formatted with another key: no code is presented to it
        NoIdentity, // the card carries no identity yet (a blank one: its transport code)
    };

    QString family; // the family's name ("I2C", "SLE4442")
    QString chip;   // the size the card is of its family ("24C02", "SLE4442")
    int bytes = 0;  // the card's bytes as far as reading tells
    std::optional<cardlayout::Header> header; // empty: a card of unknown format

    bool codeProtected = false; // writes need the card's code
    QByteArray identity;        // the card's identity (8 bytes); empty: none
    Key key = Key::NotAsked;
    int triesLeft = -1;            // the code's tries left (3 to 0, 0: locked); -1 not told
    int lockableBytes = 0;         // bytes 0 to lockableBytes - 1 have protection bits
    std::uint32_t lockedBytes = 0; // bit n: byte n is locked for ever

    // Whether byte `n` is locked.
    [[nodiscard]] bool locked(int n) const
    {
        return n >= 0 && n < lockableBytes && n < 32 && (lockedBytes >> n & 1U) != 0;
    }
};
