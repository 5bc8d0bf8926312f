/*
 * Turns one-line text commands, or direct calls, into changes of the card in a slot, while
 * m_wallet holds the customer and service memories between insertions. execute() splits the line,
 * has cardWords() check a card's words, and goes on to insert() or reset(). insert() and remove()
 * call keepCard() first, while the slot still holds the old card, so that its items reach the
 * wallet before put() encodes the next card. reset() leaves that step out and starts from the
 * sample wallet. m_newCard belongs to the card in the slot and tells keepCard() to leave the
 * wallet alone.
 */
#include "simulatorcontrol.h"

#include "protectedwords.h"

#include "card/cardlayout.h"
#include "card/cardprotection.h"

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
    // Each sample card supplies only its own half. The format stays at the VirtualCard default;
    // imageOf() sets it for the kinds that need another.
    VirtualCard wallet;
    wallet.customer = VirtualReader::sampleCustomerCard().customer;
    wallet.service = VirtualReader::sampleServiceCard().service;
    return wallet;
}

// protectedOf() fills and cuts every SLE4442 image it builds to this length.
constexpr int kSleBytes = cardfamily::kSle4442.largest();

} // namespace

SimulatorControl::SimulatorControl(CardSlot& slot) : m_slot(slot), m_wallet(sampleWallet()) {}

// Works on a copy, so a format or a wrong network chosen for one image never reaches the wallet.
// Most kinds differ in the values encoded; badheader and undersized also change the finished
// bytes.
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
        // The network 0 this card is made with does not matter: it decodes as networkCorrect, so
        // the encoding below writes the slot's network.
        c = VirtualReader::blankCustomerCard();
        break;
    case Card::Unformatted:
        c.format = VirtualCard::Format::Unrecognised;
        break;
    }
    QByteArray image = VirtualReader::imageOf(c, network);
    // The bit is flipped after encoding because the encoder writes a check that fits. A network
    // byte of 05h becomes 04h while the check still belongs to 05h.
    const int networkAt = VirtualReader::kFamily.layoutStart + cardlayout::kNetworkAt;
    if (card == Card::BadHeader) // as a header written halfway: the check no longer fits
        image[networkAt] = char(image.at(networkAt) ^ 0x01);
    // An explicit chip wins over the default: "undersized" keeps 256 bytes, "undersized 24C04"
    // keeps 512.
    if (card == Card::Undersized && bytes == 0)
        bytes = VirtualReader::kFamily.bytesOf("24C02");
    if (bytes > 0)
        image.truncate(bytes);
    return image;
}

// An empty optional means bad words, while a Words with both cards empty means "none". Callers
// must keep the two apart, since "none" is a valid request to empty the reader.
std::optional<SimulatorControl::Words> SimulatorControl::cardWords(const QStringList& words) const
{
    Words out;
    // The SLE4442 has a grammar of its own, so its words leave here before the limit of three
    // words applies.
    if (!words.isEmpty() && words.first() == QLatin1String(protectedwords::kCardWord)) {
        out.protectedCard = protectedOf(words.mid(1));
        return out.protectedCard ? std::optional(out) : std::nullopt;
    }
    if (words.isEmpty() || words.size() > 3)
        return std::nullopt;
    if (words.first() == QLatin1String("none"))
        return words.size() == 1 ? std::optional(out) : std::nullopt;
    out.card = cardOf(words.first());
    bool chipGiven = false;
    bool endGiven = false;
    for (const QString& w : words.mid(1)) {
        const int bytes = VirtualReader::kFamily.bytesOf(w.toStdString());
        const std::optional<CardEnd> end = endOf(w);
        // The chip must come before the end, and each may come once: "customer 24C02 wrap" passes,
        // "customer wrap 24C02" fails because endGiven is already set.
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
    // Without this, inserting "customer" over a customer card that was written to would bring back
    // the memory from before the writes.
    keepCard();
    put(card, chip);
}

bool SimulatorControl::put(const Words& words)
{
    if (words.card) {
        put(*words.card, words.chip);
        return true;
    }
    // m_newCard changes only after the slot has taken the card, so after a refusal it still
    // describes the card that stayed.
    if (!words.protectedCard || !m_slot.insertProtected(*words.protectedCard))
        return false;
    m_newCard = true; // an SLE4442 never gives its items to the wallet
    return true;
}

// Builds the card in layers, the later ones overriding the earlier: the previous SLE4442 or a
// factory-fresh one, then the customer data, then the code, tries and locked bytes given in words.
// The slot is only read here.
std::optional<ProtectedCard> SimulatorControl::protectedOf(const QStringList& words) const
{
    using Kind = protectedwords::Words::Kind;
    const std::optional<protectedwords::Words> w = protectedwords::parse(words);
    // The SLE4442 in the slot (in contact or pulled out by a fault), or the last that left it.
    const std::optional<ProtectedCard> last =
        m_slot.protectedCard() ? m_slot.protectedCard() : m_lastProtected;
    // "again" needs an earlier card to copy, and a key is used only when customer data is laid
    // out, so it is refused with the other kinds.
    if (!w || (w->kind == Kind::Again && !last) || (w->key && w->kind != Kind::Customer))
        return std::nullopt;
    ProtectedCard card;
    if (w->kind == Kind::Again) {
        card = *last;
    } else {
        QByteArray header = protectedwords::kFactoryHeader;
        // An ATR made of the known prefix and as many bytes as a header is taken apart, and its
        // tail becomes the start of the image. One of another shape is kept whole in card.atr, and
        // the image keeps the factory header.
        if (w->atr && w->atr->size() == header.size() + protectedwords::kAtrPrefix.size() &&
            w->atr->startsWith(protectedwords::kAtrPrefix))
            header = w->atr->mid(protectedwords::kAtrPrefix.size());
        else if (w->atr)
            card.atr = *w->atr;
        card.image = header + QByteArray(kSleBytes - header.size(), '\xFF');
        card.code = QByteArray(cardprotection::kTransportCode.data(),
                               qsizetype(cardprotection::kTransportCode.size()));
    }
    if (w->kind == Kind::Customer) {
        const int start = cardfamily::kSle4442.layoutStart;
        // The format is set here because the wallet's own format means nothing. Bytes before
        // `start` keep the header, and the customer image, made for a larger chip, is cut to the
        // room left, so that card.image stays kSleBytes long.
        VirtualCard c = m_wallet;
        c.format = VirtualCard::Format::Customer;
        card.image.replace(start, kSleBytes - start,
                           VirtualReader::imageOf(c, m_slot.cardNetwork()).left(kSleBytes - start));
        if (w->key) {
            const cardprotection::Key key(*w->key);
            // One identity serves the image, the key check and the derived code. Taking a fresh
            // one for any of the three would leave a card whose code does not follow from the
            // identity stored on it.
            const QByteArray identity = cardprotection::newIdentity();
            card.image.replace(cardprotection::kIdentityAt, cardprotection::kIdentityBytes,
                               identity);
            card.image.replace(cardprotection::kKeyCheckAt, cardprotection::kKeyCheckBytes,
                               cardprotection::keyCheckOf(key, identity));
            cardprotection::Code code;
            cardprotection::deriveCode(key, identity, code);
            card.code = code.bytes().toByteArray();
        }
    }
    // Comes after the key and "again" steps, so a code given in words replaces the derived or
    // copied one.
    if (w->code)
        card.code = *w->code;
    if (w->tries)
        card.tries = *w->tries;
    if (w->locked)
        card.lockedBytes = *w->locked;
    return card;
}

void SimulatorControl::put(Card card, CardChip chip)
{
    m_slot.insertImage(imageOf(card, chip.bytes));
    m_slot.setCardEnd(chip.end);
    // A size of 0 stands for the largest chip and does not count as smaller. "customer 24C02" has
    // 256 of 2048 bytes and becomes a new card; "customer 24C16" remains the wallet's.
    const bool smaller = chip.bytes > 0 && chip.bytes < VirtualReader::kFamily.largest();
    // Master and wrongnet need no flag, because keepCard() turns them away by format and network.
    m_newCard = card == Card::Blank || card == Card::Unformatted || card == Card::BadHeader ||
                card == Card::Undersized || smaller;
}

void SimulatorControl::reset(std::optional<Card> card, CardChip chip)
{
    // Must come before put(), which encodes the new card from the wallet.
    m_wallet = sampleWallet();
    m_slot.clearFaults();
    (void)m_slot.setReaderServiceMode(false); // a reader without one has nothing to switch off
    if (card) {
        put(*card, chip);
    } else {
        m_slot.removeCard();
        m_newCard = false;
    }
    // keepCard() does not run on this path, so the wallet's change is announced here.
    if (m_onCardKept)
        m_onCardKept();
}

bool SimulatorControl::insert(const QString& words)
{
    const std::optional<Words> w =
        cardWords(words.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts));
    // Bad words stop here, before the card in the slot is kept or replaced.
    return w && insert(*w);
}

bool SimulatorControl::insert(const Words& words)
{
    keepCard();
    // "none" is handled here because put() answers false when both cards are empty.
    if (!words.card && !words.protectedCard) {
        m_slot.removeCard();
        m_newCard = false;
        return true;
    }
    return put(words);
}

bool SimulatorControl::reset(const QStringList& words)
{
    // The sample wallet must be in place before cardWords() runs, because "sle4442 customer"
    // copies wallet data while its words are read. The old wallet is kept aside and put back if
    // the words are bad or the slot refuses the card.
    const VirtualCard wallet = std::exchange(m_wallet, sampleWallet());
    const std::optional<Words> card = cardWords(words);
    if (!card || (card->protectedCard && !m_slot.insertProtected(*card->protectedCard))) {
        m_wallet = wallet;
        return false;
    }
    // Faults and service mode are touched only once the card is in, so a refused reset leaves them
    // as they were.
    if (card->protectedCard) {
        m_slot.clearFaults();
        (void)m_slot.setReaderServiceMode(false);
        m_newCard = true;
        if (m_onCardKept)
            m_onCardKept();
    } else {
        reset(card->card, card->chip);
    }
    return true;
}

QString SimulatorControl::dump() const
{
    const std::optional<QByteArray> image = m_slot.cardImage();
    if (!image)
        return QStringLiteral("OK none");
    QString out = QStringLiteral("OK ") + QString::fromLatin1(image->toHex());
    // The locked bytes are padded to eight hex digits: a value of 15 prints as 0000000f.
    if (const std::optional<ProtectedCard> sle = m_slot.protectedCard())
        out += QStringLiteral(" tries %1 locked %2")
                   .arg(sle->tries)
                   .arg(sle->lockedBytes, 8, 16, QLatin1Char('0'));
    return out;
}

QString SimulatorControl::checkCode(const QString& hex) const
{
    const std::optional<ProtectedCard> sle = m_slot.protectedCard();
    if (!sle)
        return QStringLiteral("ERR no SLE4442 in the reader");
    // Uses the parser of the "sle4442" words, so a code is spelled here just as it is on
    // insertion.
    const std::optional<protectedwords::Words> w =
        protectedwords::parse({QStringLiteral("code"), hex});
    if (!w)
        return QStringLiteral("ERR bad code");
    return sle->code == *w->code ? QStringLiteral("OK code matches")
                                 : QStringLiteral("OK code differs");
}

void SimulatorControl::remove()
{
    keepCard();
    m_slot.removeCard();
    m_newCard = false;
}

void SimulatorControl::keepCard()
{
    // Saved whatever m_newCard says, because "again" must bring the card back with its present
    // code, tries and locked bytes, even though its items stay out of the wallet.
    if (std::optional<ProtectedCard> sle = m_slot.protectedCard())
        m_lastProtected = std::move(sle);
    const std::optional<QByteArray> image = m_slot.cardImage();
    if (!image)
        return;
    const VirtualCard card = VirtualReader::cardOf(*image, m_slot.cardNetwork());
    // Only the half that fits the format is copied. A customer card decodes with no service values
    // from its image, so taking the whole card would wipe the wallet's service half.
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
    // Each branch checks its number of words. A known verb with the wrong number matches none and
    // ends at the last line, so "insert" alone is an unknown command.
    if ((verb == QLatin1String("insert") || verb == QLatin1String("reset")) && w.size() > 1) {
        const std::optional<Words> card = cardWords(w.mid(1));
        if (!card)
            return QStringLiteral("ERR unknown card kind");
        // reset() gets the words and not the parsed card, because it has to read them again over
        // the sample wallet. The words have passed once by now, so a failure is reported as the
        // slot's refusal.
        const bool done = verb == QLatin1String("insert") ? insert(*card) : reset(w.mid(1));
        if (!done)
            return QStringLiteral("ERR this reader takes no SLE4442");
        return QStringLiteral("OK %1 %2")
            .arg(verb == QLatin1String("insert") ? "inserted" : "reset",
                 protectedwords::shown(w.mid(1)));
    }
    if (verb == QLatin1String("check-code") && w.size() == 2)
        return checkCode(w.at(1));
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
    if (verb == QLatin1String("dump") && w.size() == 1)
        return dump();
    return QStringLiteral("ERR unknown command: ") + line.trimmed();
}
