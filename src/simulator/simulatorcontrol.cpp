#include "simulatorcontrol.h"

#include "card/cardlayout.h"

#include <array>
#include <optional>
#include <utility>

namespace {

using Card = SimulatorControl::Card;

constexpr std::array<std::pair<const char*, Card>, 8> kCardWords{{
    {"customer", Card::Customer},
    {"service", Card::Service},
    {"master", Card::Master},
    {"wrongnet", Card::WrongNetwork},
    {"blank", Card::Blank},
    {"unformatted", Card::Unformatted},
    {"badheader", Card::BadHeader},
    {"undersized", Card::Undersized},
}};

constexpr std::array<std::pair<const char*, CardEnd>, 4> kEndWords{{
    {"6B00", CardEnd::Refused},
    {"6A82", CardEnd::NotFound},
    {"wrap", CardEnd::Wraps},
    {"ff", CardEnd::ReadsFF},
}};

std::optional<Card> cardOf(const QString& word)
{
    for (const auto& [name, card] : kCardWords) {
        if (word == QLatin1String(name))
            return card;
    }
    return std::nullopt;
}

std::optional<CardEnd> endOf(const QString& word)
{
    for (const auto& [name, end] : kEndWords) {
        if (word == QLatin1String(name))
            return end;
    }
    return std::nullopt;
}

// The wallet as it starts: the sample customer and service cards.
VirtualCard sampleWallet()
{
    VirtualCard wallet;
    wallet.customer = VirtualReader::sampleCustomerCard().customer;
    wallet.service = VirtualReader::sampleServiceCard().service;
    return wallet;
}

} // namespace

SimulatorControl::SimulatorControl(CardSlot& slot) : m_slot(slot), m_wallet(sampleWallet()) {}

QByteArray SimulatorControl::imageOf(Card card, int bytes) const
{
    const std::uint16_t network = m_slot.cardNetwork();
    VirtualCard c = m_wallet;
    switch (card) {
    case Card::Customer:
    case Card::BadHeader:
        break;
    case Card::WrongNetwork:
        c.networkCorrect = false;
        break;
    case Card::Service:
    case Card::Undersized:
        c.format = VirtualCard::Format::Service;
        break;
    case Card::Master:
        c.format = VirtualCard::Format::Master;
        break;
    case Card::Blank:
        c = VirtualReader::blankCustomerCard();
        break;
    case Card::Unformatted:
        c.format = VirtualCard::Format::Unrecognised;
        break;
    }
    QByteArray image = VirtualReader::imageOf(c, network);
    const int networkAt = VirtualReader::kFamily.layoutStart + cardlayout::kNetworkAt;
    if (card == Card::BadHeader) // as a header written halfway: the check no longer fits
        image[networkAt] = char(image.at(networkAt) ^ 0x01);
    if (card == Card::Undersized && bytes == 0)
        bytes = VirtualReader::kFamily.bytesOf("24C02");
    if (bytes > 0)
        image.truncate(bytes);
    return image;
}

std::optional<SimulatorControl::Words> SimulatorControl::cardWords(const QStringList& words)
{
    if (words.isEmpty() || words.size() > 3)
        return std::nullopt;
    Words out;
    if (words.first() == QLatin1String("none"))
        return words.size() == 1 ? std::optional(out) : std::nullopt;
    out.card = cardOf(words.first());
    bool chipGiven = false;
    bool endGiven = false;
    for (const QString& w : words.mid(1)) {
        const int bytes = VirtualReader::kFamily.bytesOf(w.toStdString());
        const std::optional<CardEnd> end = endOf(w);
        if (bytes > 0 && !chipGiven && !endGiven) {
            out.chip.bytes = bytes;
            chipGiven = true;
        } else if (end && !endGiven) {
            out.chip.end = *end;
            endGiven = true;
        } else {
            return std::nullopt;
        }
    }
    return out.card ? std::optional(out) : std::nullopt;
}

void SimulatorControl::insert(Card card, CardChip chip)
{
    keepCard();
    put(card, chip);
}

void SimulatorControl::put(Card card, CardChip chip)
{
    m_slot.insertImage(imageOf(card, chip.bytes));
    m_slot.setCardEnd(chip.end);
    const bool smaller = chip.bytes > 0 && chip.bytes < VirtualReader::kFamily.largest();
    m_newCard = card == Card::Blank || card == Card::Unformatted || card == Card::BadHeader ||
                card == Card::Undersized || smaller;
}

void SimulatorControl::reset(std::optional<Card> card, CardChip chip)
{
    m_wallet = sampleWallet();
    m_slot.clearFaults();
    (void)m_slot.setReaderServiceMode(false); // a reader without one has nothing to switch off
    if (card) {
        put(*card, chip);
    } else {
        m_slot.removeCard();
        m_newCard = false;
    }
    if (m_onCardKept)
        m_onCardKept();
}

bool SimulatorControl::insert(const QString& words)
{
    const std::optional<Words> w =
        cardWords(words.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts));
    if (!w)
        return false;
    if (w->card)
        insert(*w->card, w->chip);
    else
        remove();
    return true;
}

void SimulatorControl::remove()
{
    keepCard();
    m_slot.removeCard();
    m_newCard = false;
}

void SimulatorControl::keepCard()
{
    const std::optional<QByteArray> image = m_slot.cardImage();
    if (!image)
        return;
    const VirtualCard card = VirtualReader::cardOf(*image, m_slot.cardNetwork());
    if (!m_newCard && card.networkCorrect && card.format == VirtualCard::Format::Customer)
        m_wallet.customer = card.customer;
    if (!m_newCard && card.networkCorrect && card.format == VirtualCard::Format::Service)
        m_wallet.service = card.service;
    if (m_onCardKept)
        m_onCardKept();
}

QString SimulatorControl::execute(const QString& line)
{
    const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return QStringLiteral("ERR empty command");
    const QString& verb = w.at(0);
    if (verb == QLatin1String("insert") && w.size() > 1) {
        const QString words = w.mid(1).join(QLatin1Char(' '));
        return insert(words) ? QStringLiteral("OK inserted ") + words
                             : QStringLiteral("ERR unknown card kind");
    }
    if (verb == QLatin1String("reset") && w.size() > 1) {
        const std::optional<Words> card = cardWords(w.mid(1));
        if (!card)
            return QStringLiteral("ERR unknown card kind");
        reset(card->card, card->chip);
        return QStringLiteral("OK reset ") + w.mid(1).join(QLatin1Char(' '));
    }
    if (verb == QLatin1String("remove") && w.size() == 1) {
        remove();
        return QStringLiteral("OK removed");
    }
    if (verb == QLatin1String("service-mode") && w.size() == 2 &&
        (w.at(1) == QLatin1String("on") || w.at(1) == QLatin1String("off"))) {
        if (!m_slot.setReaderServiceMode(w.at(1) == QLatin1String("on")))
            return QStringLiteral("ERR this reader has no service mode");
        return QStringLiteral("OK service-mode ") + w.at(1);
    }
    if (verb == QLatin1String("clear-faults") && w.size() == 1) {
        m_slot.clearFaults();
        return QStringLiteral("OK faults cleared");
    }
    if (verb == QLatin1String("fault") && w.size() > 1)
        return m_slot.armFault(w.mid(1));
    if (verb == QLatin1String("dump") && w.size() == 1) {
        const std::optional<QByteArray> image = m_slot.cardImage();
        return QStringLiteral("OK ") +
               (image ? QString::fromLatin1(image->toHex()) : QStringLiteral("none"));
    }
    return QStringLiteral("ERR unknown command: ") + line.trimmed();
}
