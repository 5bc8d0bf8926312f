/*
 * Resolves COM numbers to device names and parses the port and network options. The parsers touch
 * no map: they hand number and device back and leave the binding to the caller. The two option
 * readers return an empty string for success, and each parser writes its outputs only when it
 * accepts the text.
 */
#include "portmap.h"

#include "link/readerlink.h"

QString PortMap::device(std::uint8_t com) const
{
    const auto it = m_bound.find(com);
    // A binding wins even for COM 0, which otherwise has no device.
    if (it != m_bound.end())
        return it->second;
    if (com == 0)
        return {};
    return QStringLiteral("/dev/ttyS%1").arg(int(com) - 1);
}

bool parsePortBinding(const QString& arg, std::uint8_t& com, QString& device)
{
    // The port number is one digit.
    static_assert(kMaxCom <= 9);
    // The size test comes first so that at() stays in range; "3=" is refused for want of a device.
    if (arg.size() < 3 || arg.at(1) != QLatin1Char('=') || arg.at(0).unicode() < u'1' ||
        arg.at(0).unicode() > u'0' + kMaxCom)
        return false;
    com = std::uint8_t(arg.at(0).unicode() - u'0');
    device = arg.mid(2);
    return true;
}

QString readPortOption(const QString& value, bool numberAlone, std::uint8_t& com, QString& device)
{
    if (parsePortBinding(value, com, device))
        return {};
    bool ok = false;
    const int n = value.toInt(&ok);
    if (numberAlone && ok && n >= 1 && n <= kMaxCom) {
        com = std::uint8_t(n);
        device.clear();
        return {};
    }
    return QStringLiteral("błędna wartość --port: „%1” (oczekiwano %2, N od 1 do %3)")
        .arg(value,
             numberAlone ? QStringLiteral("N, N=URZĄDZENIE lub N=pcsc[:NAZWA]")
                         : QStringLiteral("N=URZĄDZENIE lub N=pcsc[:NAZWA]"),
             QString::number(kMaxCom));
}

QString readNetworkOption(const QString& value, std::uint16_t& network)
{
    // At most five digits keep toInt() from overflowing, and the digit check keeps out signs and
    // spaces.
    bool digits = !value.isEmpty() && value.size() <= 5;
    for (const QChar c : value)
        digits = digits && c >= u'0' && c <= u'9';
    const int n = digits ? value.toInt() : -1;
    if (n < 0 || n > kMaxNetwork)
        return QStringLiteral("błędna wartość --siec: „%1” (numer sieci od 0 do %2)")
            .arg(value, QString::number(kMaxNetwork));
    network = std::uint16_t(n);
    return {};
}
