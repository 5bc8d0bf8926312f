#include "sle4442.h"

#include <bit>

namespace sle4442 {

int triesOf(std::uint8_t counter)
{
    return std::popcount(unsigned(counter & kCounterFull));
}

std::uint8_t counterOf(int tries)
{
    return tries <= 0 ? 0
                      : std::uint8_t(kCounterFull >> (kFullTries - std::min(tries, kFullTries)));
}

std::uint32_t lockedOf(const QByteArray& protection)
{
    std::uint32_t locked = 0;
    for (int n = 0; n < kProtectionBytes * 8 && n / 8 < protection.size(); ++n) {
        if ((std::uint8_t(protection.at(n / 8)) >> (n % 8) & 1U) == 0)
            locked |= std::uint32_t{1} << n;
    }
    return locked;
}

} // namespace sle4442

namespace {

using Kind = CardRequest::Kind;
using namespace sle4442;

const QByteArray kAtr("\x3B\x04\xA2\x13\x10\x91", 6);
const QByteArray kOtherAtr("\x3B\x04\x92\x23\x10\x91", 6);
const QString kMasked = QStringLiteral("** ** **");

// Whether the command is FF `ins`.
bool isIns(const QByteArray& command, std::uint8_t ins)
{
    return command.size() >= apdu::kHeaderBytes && std::uint8_t(command.at(1)) == ins;
}

// The bytes from `address`, `length` of them, among bytes 0 to 31.
std::uint32_t bitsOf(int address, int length)
{
    std::uint32_t bits = 0;
    for (int n = std::max(0, address); n < address + length && n < kProtectionBytes * 8; ++n)
        bits |= std::uint32_t{1} << n;
    return bits;
}

QByteArray protectionBytes(std::uint32_t locked)
{
    QByteArray out(kProtectionBytes, '\0');
    for (int i = 0; i < kProtectionBytes; ++i)
        out[i] = char(~(locked >> (8 * i)) & 0xFF);
    return out;
}

// The answer to an own instruction of the emulated card.
QByteArray own(const CardRequest& r, QByteArray& memory, Sle4442State& s)
{
    switch (r.ins) {
    case kReadCounter:
        return apdu::answer(apdu::kOk, QByteArray(1, char(s.counter)) +
                                           (s.verified ? s.code : QByteArray(kCodeBytes, '\0')));
    case kReadProtection:
        return apdu::answer(apdu::kOk, protectionBytes(s.locked));
    case kPresentCode: {
        ++s.presented;
        // One bit cleared before the comparison; a right code sets the counter back. A card
        // with no try left takes no code.
        const bool triesLeft = (s.counter & kCounterFull) != 0;
        s.counter = std::uint8_t((s.counter & kCounterFull) >> 1);
        s.verified = triesLeft && r.data == s.code;
        if (s.verified)
            s.counter = kCounterFull;
        return apdu::answer(std::uint16_t(0x9000 | s.counter));
    }
    case kWriteProtection:
        if (s.verified && r.data == memory.mid(r.address, r.length))
            s.locked |= bitsOf(r.address, r.length);
        return apdu::answer(apdu::kOk);
    case kChangeCode:
        if (s.verified)
            s.code = r.data;
        return apdu::answer(apdu::kOk);
    default:
        return apdu::answer(apdu::kUnknownIns);
    }
}

} // namespace

bool Sle4442Commands::givesAtr(const QByteArray& atr) const
{
    return atr == kAtr || atr == kOtherAtr;
}

QByteArray Sle4442Commands::atr() const
{
    return kAtr;
}

KodBledu Sle4442Commands::beforeWrites(const CardChannel& /*card*/, QString& said) const
{
    said.clear();
    return 0;
}

QString Sle4442Commands::shownCommand(const QByteArray& command) const
{
    if (isIns(command, kPresentCode) || isIns(command, kChangeCode))
        return bytes::hex(command.left(apdu::kHeaderBytes)) + u' ' + kMasked;
    return bytes::hex(command);
}

QString Sle4442Commands::shownAnswer(const QByteArray& command, const QByteArray& answer) const
{
    if (!isIns(command, kReadCounter) || answer.size() <= 3)
        return bytes::hex(answer);
    // The counter, the code as stars, the status word.
    return bytes::hex(answer.left(1)) + u' ' + kMasked + u' ' + bytes::hex(answer.right(2));
}

QByteArray Sle4442Commands::readCounter() const
{
    return apdu::command(kReadCounter, 0, {}, kCounterBytes);
}

int Sle4442Commands::triesIn(const QByteArray& data) const
{
    return data.size() == kCounterBytes ? triesOf(std::uint8_t(data.at(0))) : -1;
}

QByteArray Sle4442Commands::codeIn(const QByteArray& data) const
{
    return data.size() == kCounterBytes ? data.mid(1) : QByteArray();
}

QByteArray Sle4442Commands::readProtection() const
{
    return apdu::command(kReadProtection, 0, {}, kProtectionBytes);
}

std::optional<std::uint32_t> Sle4442Commands::lockedIn(const QByteArray& data) const
{
    if (data.size() != kProtectionBytes)
        return std::nullopt;
    return lockedOf(data);
}

QByteArray Sle4442Commands::presentCode(QByteArrayView code) const
{
    return apdu::command(kPresentCode, 0, code.toByteArray(), kCodeBytes);
}

int Sle4442Commands::triesAfter(const QByteArray& answer) const
{
    if (answer.size() != 2 || std::uint8_t(answer.at(0)) != 0x90)
        return -1;
    return triesOf(std::uint8_t(answer.at(1)));
}

QByteArray Sle4442Commands::changeCode(QByteArrayView code) const
{
    return apdu::command(kChangeCode, kChangeCodeP1P2, code.toByteArray(), kCodeBytes);
}

QByteArray Sle4442Commands::writeProtection(int address, const QByteArray& data) const
{
    return apdu::command(kWriteProtection, address, data, int(data.size()));
}

CardRequest Sle4442Commands::request(const apdu::Parts& c) const
{
    CardRequest r;
    r.ins = c.ins;
    r.address = c.p1p2;
    r.length = c.length;
    r.data = c.data;
    const bool fits = c.data.size() == c.length;
    switch (c.ins) {
    case apdu::kSelectCardType:
        r.kind = Kind::SelectType;
        if (c.data.size() != 1 || c.length != 1)
            r.refusal = apdu::kWrongLength;
        else if (std::uint8_t(c.data.at(0)) != kCardType)
            r.refusal = apdu::kWrongData;
        break;
    case apdu::kRead:
        r.kind = Kind::Read;
        if (!c.data.isEmpty() || c.length == 0)
            r.refusal = apdu::kWrongLength;
        break;
    case apdu::kWrite:
        r.kind = Kind::Write;
        if (!fits || c.length == 0)
            r.refusal = apdu::kWrongLength;
        break;
    case kReadCounter:
    case kReadProtection:
        r.kind = Kind::Own;
        if (!c.data.isEmpty() || c.length != kCounterBytes)
            r.refusal = apdu::kWrongLength;
        break;
    case kPresentCode:
    case kChangeCode:
        r.kind = Kind::Own;
        if (!fits || c.length != kCodeBytes)
            r.refusal = apdu::kWrongLength;
        break;
    case kWriteProtection:
        r.kind = Kind::Own;
        if (!fits || c.length == 0 || c.p1p2 + c.length > kProtectionBytes * 8)
            r.refusal = apdu::kWrongLength;
        break;
    default:
        r.kind = Kind::Unknown;
        r.refusal = apdu::kUnknownIns;
        break;
    }
    return r;
}

std::unique_ptr<CardState> Sle4442Commands::newState() const
{
    return std::make_unique<Sle4442State>();
}

void Sle4442Commands::restart(CardState& state) const
{
    static_cast<Sle4442State&>(state).verified = false;
}

QByteArray Sle4442Commands::answerOwn(const CardRequest& request, QByteArray& memory,
                                      CardState* state) const
{
    return own(request, memory, *static_cast<Sle4442State*>(state));
}

bool Sle4442Commands::takesWrite(const CardRequest& write, const CardState* state) const
{
    const auto& s = *static_cast<const Sle4442State*>(state);
    return s.verified && (s.counter & kCounterFull) != 0 &&
           (s.locked & bitsOf(write.address, write.length)) == 0;
}
