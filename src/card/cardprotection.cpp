/*
 * Derives a card's code and key check from the station's key and the card's identity, and finds
 * both identity and key check in a card's bytes. The two derivations share one HMAC and differ
 * only in label, so the key check on the card is not the start of its code. The bodies of the
 * Secret template are here too.
 */
#include "cardprotection.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <algorithm>

#include <string.h>
#include <sys/random.h>

namespace cardprotection {

template <std::size_t N> Secret<N>::Secret(QByteArrayView bytes)
{
    assign(bytes);
}

template <std::size_t N> void Secret<N>::assign(QByteArrayView bytes)
{
    // Zeros first: a source shorter than N leaves a zero tail and nothing of the old secret, a
    // longer one is cut.
    m_bytes.fill('\0');
    std::copy_n(bytes.data(), std::min(qsizetype(N), bytes.size()), m_bytes.begin());
}

// explicit_bzero, since a plain memset just before the object ends may be optimised away.
template <std::size_t N> Secret<N>::~Secret()
{
    ::explicit_bzero(m_bytes.data(), N);
}

// The member bodies are visible only here, so a further length needs its own line.
template class Secret<kKeyBytes>;
template class Secret<kCodeBytes>;

void wipe(QByteArray& bytes)
{
    // data() detaches a shared array, so the caller must hold the only reference for the wipe to
    // reach the bytes.
    if (!bytes.isEmpty())
        ::explicit_bzero(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

namespace {

// HMAC-SHA-256 with the key, over the label and then the identity. The key reaches Qt
// without a copy of ours.
QByteArray mac(const Key& key, std::string_view label, QByteArrayView identity)
{
    QMessageAuthenticationCode hmac(
        QCryptographicHash::Sha256,
        QByteArray::fromRawData(key.view().data(), key.view().size()));
    hmac.addData(label.data(), qsizetype(label.size()));
    hmac.addData(identity.data(), identity.size());
    return hmac.result();
}

bool allOf(QByteArrayView bytes, char c)
{
    return std::all_of(bytes.begin(), bytes.end(), [c](char b) { return b == c; });
}

} // namespace

void deriveCode(const Key& key, QByteArrayView identity, Code& code)
{
    QByteArray full = mac(key, kCodeLabel, identity);
    code.assign(QByteArrayView(full).first(qsizetype(kCodeBytes)));
    wipe(full);
}

QByteArray keyCheckOf(const Key& key, QByteArrayView identity)
{
    return mac(key, kKeyCheckLabel, identity).left(kKeyCheckBytes);
}

QByteArray newIdentity()
{
    QByteArray identity(kIdentityBytes, '\0');
    // A short count is a failure as well: no identity is ever partly zeros.
    if (::getrandom(identity.data(), std::size_t(kIdentityBytes), 0) != kIdentityBytes)
        return {};
    return identity;
}

QByteArray identityIn(const QByteArray& card)
{
    if (card.size() < kIdentityAt + kIdentityBytes)
        return {};
    const QByteArray identity = card.mid(kIdentityAt, kIdentityBytes);
    return allOf(identity, '\xFF') || allOf(identity, '\0') ? QByteArray() : identity;
}

QByteArray keyCheckIn(const QByteArray& card)
{
    // mid() answers fewer bytes when the card ends early; keyFits() then finds them unequal.
    return card.mid(kKeyCheckAt, kKeyCheckBytes);
}

bool keyFits(const Key& key, const QByteArray& card)
{
    const QByteArray identity = identityIn(card);
    return !identity.isEmpty() && keyCheckOf(key, identity) == keyCheckIn(card);
}

} // namespace cardprotection
