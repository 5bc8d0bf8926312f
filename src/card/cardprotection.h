#pragma once

#include "platform/core/secret.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <optional>
#include <string_view>

// A card whose writes need a code (cardfamily::Profile::writesNeedCode: SLE4442): its identity
// and key check in the bytes before its layout, its code derived from the station's key and the
// identity, and what a station brings to open such cards. Cards outlive programs: the labels,
// offsets and lengths here never change between versions (docs/card-layout.md).
//
// code      = the first 3 bytes of HMAC-SHA-256(key, kCodeLabel + identity)
// key check = the first 4 bytes of HMAC-SHA-256(key, kKeyCheckLabel + identity)
//
// The key and every code are secrets: they live in a Secret (wiped when it goes, never copied),
// reach nothing that prints, and the bytes of a code the derivation had in hand are wiped.
namespace cardprotection {

// Where the card keeps them, counted from the card's address 0.
inline constexpr int kIdentityAt = 4;
inline constexpr int kIdentityBytes = 8;
inline constexpr int kKeyCheckAt = 12;
inline constexpr int kKeyCheckBytes = 4;
// The end of what formatting writes before the card's code is changed.
inline constexpr int kClaimEnd = kKeyCheckAt + kKeyCheckBytes;

inline constexpr std::size_t kKeyBytes = 32;
inline constexpr std::size_t kCodeBytes = 3;
inline constexpr std::string_view kCodeLabel = "MERVO card code v1";
inline constexpr std::string_view kKeyCheckLabel = "MERVO key check v1";
// The code cards are sold with (the transport code), unless the seller says another.
inline constexpr std::string_view kTransportCode{"\xFF\xFF\xFF", kCodeBytes};

// The station's key is the key file's (platform/core/secret.h, platform/files/keyfile.h); a
// code is a secret of its own kind.
using Key = StationKey;
using Code = Secret<kCodeBytes>;
static_assert(Key::kSize == kKeyBytes);

// The card's code of `identity` under `key`, into `code`.
void deriveCode(const Key& key, QByteArrayView identity, Code& code);
// The key check of `identity` under `key` (kKeyCheckBytes bytes; not a secret: the card
// carries it for anyone to read).
[[nodiscard]] QByteArray keyCheckOf(const Key& key, QByteArrayView identity);
// A new identity from the system's random source (getrandom); empty when it gave none.
[[nodiscard]] QByteArray newIdentity();
// The identity a card's bytes from address 0 carry; empty when they carry none (a card never
// formatted with a key: every byte FFh or every byte 00h, or too few bytes).
[[nodiscard]] QByteArray identityIn(const QByteArray& card);
// The key check a card's bytes from address 0 carry.
[[nodiscard]] QByteArray keyCheckIn(const QByteArray& card);
// Whether `key` is the one the card of these bytes was formatted with (its identity's key
// check is the card's); false for a card without an identity.
[[nodiscard]] bool keyFits(const Key& key, const QByteArray& card);

// What a station brings to open cards whose writes need a code.
struct Station
{
    // The station's key (--klucz); none: such a card reads, and refuses writes.
    std::optional<Key> key;
    // The code a card without an identity is opened with (--kod-fabryczny; kTransportCode).
    Code transportCode{QByteArrayView(kTransportCode.data(), qsizetype(kTransportCode.size()))};
    // The card's last try may be made (mervo-karta --ostatnia-proba).
    bool lastTry = false;
    // Formatting locks the card's identity, key check and header for ever (formatuj
    // --zablokuj).
    bool lockFormatted = false;
};

} // namespace cardprotection
