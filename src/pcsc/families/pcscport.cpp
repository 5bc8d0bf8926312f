#include "pcscport.h"

#include <algorithm>
#include <set>

std::optional<QString> pcscReaderPrefix(const QString& device)
{
    static const QString kPcsc = QStringLiteral("pcsc");
    if (device == kPcsc)
        return QString();
    if (device.startsWith(kPcsc + QLatin1Char(':')))
        return device.mid(kPcsc.size() + 1);
    return std::nullopt;
}

bool pcscReaderMatches(const QString& reader, const QString& prefix)
{
    return reader.startsWith(prefix, Qt::CaseInsensitive);
}

std::map<std::uint8_t, QString>
assignPcscReaders(const std::map<std::uint8_t, QString>& prefixes, const QStringList& readers,
                  const std::function<bool(const QString& reader)>& holdsCard)
{
    std::map<std::uint8_t, QString> taken;
    std::set<QString> used;
    const auto left = [&](const QString& prefix) {
        QStringList out;
        for (const QString& r : readers) {
            if (!used.contains(r) && pcscReaderMatches(r, prefix))
                out << r;
        }
        return out;
    };
    const auto take = [&](std::uint8_t port, const QString& reader) {
        taken[port] = reader;
        used.insert(reader);
    };
    for (const auto& [port, prefix] : prefixes) {
        if (!prefix.isEmpty()) {
            if (const QStringList can = left(prefix); !can.isEmpty())
                take(port, can.first());
        }
    }
    std::map<QString, bool> cards; // each reader asked once
    const auto hasCard = [&](const QString& r) {
        const auto known = cards.find(r);
        return known != cards.end() ? known->second : (cards[r] = holdsCard && holdsCard(r));
    };
    for (const auto& [port, prefix] : prefixes) {
        if (!prefix.isEmpty())
            continue;
        const QStringList can = left(prefix);
        if (can.isEmpty())
            continue;
        QStringList withCard;
        if (can.size() > 1)
            std::copy_if(can.begin(), can.end(), std::back_inserter(withCard), hasCard);
        take(port, withCard.size() == 1 ? withCard.first() : can.first());
    }
    return taken;
}
