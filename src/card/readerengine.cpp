/*
 * Answers the reader's commands and formats cards through a CardMemory, adding the family's
 * layoutStart to the layout's addresses. Commands, status, header and description first take a
 * look at the card with inspect(); formatting checks the card, opens it where writes need a code,
 * writes the layout and reads it back. The status command begins an operation, and the commands
 * after it rely on the look the memory took then. The first nonzero code ends the work and is what
 * the caller gets.
 */
#include "readerengine.h"

#include "bytes.h"
#include "cardprotection.h"

#include <algorithm>
#include <utility>

namespace {

ReaderEngine::Answer codeAnswer(KodBledu code)
{
    ReaderEngine::Answer a;
    a.code = code;
    return a;
}

StatusCzytnika formatBit(cardlayout::Format format)
{
    switch (format) {
    case cardlayout::Format::Customer:
        return statusbyte::kCustomerFormat;
    case cardlayout::Format::Service:
        return statusbyte::kServiceFormat;
    case cardlayout::Format::Master:
        return statusbyte::kMasterFormat;
    }
    return 0;
}

} // namespace

// Code 0 covers three results: no card, a card without a usable header, and a card with one.
// Callers must check `present` and then `header`.
KodBledu ReaderEngine::inspect(Card& card)
{
    card = {};
    if (const KodBledu code = m_memory.cardPresent(card.present); code != 0 || !card.present)
        return code;
    const int start = m_memory.family().layoutStart;
    if (m_memory.size() < start + cardlayout::kHeaderBytes)
        return 0;
    QByteArray bytes;
    if (const KodBledu code = m_memory.read(start, cardlayout::kHeaderBytes, bytes); code != 0)
        return code;
    const std::optional<cardlayout::Header> header = cardlayout::decodeHeader(bytes);
    // A valid header counts only when the card also holds the bytes its family asks for that
    // format; otherwise the card is treated as one of unknown format.
    if (header && m_memory.size() >= start + m_memory.family().formatBytes(header->format))
        card.header = header;
    return 0;
}

// The bits build on each other: without a card only the service mode can show, and the network bit
// is set only beside a format bit.
StatusCzytnika ReaderEngine::statusOf(const Card& card, std::uint16_t network, bool serviceMode)
{
    StatusCzytnika s = serviceMode ? statusbyte::kServiceMode : 0;
    if (!card.present)
        return s;
    s |= statusbyte::kCard;
    if (!card.header)
        return s;
    s |= formatBit(card.header->format);
    if (card.header->network == network)
        s |= statusbyte::kNetworkCorrect;
    return s;
}

KodBledu ReaderEngine::status(StatusCzytnika& status)
{
    Card card;
    const KodBledu code = inspect(card);
    // On a failure the caller's `status` keeps its old value.
    if (code == 0)
        status = statusOf(card, m_network, m_serviceMode);
    return code;
}

ReaderEngine::Answer ReaderEngine::execute(std::uint8_t command, const QByteArray& sent)
{
    const commands::Command* c = commands::find(command);
    // The exact length is required here, so the item number and the data taken from `sent` below
    // are complete.
    if (c == nullptr || sent.size() != c->sendLen)
        return codeAnswer(kCodeOutOfRange);
    if (c->card() == commands::CardKind::Status) {
        // Every operation begins with it: the card is looked at again.
        m_memory.beginOperation();
        StatusCzytnika s = 0;
        if (const KodBledu code = status(s); code != 0)
            return codeAnswer(code);
        return {0, QByteArray(1, char(s))};
    }

    Card card;
    if (const KodBledu code = inspect(card); code != 0)
        return codeAnswer(code);
    if (!card.present)
        return codeAnswer(kCodeNoCard);
    // Kind is checked before network. A MASTER card has kind Status, which no command reaching
    // this line carries, so it is refused for all of them.
    if (!card.header || cardlayout::kindOf(card.header->format) != c->card())
        return codeAnswer(kCodeWrongCardKind);
    if (card.header->network != m_network)
        return codeAnswer(kCodeWrongNetwork);

    const commands::Layout& l = c->layout();
    int index = 0;
    if (l.numberBytes > 0) {
        // Gift 300 arrives as 2Ch 01h: n is 300, index 299, and the address 0x060 + 299 * 3 =
        // 0x3E1 from the layout's start.
        const std::uint64_t n = bytes::getLe(sent, 0, l.numberBytes);
        if (n < 1 || n > l.items)
            return codeAnswer(kCodeOutOfRange);
        index = int(n - 1);
    }
    const int address = m_memory.family().layoutStart + cardlayout::addressOf(l.data, index);
    Answer a;
    if (c->access == commands::Access::Read)
        a.code = m_memory.read(address, l.itemBytes, a.data);
    else
        a.code = m_memory.write(address, sent.mid(l.numberBytes));
    // Bytes a failed read may have left do not go out with its code.
    if (a.code != 0)
        a.data.clear();
    return a;
}

// Code 0 with an empty header means a card of unknown format; with any other code the header is
// empty too.
KodBledu ReaderEngine::readHeader(std::optional<cardlayout::Header>& header)
{
    Card card;
    const KodBledu code = inspect(card);
    header = card.header;
    if (code == 0 && !card.present)
        return kCodeNoCard;
    return code;
}

// `found` is filled before the refusals for content and size, so the caller can tell what the card
// holds and how many bytes were needed.
KodBledu ReaderEngine::beforeFormat(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                    cardlayout::Found& found)
{
    found = {};
    bool present = false;
    if (const KodBledu code = m_memory.cardPresent(present); code != 0)
        return code;
    if (!present)
        return kCodeNoCard;
    const int start = m_memory.family().layoutStart;
    const int needed = start + m_memory.family().formatBytes(format);
    int bytes = 0;
    if (const KodBledu code = m_memory.measure(CardMemory::Probe::ReadOnly, bytes); code != 0)
        return code;
    QByteArray held;
    // A card that ends at or before the layout's start leaves `held` empty; of a larger card only
    // the bytes the format takes are examined.
    if (bytes > start) {
        if (const KodBledu code = m_memory.read(start, std::min(bytes, needed) - start, held);
            code != 0)
            return code;
    }
    found = cardlayout::examine(held);
    found.cardBytes = bytes;
    found.neededBytes = needed;
    // This refusal must stay ahead of the marker probe, which may write to the card: under
    // BlankOnly a card with contents is turned away after reading alone.
    if (overwrite == cardlayout::Overwrite::BlankOnly &&
        found.held != cardlayout::Found::Held::Nothing)
        return kCodeWrongCardKind;
    // Reading may not tell a blank card from a smaller one that wraps: the marker does.
    if (bytes >= needed) {
        // The second measure may give a smaller size than the first, so `bytes` is compared with
        // `needed` again below.
        if (const KodBledu code = m_memory.measure(CardMemory::Probe::Marker, bytes); code != 0)
            return code;
        found.cardBytes = bytes;
    }
    return bytes < needed ? kCodeOutOfRange : KodBledu(0);
}

KodBledu ReaderEngine::format(cardlayout::Format format, cardlayout::Overwrite overwrite,
                              cardlayout::Found& found)
{
    // The counter is compared rather than the result, because a format that failed may already
    // have sent writes, and a refused one may have sent none.
    const int sent = m_memory.writesSent();
    const KodBledu code = writeFormat(format, overwrite, found);
    found.written = m_memory.writesSent() > sent;
    return code;
}

KodBledu ReaderEngine::writeFormat(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                   cardlayout::Found& found)
{
    if (const KodBledu code = beforeFormat(format, overwrite, found); code != 0)
        return code;
    const cardfamily::Profile& family = m_memory.family();
    if (family.writesNeedCode) {
        // Opening comes before the first layout write, which such a card would otherwise refuse,
        // and after beforeFormat(), so a card refused there is never claimed.
        if (const KodBledu code = claimForFormat(found); code != 0)
            return code;
    }
    // A card that ends before the format's bytes do holds them as far as it goes.
    const QByteArray image =
        cardlayout::formattedImage({format, m_network}).left(family.formatBytes(format));
    const int start = family.layoutStart;
    const int header = cardlayout::kHeaderBytes;
    const int version = cardlayout::kVersionAt;
    // The old header marked first: a card pulled out before the new one is whole has none.
    // The new header's version byte goes last of all.
    for (const auto& [address, bytes] :
         {std::pair{0, cardlayout::formattingHeader()}, std::pair{header, image.mid(header)},
          std::pair{version + 1, image.mid(version + 1, header - version - 1)},
          std::pair{0, image.left(version + 1)}}) {
        // With the 16-byte header the ranges are 0 to 15 (the marking), 16 to the image's end (the
        // items), 5 to 15 (the header's rest) and 0 to 4 (magic and version). A failure before the
        // last one leaves version FFh on the card, which decodeHeader() does not accept.
        if (const KodBledu code = m_memory.write(start + address, bytes); code != 0)
            return code;
    }
    // Locking cannot be undone, so it waits until the card has been read back and matches.
    if (const KodBledu code = formatKept(image, found); code != 0)
        return code;
    if (!m_lockFormatted || family.lockableBytes <= family.reservedBytes)
        return 0;
    // The identity, key check and header, which no later write changes.
    return m_memory.lock(family.reservedBytes, family.lockableBytes - family.reservedBytes);
}

// Refuses a card on which a byte formatting has to write is already locked, before claim()
// presents a code or changes anything.
KodBledu ReaderEngine::claimForFormat(cardlayout::Found& found)
{
    const cardfamily::Profile& family = m_memory.family();
    CardInfo info;
    info.lockableBytes = family.lockableBytes;
    if (const KodBledu code = m_memory.protection(info); code != 0)
        return code;
    // What formatting writes where the protection bits reach: the header (and the items
    // before the bytes' end), and a card's identity and key check where it has none yet.
    std::uint32_t written = 0;
    // Bit n stands for the byte at card address n, so `end` must not pass 32, the width of the
    // mask.
    const int end = std::min(family.lockableBytes, family.layoutStart + cardlayout::kHeaderBytes);
    for (int n = family.layoutStart; n < end; ++n)
        written |= std::uint32_t{1} << n;
    // Addresses 4 to 15 add the bits FFF0h. A card that has an identity keeps it, so locks on
    // those bytes are no obstacle there.
    if (info.identity.isEmpty()) {
        for (int n = cardprotection::kIdentityAt; n < cardprotection::kClaimEnd; ++n)
            written |= std::uint32_t{1} << n;
    }
    // Locked bytes outside the mask do not matter and are not reported.
    found.lockedBytes = info.lockedBytes & written;
    if (found.lockedBytes != 0)
        return kCodeLockedBytes;
    return m_memory.claim();
}

KodBledu ReaderEngine::describe(CardInfo& info)
{
    info = {};
    Card card;
    if (const KodBledu code = inspect(card); code != 0)
        return code;
    if (!card.present)
        return kCodeNoCard;
    const cardfamily::Profile& family = m_memory.family();
    info.family = QString::fromLatin1(family.name.data(), qsizetype(family.name.size()));
    info.bytes = m_memory.size();
    const std::string_view chip = family.sizeFor(info.bytes).name;
    info.chip = QString::fromLatin1(chip.data(), qsizetype(chip.size()));
    // Left empty for a card of unknown format, which is still described with code 0.
    info.header = card.header;
    info.codeProtected = family.writesNeedCode;
    info.lockableBytes = family.lockableBytes;
    // The fields set above stay in `info` even when reading the protection state fails.
    return family.writesNeedCode ? m_memory.protection(info) : KodBledu(0);
}

KodBledu ReaderEngine::formatKept(const QByteArray& image, cardlayout::Found& found)
{
    // Without this the comparison could be with bytes the memory kept from its own writes.
    m_memory.readAfresh();
    bool present = false;
    if (const KodBledu code = m_memory.cardPresent(present); code != 0 || !present)
        return code != 0 ? code : kCodeNoCard;
    const int start = m_memory.family().layoutStart;
    QByteArray back;
    const KodBledu code = m_memory.read(start, int(image.size()), back);
    // Out of range means the card now shows fewer bytes than the image has, which counts as a
    // mismatch. Other failures say nothing about the contents, so they return their own code and
    // leave `found.kept` alone.
    if (code == kCodeOutOfRange || (code == 0 && back != image)) {
        // Its header marked again, so that the card is not taken for a formatted one.
        found.kept = false;
        // The answer is the same whether or not this write succeeds; after a success the memory
        // must drop its copy once more.
        if (m_memory.write(start, cardlayout::formattingHeader()) == 0)
            m_memory.readAfresh();
        return kCodeCardRejected;
    }
    return code;
}
