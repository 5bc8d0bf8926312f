/*
 * Turns a parsed APDU into a request for the chip, and plays the chip's security state: code,
 * error counter, lock bits and whether the code was presented. Parsing touches no card; it only
 * sets a refusal word or leaves it 0. A well-formed request for the chip's own instructions then
 * goes to the chip's answering method, while card type selection, reads and writes of main memory
 * are left to the caller, who owns that memory and passes it in. Presenting the right code opens
 * updates, locking and code changes until power-up or the next presentation.
 */
#include "sle4442chip.h"

#include "simulator/protectedwords.h"

#include <bit>

namespace sle4442 {

namespace {

Request asked(Request::Op op, std::uint16_t refusal = 0)
{
    Request r;
    r.op = op;
    r.refusal = refusal;
    return r;
}

// A command that carries `bytes` bytes of data, its length byte saying so.
bool carries(const apdu::Parts& c, int bytes)
{
    return c.length == bytes && c.data.size() == bytes;
}

// A read of the chip's memory: address and length, nothing sent.
Request ranged(Request::Op op, const apdu::Parts& c, bool withData)
{
    // An APDU with no data has to be told apart from one whose length byte disagrees with its
    // data, so reads demand empty data and writes an exact match. A length of 0 is refused for
    // both.
    const bool fits = withData ? c.data.size() == c.length : c.data.isEmpty();
    // Address, length and data are filled in even when the request is refused, so the refusal has
    // to be looked at before they are used.
    Request r = asked(op, !fits || c.length == 0 ? apdu::kWrongLength : 0);
    r.address = c.p1p2;
    r.length = c.length;
    r.data = c.data;
    return r;
}

// A read of one of the chip's small memories: FF INS 00 00 04.
Request small(Request::Op op, const apdu::Parts& c, int bytes)
{
    // Length is checked before the address bytes, so a command wrong in both gets the wrong-length
    // word.
    if (!c.data.isEmpty() || c.length != bytes)
        return asked(op, apdu::kWrongLength);
    return asked(op, c.p1p2 != 0 ? apdu::kWrongData : 0);
}

// A code sent: FF INS P1 P2 03 C1 C2 C3.
Request coded(Request::Op op, const apdu::Parts& c, int p1p2)
{
    if (!carries(c, kCodeBytes))
        return asked(op, apdu::kWrongLength);
    Request r = asked(op, c.p1p2 != p1p2 ? apdu::kWrongData : 0);
    r.data = c.data;
    r.length = c.length;
    return r;
}

} // namespace

Request request(const apdu::Parts& c)
{
    using Op = Request::Op;
    switch (c.ins) {
    case apdu::kSelectCardType:
        // This check also guarantees that the byte read below exists.
        if (!carries(c, 1))
            return asked(Op::SelectType, apdu::kWrongLength);
        return asked(Op::SelectType,
                     std::uint8_t(c.data.at(0)) == kCardType ? 0 : apdu::kWrongData);
    case apdu::kRead:
        return ranged(Op::Read, c, false);
    case apdu::kWrite:
        return ranged(Op::Write, c, true);
    case kWriteProtection:
        return ranged(Op::WriteProtection, c, true);
    case kReadCounter:
        return small(Op::ReadCounter, c, kCounterReadBytes);
    case kReadProtection:
        return small(Op::ReadProtection, c, kProtectionReadBytes);
    case kPresentCode:
        return coded(Op::PresentCode, c, 0);
    case kChangeCode:
        return coded(Op::ChangeCode, c, kChangeCodeP1P2);
    default:
        return asked(Op::Unknown, apdu::kUnknownIns);
    }
}

} // namespace sle4442

Sle4442Chip::Sle4442Chip(const ProtectedCard& card)
    : m_code(card.code.left(sle4442::kCodeBytes)),
      m_counter(sle4442::counterOf(qBound(0, card.tries, 3))),
      m_locked(card.lockedBytes | sle4442::kFactoryLocked), m_atr(card.atr)
{
    // A shorter code is padded with FFh, which keeps the stored code at three bytes; a code of
    // another length never compares equal.
    m_code.resize(sle4442::kCodeBytes, '\xFF');
}

ProtectedCard Sle4442Chip::card(const QByteArray& memory) const
{
    ProtectedCard c;
    c.image = memory;
    c.code = m_code;
    c.tries = sle4442::triesOf(m_counter);
    c.lockedBytes = m_locked;
    c.atr = m_atr;
    return c;
}

QByteArray Sle4442Chip::atr(const QByteArray& memory) const
{
    return m_atr.isEmpty()
               ? protectedwords::kAtrPrefix + memory.left(sle4442::kProfile.reservedBytes)
               : m_atr;
}

std::uint8_t Sle4442Chip::present(QByteArrayView code, bool torn)
{
    // Cleared before anything else, so a wrong or torn presentation also ends the access an
    // earlier right code gave.
    m_verified = false;
    if (m_counter == 0)
        return m_counter;
    // The highest bit still set goes first: 07h, 03h, 01h, 00h.
    m_counter = std::uint8_t(m_counter >> 1);
    // The try is already spent here: from 07h a wrong code leaves 03h, and a right one next goes
    // through 01h back to 07h. A torn presentation costs a try even with the right code.
    if (torn || code != QByteArrayView(m_code))
        return m_counter;
    m_verified = true;
    m_counter = sle4442::counterOf(3);
    return m_counter;
}

bool Sle4442Chip::update(QByteArray& memory, int address, char value) const
{
    // Bytes past the lockable range have no protection bit; testing the range first also keeps the
    // shift within the 32-bit mask.
    const bool locked = address < sle4442::kProfile.lockableBytes && (m_locked >> address & 1U);
    if (!m_verified || locked || address < 0 || address >= memory.size())
        return false;
    memory[address] = value;
    return true;
}

bool Sle4442Chip::protect(const QByteArray& memory, int address, char value)
{
    if (!m_verified || address < 0 || address >= sle4442::kProfile.lockableBytes ||
        address >= memory.size() || memory.at(address) != value)
        return false;
    // Bits are only ever added to the mask, so a lock cannot be undone.
    m_locked |= 1U << address;
    return true;
}

bool Sle4442Chip::changeCode(QByteArrayView code)
{
    if (!m_verified || code.size() != sle4442::kCodeBytes)
        return false;
    // Access stays open after the change; the new code counts from the next presentation.
    m_code = code.toByteArray();
    return true;
}

QByteArray Sle4442Chip::securityMemory() const
{
    QByteArray out(1, char(m_counter));
    out.append(m_verified ? m_code : QByteArray(sle4442::kCodeBytes, '\0'));
    return out;
}

QByteArray Sle4442Chip::protectionMemory() const
{
    QByteArray out;
    // The mask holds 1 for locked while the chip reads out 0, hence the inversion. With only bytes
    // 0 to 3 locked the answer is F0 FF FF FF.
    for (int i = 0; i < sle4442::kProtectionReadBytes; ++i)
        out.append(char(~(m_locked >> (8 * i)) & 0xFF));
    return out;
}

QByteArray Sle4442Chip::answer(const sle4442::Request& r, const QByteArray& memory, bool torn)
{
    using Op = sle4442::Request::Op;
    switch (r.op) {
    case Op::ReadCounter:
        return apdu::answer(apdu::kOk, securityMemory());
    case Op::ReadProtection:
        return apdu::answer(apdu::kOk, protectionMemory());
    case Op::PresentCode:
        // SW1 90h, SW2 the counter: 90 07 the code taken.
        return apdu::answer(std::uint16_t(apdu::kOk | present(r.data, torn)));
    case Op::WriteProtection:
        // The whole range is checked before any bit changes: address 30 with length 4 reaches 34,
        // past 32, and locks nothing.
        if (r.address + r.length > sle4442::kProfile.lockableBytes)
            return apdu::answer(apdu::kOutOfCard);
        // Each byte is judged alone, so a mismatch does not stop the ones after it. Indexing
        // relies on the data being as long as the length, which holds for requests not refused.
        for (int i = 0; i < r.length; ++i)
            (void)protect(memory, r.address + i, r.data.at(i));
        return apdu::answer(apdu::kOk);
    case Op::ChangeCode:
        (void)changeCode(r.data);
        return apdu::answer(apdu::kOk);
    case Op::SelectType:
    case Op::Read:
    case Op::Write:
    case Op::Unknown:
        break;
    }
    return apdu::answer(apdu::kUnknownIns);
}
