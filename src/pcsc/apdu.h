#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The pseudo-APDUs with which readers of the ACR38/ACR39 family reach an I²C memory card
// (24C01 to 24C16) through SCardTransmit, and the status words of their answers. The reader's
// manual gives 90 00 as the only answer; the error words here are the ISO 7816-4 ones our
// emulation (MemoryCardReader) gives and the link understands. The one place that builds and
// reads these bytes.
namespace apdu {

inline constexpr std::uint8_t kClass = 0xFF;
inline constexpr std::uint8_t kSelectCardType = 0xA4; // FF A4 00 00 01 TYPE
inline constexpr std::uint8_t kSelectPageSize = 0x01; // FF 01 00 00 01 SIZE
inline constexpr std::uint8_t kRead = 0xB0;           // FF B0 AH AL LEN
inline constexpr std::uint8_t kWrite = 0xD0;          // FF D0 AH AL LEN DATA
inline constexpr int kHeaderBytes = 5;

// The card type of I²C cards of 1 to 16 Kbit.
inline constexpr std::uint8_t kI2cCard = 0x01;
// Page size codes: 03h 8 bytes (the default after insertion and power-up) to 07h 128 bytes.
inline constexpr std::uint8_t kPage8 = 0x03;
inline constexpr std::uint8_t kPage128 = 0x07;
[[nodiscard]] constexpr int pageBytes(std::uint8_t code)
{
    return 8 << (code - kPage8);
}
// The most bytes one read or write carries (its length byte).
inline constexpr int kMaxBytes = 255;

// Status words.
inline constexpr std::uint16_t kOk = 0x9000;
inline constexpr std::uint16_t kWrongLength = 0x6700;
inline constexpr std::uint16_t kNotSelected = 0x6985;  // conditions of use not satisfied
inline constexpr std::uint16_t kWrongData = 0x6A80;    // a page size or card type unknown
inline constexpr std::uint16_t kNotSupported = 0x6A81; // function not supported
inline constexpr std::uint16_t kOutOfCard = 0x6B00;    // the address lies past the card's end
inline constexpr std::uint16_t kUnknownIns = 0x6D00;
inline constexpr std::uint16_t kUnknownClass = 0x6E00;

[[nodiscard]] QByteArray selectCardType(std::uint8_t type = kI2cCard);
[[nodiscard]] QByteArray selectPageSize(std::uint8_t code);
[[nodiscard]] QByteArray read(int address, int count);
[[nodiscard]] QByteArray write(int address, const QByteArray& data);

// The status word that ends an answer; 0 when the answer has fewer than two bytes.
[[nodiscard]] std::uint16_t statusWord(const QByteArray& answer);
// An answer: data, then the status word.
[[nodiscard]] QByteArray answer(std::uint16_t sw, const QByteArray& data = {});

} // namespace apdu
