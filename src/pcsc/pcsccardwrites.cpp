// The PC/SC memory's reads and writes of a card once read in (pcsccardmemory.h): reads from
// the image, writes of only the bytes that change, the card readied for writes once a card
// session, and on a card that refuses writes silently the bytes written read back when read.
#include "pcsccardmemory.h"

#include <algorithm>
#include <utility>

void PcscCardMemory::readAfresh()
{
    m_reloadDue = m_started;
}

KodBledu PcscCardMemory::read(int address, int count, QByteArray& out)
{
    if (!m_connected || !m_started)
        return kCodeNoCard;
    if (address < 0 || count < 0 || address + count > m_size)
        return kCodeOutOfRange;
    if (address < m_unconfirmed.to && address + count > m_unconfirmed.from) {
        if (const KodBledu code = confirmWrites(); code != 0)
            return code;
    }
    out = m_image.mid(address, count);
    return 0;
}

// The bytes written since they were last read, read back from the card in as few reads as it
// allows: the image then holds what the card holds, whatever it answered to the writes.
KodBledu PcscCardMemory::confirmWrites()
{
    const Range range = std::exchange(m_unconfirmed, Range{});
    for (int at = range.from; at < range.to;) {
        const int count = std::min(apdu::kMaxBytes, range.to - at);
        QByteArray data;
        std::uint16_t sw = 0;
        if (const KodBledu code = readCard(at, count, data, sw); code != 0) {
            m_started = false; // what the card holds is not known: read it in afresh
            return code;
        }
        m_image.replace(at, count, data);
        at += count;
    }
    return 0;
}

// Only the bytes that differ from the card's go out: each run of them one write APDU, cut at
// the family's write pages (8 bytes for I²C, every chip's page a multiple of it), so that no
// APDU crosses a page of the card whatever page size the reader splits it in, and from where.
// On a family written byte by byte (no pages: the SLE4442) one APDU takes everything from the
// first byte that differs to the last, up to 255 bytes.
KodBledu PcscCardMemory::write(int address, const QByteArray& bytes)
{
    if (!m_connected || !m_started)
        return kCodeNoCard;
    if (address < family().reservedBytes || address < 0 || address + bytes.size() > m_size)
        return kCodeOutOfRange;
    const int page = family().writePageBytes;
    const auto differs = [&](int i) { return bytes.at(i) != m_image.at(address + i); };
    const int n = int(bytes.size());
    for (int i = 0; i < n;) {
        if (!differs(i)) {
            ++i;
            continue;
        }
        const int at = address + i;
        const int limit =
            std::min(n, page > 0 ? (at / page + 1) * page - address : i + apdu::kMaxBytes);
        int end = i + 1;
        while (end < limit && differs(end))
            ++end;
        // A card written byte by byte takes the bytes up to the last that differs in the same
        // APDU, those between written as the card holds them: one write where it can be.
        for (int k = end; page == 0 && k < limit; ++k) {
            if (differs(k))
                end = k + 1;
        }
        if (const KodBledu code = prepareForWrites(); code != 0)
            return code;
        if (const KodBledu code = writePart(at, bytes.mid(i, end - i)); code != 0)
            return code;
        i = end;
    }
    return 0;
}

// The family readies the card for writes once per card session (I²C: the page size; a reader
// that refuses it writes in its default pages, said once in the trace).
KodBledu PcscCardMemory::prepareForWrites()
{
    if (m_preparedForWrites)
        return 0;
    if (m_family->codeCommands() != nullptr) {
        // The card's code, once a card session (pcsccodesession.cpp).
        if (const KodBledu code = openCodeSession(); code != 0)
            return code;
        m_preparedForWrites = true;
        return 0;
    }
    const CardChannel card = [this](const QByteArray& command, QByteArray& answer) {
        return transmit(command, answer);
    };
    QString said;
    if (const KodBledu code = m_family->beforeWrites(card, said); code != 0)
        return code;
    if (!said.isEmpty())
        note(said);
    m_preparedForWrites = true;
    return 0;
}

// One write APDU; on a family whose cards refuse writes silently, its bytes to be read back.
KodBledu PcscCardMemory::writePart(int address, const QByteArray& part)
{
    QByteArray none;
    ++m_writesSent;
    if (const KodBledu code = exchange(m_family->write(address, part), none); code != 0) {
        m_started = false; // what the card holds now is not known: read it in afresh
        return code;
    }
    ++counts.writes;
    counts.writtenBytes += int(part.size());
    m_image.replace(address, part.size(), part);
    if (family().refusesWritesSilently) {
        // What the card did shows only when it is read back: at the first read of these bytes
        // (the check after the writes), in one read for all of them.
        const int end = address + int(part.size());
        m_unconfirmed =
            m_unconfirmed.from == m_unconfirmed.to
                ? Range{address, end}
                : Range{std::min(m_unconfirmed.from, address), std::max(m_unconfirmed.to, end)};
    }
    return 0;
}
