/*
 * Emulates the reader and its card in memory: transmit() takes one APDU, lets an armed fault
 * intervene, and otherwise has run() check and execute it against the card image. Selecting the
 * card type opens the session that the other instructions need, and restart() ends it. Faults
 * arrive as words through armFault() and stay armed across card changes and resets until they are
 * cleared.
 */
#include "memorycardreader.h"

#include "apdu.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using Target = ApduFault::Target;

constexpr std::array<std::pair<const char*, Target>, 5> kTargetWords{{
    {"any", Target::Any},
    {"select", Target::Select},
    {"page", Target::PageSize},
    {"read", Target::Read},
    {"write", Target::Write},
}};

// A command too short to hold an instruction byte, or one of another class, maps to Any. In
// dueFault() it then advances just the faults armed for Any.
Target targetOf(const QByteArray& command)
{
    if (command.size() < 2 || std::uint8_t(command.at(0)) != apdu::kClass)
        return Target::Any;
    switch (std::uint8_t(command.at(1))) {
    case apdu::kSelectCardType:
        return Target::Select;
    case apdu::kSelectPageSize:
        return Target::PageSize;
    case apdu::kRead:
        return Target::Read;
    case apdu::kWrite:
        return Target::Write;
    default:
        return Target::Any;
    }
}

} // namespace

QByteArray MemoryCardReader::atr()
{
    // TS 3Bh, T0 04h: four historical bytes, "I2C." – no interface bytes, protocol T=0.
    return QByteArray("\x3B\x04I2C.", 6);
}

void MemoryCardReader::restart()
{
    // Memory, contact, counts and armed faults are left alone, so a power-up does not bring a
    // pulled card back into contact.
    m_typeSelected = false;
    m_pageSize = apdu::pageBytes(apdu::kPage8);
}

void MemoryCardReader::insertImage(const QByteArray& image)
{
    m_memory = image;
    m_inContact = true;
    ++m_insertions;
    counts = {};
    restart();
}

void MemoryCardReader::removeCard()
{
    m_memory.reset();
    m_inContact = false;
    restart();
}

std::optional<ApduFault> MemoryCardReader::dueFault(Target target)
{
    std::optional<ApduFault> due;
    for (Armed& armed : m_faults) {
        if (armed.fault.target != Target::Any && armed.fault.target != target)
            continue;
        // Every matching fault counts the call, even when an earlier one is already due. With
        // faults on read 1 and read 2 armed, the first read fires one and moves the other to 1, so
        // the second read fires that one. If two are due together, the one armed first wins.
        ++armed.seen;
        if (!due && (armed.fault.nthCall == 0 || armed.fault.nthCall == armed.seen))
            due = armed.fault;
    }
    return due;
}

MemoryCardReader::Response MemoryCardReader::transmit(const QByteArray& command)
{
    Response r;
    // Returning here keeps APDUs sent without a card from advancing any fault's count.
    if (!inContact()) {
        r.outcome = Outcome::Silent;
        return r;
    }
    const std::optional<ApduFault> fault = dueFault(targetOf(command));
    // A tear must still go through run(), because its first chunk has to reach the memory; the
    // other kinds end before the command is executed.
    const bool tear = fault && fault->kind == ApduFault::Kind::Tear;
    if (fault && !tear) {
        switch (fault->kind) {
        case ApduFault::Kind::Status:
            r.bytes = apdu::answer(fault->sw);
            return r;
        case ApduFault::Kind::Silent:
            r.outcome = Outcome::Silent;
            return r;
        case ApduFault::Kind::Pull:
        case ApduFault::Kind::Tear:
            break;
        }
        m_inContact = false;
        r.outcome = Outcome::Pulled;
        return r;
    }
    r.bytes = run(command, tear);
    if (tear) {
        m_inContact = false;
        // run() has produced a status word, which the caller must not see once the card is gone.
        r.bytes.clear();
        r.outcome = Outcome::Pulled;
    }
    return r;
}

QByteArray MemoryCardReader::run(const QByteArray& command, bool tear)
{
    if (command.size() < apdu::kHeaderBytes)
        return apdu::answer(apdu::kWrongLength);
    const auto byte = [&command](int i) { return std::uint8_t(command.at(i)); };
    if (byte(0) != apdu::kClass)
        return apdu::answer(apdu::kUnknownClass);
    // The address is big-endian: bytes 01 F0 give 1F0h, or 496.
    const int address = byte(2) << 8 | byte(3);
    const int length = byte(4);
    const QByteArray data = command.mid(apdu::kHeaderBytes);
    const QByteArray& memory = *m_memory;
    switch (byte(1)) {
    case apdu::kSelectCardType:
        if (data.size() != 1 || length != 1)
            return apdu::answer(apdu::kWrongLength);
        if (std::uint8_t(data.at(0)) != apdu::kI2cCard)
            return apdu::answer(apdu::kWrongData);
        // restart() clears the selection as well as the page size, so the flag has to be set after
        // it.
        restart();
        m_typeSelected = true;
        ++counts.select;
        return apdu::answer(apdu::kOk);
    case apdu::kSelectPageSize:
    case apdu::kRead:
    case apdu::kWrite:
        break;
    default:
        return apdu::answer(apdu::kUnknownIns);
    }
    if (!m_typeSelected)
        return apdu::answer(apdu::kNotSelected);
    if (byte(1) == apdu::kSelectPageSize) {
        if (data.size() != 1 || length != 1)
            return apdu::answer(apdu::kWrongLength);
        const auto code = std::uint8_t(data.at(0));
        if (code < apdu::kPage8 || code > apdu::kPage128)
            return apdu::answer(apdu::kWrongData);
        m_pageSize = apdu::pageBytes(code);
        ++counts.pageSize;
        return apdu::answer(apdu::kOk);
    }
    if (byte(1) == apdu::kRead) {
        if (!data.isEmpty() || length == 0)
            return apdu::answer(apdu::kWrongLength);
        // An access may end exactly at the card's end: with 256 bytes, address 250 takes length 6
        // but not 7.
        if (address + length > memory.size())
            return apdu::answer(apdu::kOutOfCard);
        ++counts.read;
        return apdu::answer(apdu::kOk, memory.mid(address, length));
    }
    if (data.size() != length || length == 0)
        return apdu::answer(apdu::kWrongLength);
    if (address + length > memory.size())
        return apdu::answer(apdu::kOutOfCard);
    ++counts.write;
    counts.writtenBytes += length;
    pageWrite(address, data, tear);
    return apdu::answer(apdu::kOk);
}

void MemoryCardReader::pageWrite(int address, const QByteArray& data, bool firstOnly)
{
    QByteArray& memory = *m_memory;
    const int chip = chipPageBytes(int(memory.size()));
    int done = 0;
    while (done < data.size()) {
        const int start = address + done;
        const int chunkEnd =
            std::min(address + int(data.size()), (start / m_pageSize + 1) * m_pageSize);
        // One page write: the EEPROM's address counter rolls over inside its own page.
        const int page = start - start % chip;
        // Example: 256-byte card (chip page 8), selected page 16, 16 bytes written at 4. The first
        // chunk covers 4 to 15 and stays in page 0: data 0 to 3 land at 4 to 7, data 4 to 7 wrap
        // to 0 to 3, and data 8 to 11 overwrite 4 to 7. The second chunk puts data 12 to 15 at 16
        // to 19.
        for (int a = start; a < chunkEnd; ++a)
            memory[page + (a - page) % chip] = data.at(a - address);
        done = chunkEnd - address;
        if (firstOnly)
            return;
    }
}

QString MemoryCardReader::armFault(const QStringList& w)
{
    ApduFault f;
    const auto target = std::find_if(kTargetWords.begin(), kTargetWords.end(), [&](const auto& t) {
        return !w.isEmpty() && w.at(0) == QLatin1String(t.first);
    });
    bool okNth = false;
    if (w.size() >= 2)
        f.nthCall = w.at(1).toInt(&okNth);
    // Past this check there are at least three words, which makes reading the third one valid.
    if (target == kTargetWords.end() || !okNth || f.nthCall < 0 || w.size() < 3)
        return QStringLiteral("ERR bad fault");
    f.target = target->second;
    const QString& kind = w.at(2);
    if (kind == QLatin1String("sw") && w.size() == 4) {
        bool ok = false;
        const uint sw = w.at(3).toUInt(&ok, 16);
        // Four hex digits reach at most FFFFh, so the narrowing to 16 bits below loses nothing.
        if (!ok || w.at(3).size() != 4)
            return QStringLiteral("ERR bad status word");
        f.kind = ApduFault::Kind::Status;
        f.sw = std::uint16_t(sw);
    } else if (kind == QLatin1String("silent") && w.size() == 3) {
        f.kind = ApduFault::Kind::Silent;
    } else if (kind == QLatin1String("pull") && w.size() == 3) {
        f.kind = ApduFault::Kind::Pull;
    } else if (kind == QLatin1String("tear") && w.size() == 3 && f.target == Target::Write) {
        f.kind = ApduFault::Kind::Tear;
    } else {
        return QStringLiteral("ERR bad fault kind");
    }
    injectFault(f);
    return QStringLiteral("OK fault armed");
}
