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

std::optional<Card> cardOf(const QString& word)
{
    for (const auto& [name, card] : kCardWords) {
        if (word == QLatin1String(name))
            return card;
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

QByteArray SimulatorControl::imageOf(Card card) const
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
    if (card == Card::Undersized)
        image.truncate(VirtualReader::kFamily.bytesOf("24C02"));
    return image;
}

void SimulatorControl::insert(Card card)
{
    keepCard();
    put(card);
}

void SimulatorControl::put(Card card)
{
    m_slot.insertImage(imageOf(card));
    m_newCard = card == Card::Blank || card == Card::Unformatted || card == Card::BadHeader ||
                card == Card::Undersized;
}

void SimulatorControl::reset(std::optional<Card> card)
{
    m_wallet = sampleWallet();
    m_slot.clearFaults();
    (void)m_slot.setReaderServiceMode(false); // a reader without one has nothing to switch off
    if (card) {
        put(*card);
    } else {
        m_slot.removeCard();
        m_newCard = false;
    }
    if (m_onCardKept)
        m_onCardKept();
}

bool SimulatorControl::insert(const QString& word)
{
    if (word == QLatin1String("none")) {
        remove();
        return true;
    }
    const std::optional<Card> card = cardOf(word);
    if (card)
        insert(*card);
    return card.has_value();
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
    if (verb == QLatin1String("insert") && w.size() == 2) {
        return insert(w.at(1)) ? QStringLiteral("OK inserted ") + w.at(1)
                               : QStringLiteral("ERR unknown card kind");
    }
    if (verb == QLatin1String("reset") && w.size() == 2) {
        const std::optional<Card> card = cardOf(w.at(1));
        if (!card && w.at(1) != QLatin1String("none"))
            return QStringLiteral("ERR unknown card kind");
        reset(card);
        return QStringLiteral("OK reset ") + w.at(1);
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
