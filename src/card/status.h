#pragma once

#include <cstdint>

// The reader's status byte: the first byte of its answer to the status command.
using StatusCzytnika = std::uint8_t;

// Its bits. Bits 4 and 5 carry nothing.
namespace statusbyte {

inline constexpr StatusCzytnika kCard = 0x01;           // a card is in the reader
inline constexpr StatusCzytnika kCustomerFormat = 0x02; // the card has the customer format
inline constexpr StatusCzytnika kServiceFormat = 0x04;  // the card has the SERWIS format
inline constexpr StatusCzytnika kMasterFormat = 0x08;   // the card has the MASTER format
inline constexpr StatusCzytnika kNetworkCorrect = 0x40; // clear: wrong network number
inline constexpr StatusCzytnika kServiceMode = 0x80;    // the reader is in service mode

[[nodiscard]] constexpr bool has(StatusCzytnika s, StatusCzytnika bits)
{
    return (s & bits) == bits;
}

// A format bit counts only together with the card bit.
[[nodiscard]] constexpr bool hasFormat(StatusCzytnika s, StatusCzytnika format)
{
    return has(s, kCard | format);
}

} // namespace statusbyte
