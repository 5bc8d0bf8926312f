/*
 * Drives a virtual reader from text commands: which card lies in it, its service mode and its
 * injected faults. A line is split into words, and the verb together with the word count picks the
 * action. Putting a card in or taking one out first runs keepCard, which copies the outgoing
 * card's memory to the wallet; the next card is then built from that wallet. The blank flag steers
 * that copy, so it must describe the outgoing card until keepCard is done.
 */
#include "simulatorcontrol.h"

#include <optional>

namespace {

std::optional<SimulatorControl::Card> cardOf(const QString& word)
{
    if (word == QLatin1String("customer"))
        return SimulatorControl::Card::Customer;
    if (word == QLatin1String("service"))
        return SimulatorControl::Card::Service;
    if (word == QLatin1String("master"))
        return SimulatorControl::Card::Master;
    if (word == QLatin1String("wrongnet"))
        return SimulatorControl::Card::WrongNetwork;
    if (word == QLatin1String("blank"))
        return SimulatorControl::Card::Blank;
    return std::nullopt;
}

} // namespace

SimulatorControl::SimulatorControl(VirtualReader& reader) : m_reader(reader)
{
    m_wallet.customer = VirtualReader::sampleCustomerCard().customer;
    m_wallet.service = VirtualReader::sampleServiceCard().service;
}

void SimulatorControl::insert(Card card)
{
    // Must come before the flag changes: if a customer card made way for a blank one with the flag
    // already set, keepCard would take the customer card for blank and its writes would be lost.
    keepCard();
    m_blankInserted = card == Card::Blank;
    if (m_blankInserted) {
        m_reader.insertCard(VirtualReader::blankCustomerCard());
        return;
    }
    // The card carries both wallet memories, and the format set below decides which kind it is. It
    // is a copy, so writes reach the wallet only through keepCard.
    VirtualCard c = m_wallet;
    c.networkCorrect = card != Card::WrongNetwork;
    switch (card) {
    case Card::Customer:
    case Card::WrongNetwork:
        c.format = VirtualCard::Format::Customer;
        break;
    case Card::Service:
        c.format = VirtualCard::Format::Service;
        break;
    case Card::Master:
        c.format = VirtualCard::Format::Master;
        break;
    // Blank cards have already returned above.
    case Card::Blank:
        break;
    }
    m_reader.insertCard(c);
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
    m_reader.removeCard();
    m_blankInserted = false;
}

void SimulatorControl::keepCard()
{
    if (!m_reader.hasCard())
        return;
    if (m_blankInserted) {
        // The callback runs although nothing is copied, since a card was in the reader.
        if (m_onCardKept)
            m_onCardKept();
        return;
    }
    const VirtualCard& card = m_reader.card();
    // Only the memory that fits the format is copied, so the wallet's other memory stays as it
    // was.
    if (card.format == VirtualCard::Format::Customer && card.networkCorrect)
        m_wallet.customer = card.customer;
    if (card.format == VirtualCard::Format::Service && card.networkCorrect)
        m_wallet.service = card.service;
    if (m_onCardKept)
        m_onCardKept();
}

QString SimulatorControl::execute(const QString& line)
{
    // Runs of spaces count as one, but the number of words must match: "remove now" ends as an
    // unknown command.
    const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return QStringLiteral("ERR empty command");
    const QString& verb = w.at(0);
    if (verb == QLatin1String("insert") && w.size() == 2) {
        return insert(w.at(1)) ? QStringLiteral("OK inserted ") + w.at(1)
                               : QStringLiteral("ERR unknown card kind");
    }
    if (verb == QLatin1String("remove") && w.size() == 1) {
        remove();
        return QStringLiteral("OK removed");
    }
    if (verb == QLatin1String("service-mode") && w.size() == 2 &&
        (w.at(1) == QLatin1String("on") || w.at(1) == QLatin1String("off"))) {
        m_reader.setServiceMode(w.at(1) == QLatin1String("on"));
        return QStringLiteral("OK service-mode ") + w.at(1);
    }
    if (verb == QLatin1String("clear-faults") && w.size() == 1) {
        m_reader.clearFaults();
        return QStringLiteral("OK faults cleared");
    }
    if (verb == QLatin1String("fault") && (w.size() == 4 || w.size() == 5))
        return fault(w);
    return QStringLiteral("ERR unknown command: ") + line.trimmed();
}

// fault CMD|any NTH code N|silent|garbage|gone|corrupt
QString SimulatorControl::fault(const QStringList& w)
{
    Fault f;
    bool ok = true;
    // "any" becomes command 0, and so does a plain 0. A word that is not a number also gives 0,
    // but clears `ok` and is refused below.
    f.command = w.at(1) == QLatin1String("any") ? 0 : w.at(1).toInt(&ok);
    bool okNth = false;
    f.nthCall = w.at(2).toInt(&okNth);
    const QString& kind = w.at(3);
    if (!ok || !okNth || f.command < 0 || f.command > 255 || f.nthCall < 0)
        return QStringLiteral("ERR bad fault");
    // "fault 5 1 code 50" has five words and gives command 5, nthCall 1 and code 50. The other
    // kinds take exactly four words, so "fault 5 1 silent 3" is a bad fault kind.
    if (kind == QLatin1String("code") && w.size() == 5) {
        const int code = w.at(4).toInt(&ok);
        if (!ok || code < 0 || code > 255)
            return QStringLiteral("ERR bad code");
        f.kind = Fault::Kind::Code;
        f.code = std::uint8_t(code);
    } else if (kind == QLatin1String("silent") && w.size() == 4) {
        f.kind = Fault::Kind::Silent;
    } else if (kind == QLatin1String("garbage") && w.size() == 4) {
        f.kind = Fault::Kind::Garbage;
    } else if (kind == QLatin1String("gone") && w.size() == 4) {
        f.kind = Fault::Kind::PortGone;
    } else if (kind == QLatin1String("corrupt") && w.size() == 4) {
        f.kind = Fault::Kind::Corrupt;
    } else {
        return QStringLiteral("ERR bad fault kind");
    }
    // Reached only when every word has passed, so a refused line leaves the reader's faults
    // unchanged.
    m_reader.injectFault(f);
    return QStringLiteral("OK fault armed");
}
