#pragma once

#include "pcsc/families/apdu.h"
#include "pcsc/families/sle4442.h"

#include "card/cardfamily.h"
#include "simulator/cardslot.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// The SLE4442 (and SLE5542) as a reader of the ACR38/ACR39 family drives it: card type 06h and
// the pseudo-APDUs of the readers' manuals (their bytes and the counter's: the family's,
// pcsc/families/sle4442.h). What the emulator reads of them; the PC/SC link's side builds the
// same bytes.
namespace sle4442 {

inline constexpr const cardfamily::Profile& kProfile = cardfamily::kSle4442;
inline constexpr int kBytes = kProfile.largest();
// The bytes locked from the factory: the chip's answer-to-reset header.
inline constexpr std::uint32_t kFactoryLocked = (1U << kProfile.reservedBytes) - 1;

// What one APDU asks of the card, as the reader takes it.
struct Request
{
    enum class Op
    {
        SelectType,
        Read,
        Write,
        ReadCounter,
        ReadProtection,
        PresentCode,
        WriteProtection,
        ChangeCode,
        Unknown,
    };
    Op op = Op::Unknown;
    std::uint16_t refusal = 0; // the status word that refuses it as sent; 0: well formed
    int address = 0;
    int length = 0;
    QByteArray data;
};
[[nodiscard]] Request request(const apdu::Parts& command);

} // namespace sle4442

// The chip's own memories beside its main memory of 256 bytes (which its reader holds): the
// protection memory (a bit for each of bytes 0 to 31, cleared for ever) and the security memory
// (the error counter and the 3-byte code), and whether the code was presented in this power
// cycle. As the chip does it:
// - presenting a code first clears one bit of the counter, then compares; a right code sets
//   the counter back to three tries; with the counter at 0 nothing is compared, ever;
// - a byte is updated, a protection bit cleared and the code changed only with the code
//   presented since power-up; a locked byte is never updated; what is not done is not told;
// - a protection bit is cleared only where the data sent is what the byte holds;
// - the code memory reads as 00h until the code was presented.
class Sle4442Chip
{
public:
    explicit Sle4442Chip(const ProtectedCard& card);

    // The card as it stands, with `memory` its main memory.
    [[nodiscard]] ProtectedCard card(const QByteArray& memory) const;
    // The answer to reset the reader reports: the one the card was made with, or 3B 04 and the
    // chip's header (bytes 0 to 3 of `memory`).
    [[nodiscard]] QByteArray atr(const QByteArray& memory) const;

    // Power down and up, reset, or the card type selected again: the code presented is gone.
    void powerUp() { m_verified = false; }
    [[nodiscard]] bool verified() const { return m_verified; }
    [[nodiscard]] std::uint8_t counter() const { return m_counter; }
    [[nodiscard]] std::uint32_t lockedBytes() const { return m_locked; }
    // For the simulator's own check; presents nothing, spends no try.
    [[nodiscard]] bool codeIs(QByteArrayView code) const { return code == QByteArrayView(m_code); }

    // Compares `code` with the card's: the counter afterwards. `torn`: the card loses power
    // after clearing the counter's bit, before the comparison.
    std::uint8_t present(QByteArrayView code, bool torn = false);
    // Updates byte `address` of `memory`; false when the chip does not.
    bool update(QByteArray& memory, int address, char value) const;
    // Clears the protection bit of byte `address` where `value` is what it holds.
    bool protect(const QByteArray& memory, int address, char value);
    bool changeCode(QByteArrayView code);

    // The answer to an instruction of the family's own (counter, protection bits, code,
    // write protection, change of code) over `memory`; `torn` as for present().
    [[nodiscard]] QByteArray answer(const sle4442::Request& request, const QByteArray& memory,
                                    bool torn);
    // The security memory's four bytes as the chip reads them out: the counter, then the code
    // (00h before it was presented).
    [[nodiscard]] QByteArray securityMemory() const;
    // PROT1..PROT4: bit 0 of PROT1 is byte 0; a 0 bit is a locked byte.
    [[nodiscard]] QByteArray protectionMemory() const;

private:
    QByteArray m_code;
    std::uint8_t m_counter;
    std::uint32_t m_locked;
    QByteArray m_atr;
    bool m_verified = false;
};
