#include "pcscport.h"

#include "cardfamilies.h"

#include <algorithm>
#include <set>

namespace {

const QString kPcsc = QStringLiteral("pcsc");

// The binding without its "@FAMILY", and the word after the "@" (empty without one).
QString withoutFamily(const QString& device, QString* word = nullptr)
{
    if (!device.startsWith(kPcsc))
        return device;
    const qsizetype at = device.lastIndexOf(u'@');
    if (at < kPcsc.size())
        return device;
    if (word != nullptr)
        *word = device.mid(at + 1);
    return device.left(at);
}

} // namespace

std::optional<QString> pcscReaderPrefix(const QString& device)
{
    const QString binding = withoutFamily(device);
    if (binding == kPcsc)
        return QString();
    if (binding.startsWith(kPcsc + QLatin1Char(':')))
        return binding.mid(kPcsc.size() + 1);
    return std::nullopt;
}

const FamilyCommands* pcscNamedFamily(const QString& device, QString* word)
{
    QString named;
    (void)withoutFamily(device, &named);
    if (word != nullptr)
        *word = named;
    if (named.isEmpty() || !pcscReaderPrefix(device))
        return nullptr;
    for (const FamilyCommands* f : cardfamilies::all()) {
        const std::string_view name = f->profile().name;
        if (named.compare(QLatin1String(name.data(), qsizetype(name.size())),
                          Qt::CaseInsensitive) == 0)
            return f;
    }
    return nullptr;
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
