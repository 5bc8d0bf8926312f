/*
 * Computes the check sum bit by bit, without a table, and renders bytes as upper-case hex text.
 */
#include "bytes.h"

namespace bytes {

std::uint16_t crc16(const char* data, std::size_t size)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        // The byte enters in the high half because bits leave at the top; with size 0 the result
        // stays FFFFh.
        crc ^= std::uint16_t(std::uint8_t(data[i])) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
    }
    return crc;
}

QString hex(const std::uint8_t* data, int count)
{
    if (count <= 0)
        return QStringLiteral("-");
    QString out;
    out.reserve(count * 3);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += QLatin1Char(' ');
        // Padding keeps the columns even: 0Ah, FFh gives "0A FF".
        out += QStringLiteral("%1").arg(data[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString hex(const QByteArray& data)
{
    return hex(reinterpret_cast<const std::uint8_t*>(data.constData()), int(data.size()));
}

} // namespace bytes
