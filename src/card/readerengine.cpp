#include "readerengine.h"

#include "bytes.h"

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

// The card holds the bytes its header says after the layout's start. A card smaller than that
// either refuses the bytes past its end (the memory's size tells) or, on a real card, wraps
// its addresses: then the header shows again at a power of two below the layout's size.
bool ReaderEngine::holdsLayout(const QByteArray& header, int start, int size)
{
    if (m_memory.size() < start + size)
        return false;
    for (int mirror = 256; mirror < size; mirror *= 2) {
        QByteArray bytes;
        if (m_memory.read(start + mirror, cardlayout::kHeaderBytes, bytes) != 0 || bytes == header)
            return false;
    }
    return true;
}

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
    if (header && holdsLayout(bytes, start, cardlayout::sizeOf(header->format)))
        card.header = header;
    return 0;
}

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
    if (code == 0)
        status = statusOf(card, m_network, m_serviceMode);
    return code;
}

ReaderEngine::Answer ReaderEngine::execute(std::uint8_t command, const QByteArray& sent)
{
    const commands::Command* c = commands::find(command);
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
    if (!card.header || cardlayout::kindOf(card.header->format) != c->card())
        return codeAnswer(kCodeWrongCardKind);
    if (card.header->network != m_network)
        return codeAnswer(kCodeWrongNetwork);

    const commands::Layout& l = c->layout();
    int index = 0;
    if (l.numberBytes > 0) {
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
    if (a.code != 0)
        a.data.clear();
    return a;
}

KodBledu ReaderEngine::readHeader(std::optional<cardlayout::Header>& header)
{
    Card card;
    const KodBledu code = inspect(card);
    header = card.header;
    if (code == 0 && !card.present)
        return kCodeNoCard;
    return code;
}

KodBledu ReaderEngine::format(cardlayout::Format format)
{
    bool present = false;
    if (const KodBledu code = m_memory.cardPresent(present); code != 0)
        return code;
    if (!present)
        return kCodeNoCard;
    const QByteArray image = cardlayout::formattedImage({format, m_network});
    const int start = m_memory.family().layoutStart;
    if (m_memory.size() < start + image.size())
        return kCodeOutOfRange;
    // The old header goes first: a card pulled out before the new one is written has none.
    const int header = cardlayout::kHeaderBytes;
    for (const auto& [address, bytes] :
         {std::pair{0, QByteArray(header, '\xFF')}, std::pair{header, image.mid(header)},
          std::pair{0, image.left(header)}}) {
        if (const KodBledu code = m_memory.write(start + address, bytes); code != 0)
            return code;
    }
    return 0;
}
