#include "pcscport.h"

std::optional<QString> pcscReaderPrefix(const QString& device)
{
    static const QString kPcsc = QStringLiteral("pcsc");
    if (device == kPcsc)
        return QString();
    if (device.startsWith(kPcsc + QLatin1Char(':')))
        return device.mid(kPcsc.size() + 1);
    return std::nullopt;
}
