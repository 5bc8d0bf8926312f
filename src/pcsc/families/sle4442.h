#pragma once

#include "familycommands.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// The SLE4442 family (cardfamily::kSle4442; SLE5542 is the same to a reader) in readers of the
// ACR38x-CCID/ACR39 family: card type 06h, read FF B0 and write FF D0 as for I²C cards, and
// the instructions of the card's security code:
//
// | read error counter  | FF B1 00 00 04           | counter, 3 bytes (the code once presented), 90
// 00 | | read protection     | FF B2 00 00 04           | 4 bytes, bit n of byte n/8 for byte n: 0
// locked    | | present code        | FF 20 00 00 03 P1 P2 P3  | 90, the new counter (07: accepted)
// | | write protection    | FF D1 00 AA LL DATA      | 90 00 (DATA: what the bytes hold; for ever)
// | | change code         | FF D2 00 01 03 N1 N2 N3  | 90 00 |
//
// The counter is 07h with 3 tries left, 03h 2, 01h 1, 00h none (the card writable never
// again). Presenting a code clears one counter bit before it is compared; a right one sets the
// counter back to 07h. A write without the code presented since the card was powered, or to a
// locked byte, is not carried out and still answered 90 00. The cards give the ATR
// 3B 04 A2 13 10 91 (or 3B 04 92 23 10 91) and are never probed for: a card of no known ATR is
// never taken for one.
namespace sle4442 {

inline constexpr std::uint8_t kCardType = 0x06;
inline constexpr std::uint8_t kReadCounter = 0xB1;
inline constexpr std::uint8_t kReadProtection = 0xB2;
inline constexpr std::uint8_t kPresentCode = 0x20;
inline constexpr std::uint8_t kWriteProtection = 0xD1;
inline constexpr std::uint8_t kChangeCode = 0xD2;
inline constexpr int kChangeCodeP1P2 = 0x0001;
inline constexpr int kCounterReadBytes = 4;    // the counter, then the code memory's 3 bytes
inline constexpr int kProtectionReadBytes = 4; // PROT1..PROT4: 32 bits, for bytes 0 to 31
inline constexpr int kCodeBytes = 3;
inline constexpr int kFullTries = 3;

// The error counter (ERRCNT) with `tries` tries left (07h three, 03h, 01h, 00h none).
[[nodiscard]] constexpr std::uint8_t counterOf(int tries)
{
    return std::uint8_t((1U << tries) - 1);
}
inline constexpr std::uint8_t kCounterFull = counterOf(kFullTries);
// The tries a counter byte leaves (its bits set among the lowest three).
[[nodiscard]] int triesOf(std::uint8_t counter);
// The locked bytes the 4 protection bytes say (bit n: byte n locked).
[[nodiscard]] std::uint32_t lockedOf(const QByteArray& protection);

} // namespace sle4442

class Sle4442Commands final : public FamilyCommands, public CodeCommands
{
public:
    [[nodiscard]] const cardfamily::Profile& profile() const override
    {
        return cardfamily::kSle4442;
    }
    [[nodiscard]] std::uint8_t cardType() const override { return sle4442::kCardType; }
    [[nodiscard]] bool givesAtr(const QByteArray& atr) const override;
    [[nodiscard]] bool probed() const override { return false; }
    [[nodiscard]] QByteArray atr() const override;
    // Nothing to ready beyond the code, which the memory presents (codeCommands).
    [[nodiscard]] KodBledu beforeWrites(const CardChannel& card, QString& said) const override;
    [[nodiscard]] const CodeCommands* codeCommands() const override { return this; }
    // FF 20 and FF D2 with their code as ** ** **.
    [[nodiscard]] QString shownCommand(const QByteArray& command) const override;
    // The answer to FF B1 with the 3 bytes after the counter as ** ** **.
    [[nodiscard]] QString shownAnswer(const QByteArray& command,
                                      const QByteArray& answer) const override;

    // CodeCommands.
    [[nodiscard]] QByteArray readCounter() const override;
    [[nodiscard]] int triesIn(const QByteArray& data) const override;
    [[nodiscard]] QByteArray codeIn(const QByteArray& data) const override;
    [[nodiscard]] QByteArray readProtection() const override;
    [[nodiscard]] std::optional<std::uint32_t> lockedIn(const QByteArray& data) const override;
    [[nodiscard]] QByteArray presentCode(QByteArrayView code) const override;
    [[nodiscard]] int triesAfter(const QByteArray& answer) const override;
    [[nodiscard]] int fullTries() const override { return sle4442::kFullTries; }
    [[nodiscard]] QByteArray changeCode(QByteArrayView code) const override;
    [[nodiscard]] QByteArray writeProtection(int address, const QByteArray& data) const override;

    // The emulator's side: the emulated reader plays an SLE4442 as the chip
    // (pcsc/emulator/sle4442chip.h, MemoryCardReader::insertProtected), whatever its family.
    // A card put in as a bare image into a reader of this family has no chip to take a code:
    // its card type, reads and writes are known, its own instructions not, and no write is
    // carried out.
    [[nodiscard]] CardRequest request(const apdu::Parts& command) const override;
    [[nodiscard]] bool takesWrite(const CardRequest& /*write*/,
                                  const CardState* /*state*/) const override
    {
        return false;
    }
};
