#include "sle4442.h"

#include <algorithm>
#include <bit>

namespace sle4442 {

int triesOf(std::uint8_t counter)
{
    return std::popcount(unsigned(counter & kCounterFull));
}

std::uint32_t lockedOf(const QByteArray& protection)
{
    std::uint32_t locked = 0;
    for (int n = 0; n < kProtectionReadBytes * 8 && n / 8 < protection.size(); ++n) {
        if ((std::uint8_t(protection.at(n / 8)) >> (n % 8) & 1U) == 0)
            locked |= std::uint32_t{1} << n;
    }
    return locked;
}

} // namespace sle4442

namespace {

using namespace sle4442;

const QByteArray kAtr("\x3B\x04\xA2\x13\x10\x91", 6);
const QByteArray kOtherAtr("\x3B\x04\x92\x23\x10\x91", 6);
const QString kMasked = QStringLiteral("** ** **");

// Whether the command is FF `ins`.
bool isIns(const QByteArray& command, std::uint8_t ins)
{
    return command.size() >= apdu::kHeaderBytes && std::uint8_t(command.at(1)) == ins;
}

// FF `ins` P1 P2 03 and the code, the code's bytes in the one buffer the caller wipes (no copy
// of them left anywhere else).
QByteArray withCode(std::uint8_t ins, int p1p2, QByteArrayView code)
{
    QByteArray command = apdu::command(ins, p1p2, {}, kCodeBytes);
    command.reserve(apdu::kHeaderBytes + kCodeBytes);
    command.append(code.first(std::min(code.size(), qsizetype(kCodeBytes))));
    return command;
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
    return apdu::command(kReadCounter, 0, {}, kCounterReadBytes);
}

int Sle4442Commands::triesIn(const QByteArray& data) const
{
    return data.size() == kCounterReadBytes ? triesOf(std::uint8_t(data.at(0))) : -1;
}

QByteArray Sle4442Commands::codeIn(const QByteArray& data) const
{
    return data.size() == kCounterReadBytes ? data.mid(1) : QByteArray();
}

QByteArray Sle4442Commands::readProtection() const
{
    return apdu::command(kReadProtection, 0, {}, kProtectionReadBytes);
}

std::optional<std::uint32_t> Sle4442Commands::lockedIn(const QByteArray& data) const
{
    if (data.size() != kProtectionReadBytes)
        return std::nullopt;
    return lockedOf(data);
}

QByteArray Sle4442Commands::presentCode(QByteArrayView code) const
{
    return withCode(kPresentCode, 0, code);
}

int Sle4442Commands::triesAfter(const QByteArray& answer) const
{
    if (answer.size() != 2 || std::uint8_t(answer.at(0)) != 0x90)
        return -1;
    return triesOf(std::uint8_t(answer.at(1)));
}

QByteArray Sle4442Commands::changeCode(QByteArrayView code) const
{
    return withCode(kChangeCode, kChangeCodeP1P2, code);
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
    switch (c.ins) {
    case apdu::kSelectCardType:
        r.kind = CardRequest::Kind::SelectType;
        if (c.data.size() != 1 || c.length != 1)
            r.refusal = apdu::kWrongLength;
        else if (std::uint8_t(c.data.at(0)) != kCardType)
            r.refusal = apdu::kWrongData;
        break;
    case apdu::kRead:
        r.kind = CardRequest::Kind::Read;
        if (!c.data.isEmpty() || c.length == 0)
            r.refusal = apdu::kWrongLength;
        break;
    case apdu::kWrite:
        r.kind = CardRequest::Kind::Write;
        if (c.data.size() != c.length || c.length == 0)
            r.refusal = apdu::kWrongLength;
        break;
    default:
        r.kind = CardRequest::Kind::Unknown;
        r.refusal = apdu::kUnknownIns;
        break;
    }
    return r;
}
