#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// The pseudo-APDUs with which readers of the ACR38/ACR39 family reach a memory card through
// SCardTransmit (class FFh, a 5-byte header: class, instruction, address or parameters P1 P2,
// a length; then the data), and the status words of their answers. The reader's manual gives
// 90 00 as the only answer; the error words here are the ISO 7816-4 ones our emulation
// (MemoryCardReader) gives and the link understands. The one place that builds and reads
// these bytes; each family of cards has its own card type and instructions beside these
// (familycommands.h).
namespace apdu {

inline constexpr std::uint8_t kClass = 0xFF;
inline constexpr std::uint8_t kSelectCardType = 0xA4; // FF A4 00 00 01 TYPE
inline constexpr std::uint8_t kRead = 0xB0;           // FF B0 AH AL LEN
inline constexpr std::uint8_t kWrite = 0xD0;          // FF D0 AH AL LEN DATA
inline constexpr int kHeaderBytes = 5;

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

// A command of class FFh: the header, then `data`.
[[nodiscard]] QByteArray command(std::uint8_t ins, int p1p2, const QByteArray& data, int length);
[[nodiscard]] QByteArray selectCardType(std::uint8_t type);
[[nodiscard]] QByteArray read(int address, int count);
[[nodiscard]] QByteArray write(int address, const QByteArray& data);

// A command taken apart; empty for one shorter than its header.
struct Parts
{
    std::uint8_t cla = 0;
    std::uint8_t ins = 0;
    int p1p2 = 0; // the address, for a read or write
    int length = 0;
    QByteArray data; // what follows the header
};
[[nodiscard]] std::optional<Parts> parse(const QByteArray& command);

// The status word that ends an answer; 0 when the answer has fewer than two bytes.
[[nodiscard]] std::uint16_t statusWord(const QByteArray& answer);
// An answer: data, then the status word.
[[nodiscard]] QByteArray answer(std::uint16_t sw, const QByteArray& data = {});

} // namespace apdu
