#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

// Numbers on the card and on the wire are little-endian: the least significant byte first.
// The one place that packs and unpacks them, with the check sum the card header and the wire
// protocol both carry and the hex the traces show.
namespace bytes {

// The lowest n bytes of value (two's complement for a negative one), least significant first.
constexpr void putLe(std::uint64_t value, std::uint8_t* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The number held in n bytes, least significant first.
[[nodiscard]] constexpr std::uint64_t getLe(const std::uint8_t* in, std::size_t n)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i)
        value |= std::uint64_t{in[i]} << (8 * i);
    return value;
}

template <std::size_t N>
[[nodiscard]] constexpr std::array<std::uint8_t, N> toLe(std::uint64_t value)
{
    std::array<std::uint8_t, N> out{};
    putLe(value, out.data(), N);
    return out;
}

[[nodiscard]] inline QByteArray toLeBytes(std::uint64_t value, int n)
{
    QByteArray out(n, '\0');
    putLe(value, reinterpret_cast<std::uint8_t*>(out.data()), std::size_t(n));
    return out;
}

// The number in data[from .. from + n).
[[nodiscard]] inline std::uint64_t getLe(const QByteArray& data, int from, int n)
{
    return getLe(reinterpret_cast<const std::uint8_t*>(data.constData()) + from, std::size_t(n));
}

// CRC-16/CCITT-FALSE (polynomial 1021h, start FFFFh, no reflection, no final XOR): the check
// of a card's header and of every frame on the wire.
[[nodiscard]] std::uint16_t crc16(const char* data, std::size_t size);

// Bytes as the traces show them: two hex digits each, blank between, "-" for none.
[[nodiscard]] QString hex(const std::uint8_t* data, int count);
[[nodiscard]] QString hex(const QByteArray& data);

} // namespace bytes
