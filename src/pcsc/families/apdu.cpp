#include "apdu.h"

namespace apdu {

QByteArray command(std::uint8_t ins, int p1p2, const QByteArray& data, int length)
{
    QByteArray out;
    out.reserve(kHeaderBytes + data.size());
    out.append(char(kClass));
    out.append(char(ins));
    out.append(char((p1p2 >> 8) & 0xFF));
    out.append(char(p1p2 & 0xFF));
    out.append(char(length));
    out.append(data);
    return out;
}

QByteArray selectCardType(std::uint8_t type)
{
    return command(kSelectCardType, 0, QByteArray(1, char(type)), 1);
}

QByteArray read(int address, int count)
{
    return command(kRead, address, {}, count);
}

QByteArray write(int address, const QByteArray& data)
{
    return command(kWrite, address, data, int(data.size()));
}

std::optional<Parts> parse(const QByteArray& command)
{
    if (command.size() < kHeaderBytes)
        return std::nullopt;
    const auto byte = [&command](int i) { return std::uint8_t(command.at(i)); };
    Parts p;
    p.cla = byte(0);
    p.ins = byte(1);
    p.p1p2 = byte(2) << 8 | byte(3);
    p.length = byte(4);
    p.data = command.mid(kHeaderBytes);
    return p;
}

std::uint16_t statusWord(const QByteArray& answer)
{
    if (answer.size() < 2)
        return 0;
    const auto sw1 = std::uint8_t(answer.at(answer.size() - 2));
    const auto sw2 = std::uint8_t(answer.at(answer.size() - 1));
    return std::uint16_t(sw1 << 8 | sw2);
}

QByteArray answer(std::uint16_t sw, const QByteArray& data)
{
    QByteArray out = data;
    out.append(char(sw >> 8));
    out.append(char(sw & 0xFF));
    return out;
}

} // namespace apdu
