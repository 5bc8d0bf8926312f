#pragma once

#include "link/cardinfo.h"
#include "link/readerlink.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// What a memory card in a reader is, in words (CardInfo, ReaderLink::readCardInfo): the lines
// of mervo-karta info, and the few words the connect command and --porty add to a PC/SC
// reader's line for a card whose writes need a code. Nothing here is a secret: the identity is
// printed, a code never comes back from the link.

// "karta chroniona kodem (SLE4442)" for a card whose writes need a code; empty for any other.
[[nodiscard]] QString opisOchrony(const CardInfo& info);

// The card on the open port `port` of `czytnik`, asked where the link tells (Capability::
// CardInfo), as opisOchrony words it; empty when the link does not tell, the card is not
// protected or cannot be asked. Presents no code, writes nothing.
[[nodiscard]] QString ochronaKarty(ReaderLink& czytnik, std::uint8_t port);

// Locked bytes in words: "brak", "0–3", "0–3, 8, 12–15" (ranges of the bits set).
[[nodiscard]] QString opisZablokowanych(const CardInfo& info);

// The lines of mervo-karta info: "Rodzina karty: …", "Format: …", and for a card whose writes
// need a code "Ochrona: …", "Identyfikator karty: …", "Klucz stanowiska: …", "Próby kodu: …",
// "Zablokowane bajty: …".
[[nodiscard]] QStringList opisKarty(const CardInfo& info);
