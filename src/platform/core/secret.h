#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <cstddef>

#include <string.h>

// Secret bytes (the station's key, a card's security code): no way to be printed or streamed,
// wiped when they go (a move wipes the secret moved from), never copied, so that no stray copy
// outlives the one in use. Qt's HMAC takes the bytes without a copy as
// QByteArray::fromRawData(bytes().data(), bytes().size()).
template <std::size_t N> class Secret
{
public:
    static constexpr std::size_t kSize = N;

    Secret() = default; // all zeros
    // The first N bytes of `bytes` (zeros after a shorter one).
    explicit Secret(QByteArrayView bytes) { assign(bytes); }
    ~Secret() { ::explicit_bzero(m_bytes.data(), N); }
    Secret(Secret&& other) noexcept : m_bytes(other.m_bytes) { other.wipe(); }
    Secret& operator=(Secret&& other) noexcept
    {
        if (this != &other) {
            m_bytes = other.m_bytes;
            other.wipe();
        }
        return *this;
    }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    // The first N bytes of `bytes` in place of these (zeros after a shorter one).
    void assign(QByteArrayView bytes)
    {
        wipe();
        std::copy_n(bytes.data(), std::min(qsizetype(N), bytes.size()), m_bytes.begin());
    }
    // All zeros again.
    void wipe() { ::explicit_bzero(m_bytes.data(), N); }
    // Valid while this secret lives and is not moved from.
    [[nodiscard]] QByteArrayView bytes() const { return {m_bytes.data(), qsizetype(N)}; }
    [[nodiscard]] bool operator==(const Secret& other) const { return m_bytes == other.m_bytes; }

private:
    std::array<char, N> m_bytes{};
};

// The station's key: the 32 bytes of a key file (platform/files/keyfile.h), from which the
// codes of the station's cards are derived (card/cardprotection.h).
using StationKey = Secret<32>;

// Overwrites the bytes of `bytes` and empties it (an APDU that carried a code, a derivation's
// result).
inline void wipeBytes(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        ::explicit_bzero(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}
