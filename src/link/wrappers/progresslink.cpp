/*
 * Tells the operator about each card command before it runs. RSSequenceMervo has describe turn the
 * command code and the bytes to send into a Polish line, passes a non-empty one to the callback,
 * then hands the command to the wrapped link and returns its result untouched. The text rests on
 * the command table and the bytes sent, so the line says nothing about whether the command
 * succeeded.
 */
#include "progresslink.h"

#include "card/bytes.h"
#include "card/commands.h"

namespace {

// What a command carries, as the operator knows it.
QString dataName(commands::Data data)
{
    switch (data) {
    case commands::StatusByte:
        break;
    case commands::CardNumber:
        return QStringLiteral("Numer karty");
    case commands::ExpiryDate:
        return QStringLiteral("Data ważności");
    case commands::CustomerName:
        return QStringLiteral("Nazwa klienta");
    case commands::Nip:
        return QStringLiteral("NIP");
    case commands::PointsRecord:
        return QStringLiteral("Rekord");
    case commands::Gift:
        return QStringLiteral("Prezent");
    case commands::DiscountRow:
        return QStringLiteral("Wiersz rabatu");
    case commands::PointValue:
        return QStringLiteral("Przelicznik");
    case commands::Configuration:
        return QStringLiteral("Konfiguracja");
    case commands::TransferSelection:
        return QStringLiteral("Rozkaz");
    }
    return {};
}

} // namespace

ProgressLink::ProgressLink(ReaderLink& inner, std::function<void(const QString&)> show)
    : ForwardingLink(inner), m_show(std::move(show))
{
}

KodBledu ProgressLink::RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                       std::uint8_t sendLen, std::uint8_t reply2Len, Buffer& reply,
                                       Buffer& reply2, const Buffer& send)
{
    const QString line = describe(command, send);
    // Calling an empty std::function throws, so a link built without a callback just forwards.
    if (!line.isEmpty() && m_show)
        m_show(line);
    return inner().RSSequenceMervo(command, replyLen, sendLen, reply2Len, reply, reply2, send);
}

QString ProgressLink::describe(std::uint8_t command, const Buffer& send)
{
    const commands::Command* c = commands::find(command);
    // The status command is no step of a card's read or write (a batch polls with it).
    if (c == nullptr || c->carries == commands::StatusByte)
        return {};
    const commands::Layout& layout = c->layout();
    QString line = (c->access == commands::Access::Read ? QStringLiteral("Odczyt: ")
                                                        : QStringLiteral("Zapis: ")) +
                   dataName(c->carries);
    if (layout.numberBytes > 0) {
        // The item number leads the bytes sent, low byte first: with a two-byte number, 2C 01 is
        // 44 + 256 = 300, shown for the gifts as 300/300.
        const std::uint64_t item = bytes::getLe(send.data(), layout.numberBytes);
        line += QStringLiteral(" %1/%2").arg(item).arg(layout.items);
    }
    return line;
}
