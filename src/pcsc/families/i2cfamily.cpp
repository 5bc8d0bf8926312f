#include "i2cfamily.h"

namespace i2c {

QByteArray selectPageSize(std::uint8_t code)
{
    return apdu::command(kSelectPageSize, 0, QByteArray(1, char(code)), 1);
}

} // namespace i2c

namespace {

using Kind = CardRequest::Kind;

// The page size code of `bytes`; 0 for a size without one.
std::uint8_t pageCode(int bytes)
{
    for (std::uint8_t code = i2c::kPage8; code <= i2c::kPage128; ++code) {
        if (i2c::pageBytes(code) == bytes)
            return code;
    }
    return 0;
}

CardRequest asked(Kind kind, std::uint16_t refusal = 0)
{
    CardRequest r;
    r.kind = kind;
    r.refusal = refusal;
    return r;
}

// FF A4 and FF 01 carry one byte.
bool oneByte(const apdu::Parts& c)
{
    return c.data.size() == 1 && c.length == 1;
}

} // namespace

bool I2cCommands::givesAtr(const QByteArray& atr) const
{
    return atr == this->atr();
}

QByteArray I2cCommands::atr() const
{
    // TS 3Bh, T0 04h: four historical bytes, "I2C." – no interface bytes, protocol T=0.
    return QByteArray("\x3B\x04I2C.", 6);
}

KodBledu I2cCommands::beforeWrites(const CardChannel& card) const
{
    QByteArray answer;
    if (const KodBledu code = card(i2c::selectPageSize(pageCode(profile().writePageBytes)), answer);
        code != 0)
        return code;
    return apdu::statusWord(answer) == apdu::kOk ? KodBledu(0) : kCodeCardRejected;
}

CardRequest I2cCommands::request(const apdu::Parts& c) const
{
    switch (c.ins) {
    case apdu::kSelectCardType:
        if (!oneByte(c))
            return asked(Kind::SelectType, apdu::kWrongLength);
        return asked(Kind::SelectType,
                     std::uint8_t(c.data.at(0)) == i2c::kCardType ? 0 : apdu::kWrongData);
    case i2c::kSelectPageSize: {
        if (!oneByte(c))
            return asked(Kind::PageSize, apdu::kWrongLength);
        const auto code = std::uint8_t(c.data.at(0));
        if (code < i2c::kPage8 || code > i2c::kPage128)
            return asked(Kind::PageSize, apdu::kWrongData);
        CardRequest r = asked(Kind::PageSize);
        r.length = i2c::pageBytes(code);
        return r;
    }
    case apdu::kRead: {
        CardRequest r =
            asked(Kind::Read, !c.data.isEmpty() || c.length == 0 ? apdu::kWrongLength : 0);
        r.address = c.p1p2;
        r.length = c.length;
        return r;
    }
    case apdu::kWrite: {
        CardRequest r =
            asked(Kind::Write, c.data.size() != c.length || c.length == 0 ? apdu::kWrongLength : 0);
        r.address = c.p1p2;
        r.length = c.length;
        r.data = c.data;
        return r;
    }
    default:
        return asked(Kind::Unknown, apdu::kUnknownIns);
    }
}
