#include "pcsccardmemory.h"

#include "apdu.h"

#include "card/bytes.h"
#include "card/cardlayout.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// What a failed PC/SC call says about the card and the reader.
enum class Meaning
{
    CardGone,   // the card left the reader, or there is none
    NoAnswer,   // the card or reader did not answer
    ReaderGone, // the reader, pcscd or the context is gone
    Busy,       // another program holds the card
};

Meaning meaningOf(LONG rv)
{
    switch (rv) {
    case SCARD_W_REMOVED_CARD:
    case SCARD_E_NO_SMARTCARD:
    case SCARD_W_RESET_CARD:
    case SCARD_W_UNPOWERED_CARD:
        return Meaning::CardGone;
    case SCARD_E_NOT_TRANSACTED:
    case SCARD_F_COMM_ERROR:
    case SCARD_E_PROTO_MISMATCH:
    case SCARD_W_UNRESPONSIVE_CARD:
    case SCARD_W_UNSUPPORTED_CARD:
    case SCARD_E_TIMEOUT:
        return Meaning::NoAnswer;
    case SCARD_E_SHARING_VIOLATION:
        return Meaning::Busy;
    default:
        return Meaning::ReaderGone;
    }
}

} // namespace

PcscCardMemory::~PcscCardMemory()
{
    close();
}

void PcscCardMemory::note(const QString& line) const
{
    if (m_observer)
        m_observer(line);
}

KodBledu PcscCardMemory::open(SCARDCONTEXT context, const QString& reader)
{
    close();
    m_context = context;
    m_readerName = reader.toUtf8();
    m_open = true;
    m_problem = PortProblem::None;
    bool present = false;
    const KodBledu code = connect(present);
    if (code != 0)
        close();
    return code;
}

void PcscCardMemory::close()
{
    forgetCard();
    m_open = false;
    counts = {};
}

void PcscCardMemory::forgetCard()
{
    if (m_connected)
        (void)SCardDisconnect(m_card, SCARD_LEAVE_CARD);
    m_connected = false;
    m_started = false;
    m_pageSizeSet = false;
    m_image.clear();
    m_size = 0;
}

// A failed PC/SC call: a line for the trace, and what it means for the card and the port.
KodBledu PcscCardMemory::failure(LONG rv, const char* call)
{
    note(QStringLiteral("%1: %2 (0x%3)")
             .arg(QLatin1String(call), QLatin1String(pcsc_stringify_error(rv)))
             .arg(quint32(rv), 8, 16, QLatin1Char('0')));
    switch (meaningOf(rv)) {
    case Meaning::CardGone:
        forgetCard();
        return kCodeNoCard;
    case Meaning::NoAnswer:
        return noAnswer();
    case Meaning::Busy:
        forgetCard();
        m_problem = PortProblem::Busy;
        return kCodeNoCommunication;
    case Meaning::ReaderGone:
        break;
    }
    m_problem = rv == SCARD_E_NO_SERVICE || rv == SCARD_E_SERVICE_STOPPED ? PortProblem::NoService
                                                                          : PortProblem::NoReader;
    close();
    return kCodeNoCommunication;
}

// Nothing came back. A card pulled out in the middle of an APDU looks the same as a card that
// stays mute, until pcscd has looked at the reader again: wait for its word.
KodBledu PcscCardMemory::noAnswer()
{
    forgetCard();
    SCARD_READERSTATE state{};
    state.szReader = m_readerName.constData();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    QElapsedTimer timer;
    timer.start();
    LONG rv = SCardGetStatusChange(m_context, 0, &state, 1);
    const DWORD events = state.dwEventState >> 16;
    while (rv == SCARD_S_SUCCESS && !(state.dwEventState & SCARD_STATE_EMPTY) &&
           (state.dwEventState >> 16) == events && timer.elapsed() < kSettleMs) {
        state.dwCurrentState = state.dwEventState & ~SCARD_STATE_CHANGED;
        rv = SCardGetStatusChange(m_context, DWORD(kSettleMs - timer.elapsed()), &state, 1);
        if (rv == SCARD_E_TIMEOUT)
            return kCodeCardRejected;
    }
    if (rv != SCARD_S_SUCCESS && rv != SCARD_E_TIMEOUT)
        return failure(rv, "SCardGetStatusChange");
    const bool left =
        (state.dwEventState & SCARD_STATE_EMPTY) || (state.dwEventState >> 16) != events;
    return left ? kCodeNoCard : kCodeCardRejected;
}

KodBledu PcscCardMemory::connect(bool& present)
{
    present = false;
    const LONG rv = SCardConnect(m_context, m_readerName.constData(), SCARD_SHARE_EXCLUSIVE,
                                 SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &m_card, &m_protocol);
    if (rv == SCARD_E_NO_SMARTCARD || rv == SCARD_W_REMOVED_CARD)
        return 0;
    if (rv != SCARD_S_SUCCESS)
        return meaningOf(rv) == Meaning::CardGone ? 0 : failure(rv, "SCardConnect");
    m_connected = true;
    m_problem = PortProblem::None;
    present = true;
    return 0;
}

KodBledu PcscCardMemory::cardPresent(bool& present)
{
    present = false;
    if (!m_open)
        return kCodeNoCommunication;
    if (m_connected) {
        DWORD state = 0;
        DWORD protocol = 0;
        DWORD atrBytes = MAX_ATR_SIZE;
        BYTE atr[MAX_ATR_SIZE];
        DWORD nameBytes = 0;
        const LONG rv = SCardStatus(m_card, nullptr, &nameBytes, &state, &protocol, atr, &atrBytes);
        if (rv != SCARD_S_SUCCESS && meaningOf(rv) != Meaning::CardGone)
            return failure(rv, "SCardStatus");
        if (rv != SCARD_S_SUCCESS || (state & SCARD_ABSENT))
            forgetCard(); // taken out, maybe another card put in: look again
    }
    if (!m_connected) {
        if (const KodBledu code = connect(present); code != 0 || !present)
            return code;
    }
    const KodBledu code = m_started ? KodBledu(0) : start();
    present = m_connected;
    return code == kCodeNoCard ? KodBledu(0) : code;
}

// A new card: its type first, then its image.
KodBledu PcscCardMemory::start()
{
    m_pageSizeSet = false;
    m_image.clear();
    m_size = 0;
    QByteArray none;
    if (const KodBledu code = exchange(apdu::selectCardType(), none); code != 0)
        return code;
    const KodBledu code = load();
    m_started = code == 0;
    return code;
}

KodBledu PcscCardMemory::load()
{
    int target = cardlayout::kLargestCard;
    while (m_image.size() < target) {
        const int count = std::min<int>(apdu::kMaxBytes, target - int(m_image.size()));
        QByteArray data;
        std::uint16_t sw = 0;
        const KodBledu code = exchange(apdu::read(int(m_image.size()), count), data, &sw);
        if (code == kCodeCardRejected && sw == apdu::kOutOfCard && !m_image.isEmpty())
            break; // the card ends here
        if (code != 0)
            return code;
        m_image.append(data);
        if (m_image.size() == data.size()) {
            if (const auto header = cardlayout::decodeHeader(m_image))
                target = cardlayout::sizeOf(header->format);
        }
    }
    m_size = int(m_image.size());
    return 0;
}

KodBledu PcscCardMemory::read(int address, int count, QByteArray& out)
{
    if (!m_connected || !m_started)
        return kCodeNoCard;
    if (address < 0 || count < 0 || address + count > m_size)
        return kCodeOutOfRange;
    out = m_image.mid(address, count);
    return 0;
}

KodBledu PcscCardMemory::write(int address, const QByteArray& bytes)
{
    if (!m_connected || !m_started)
        return kCodeNoCard;
    if (address < 0 || address + bytes.size() > m_size)
        return kCodeOutOfRange;
    // Only the bytes that differ from the card's go out.
    int first = 0;
    int end = int(bytes.size());
    while (first < end && bytes.at(first) == m_image.at(address + first))
        ++first;
    while (end > first && bytes.at(end - 1) == m_image.at(address + end - 1))
        --end;
    if (first == end)
        return 0;
    QByteArray none;
    if (!m_pageSizeSet) {
        if (const KodBledu code = exchange(apdu::selectPageSize(apdu::kPage8), none); code != 0)
            return code;
        m_pageSizeSet = true;
    }
    for (int at = first; at < end; at += apdu::kMaxBytes) {
        const QByteArray part = bytes.mid(at, std::min(apdu::kMaxBytes, end - at));
        const KodBledu code = exchange(apdu::write(address + at, part), none);
        if (code != 0) {
            m_started = false; // what the card holds now is not known: read it in afresh
            return code;
        }
        m_image.replace(address + at, part.size(), part);
        ++counts.writes;
        counts.writtenBytes += int(part.size());
    }
    return 0;
}

// One APDU: its answer's data when the reader answered 90 00.
KodBledu PcscCardMemory::exchange(const QByteArray& command, QByteArray& data, std::uint16_t* sw)
{
    if (!m_connected)
        return kCodeNoCard;
    BYTE answer[apdu::kMaxBytes + 2 + 8];
    DWORD answerBytes = sizeof answer;
    const SCARD_IO_REQUEST* pci = m_protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    ++counts.apdus;
    const LONG rv = SCardTransmit(m_card, pci, reinterpret_cast<const BYTE*>(command.constData()),
                                  DWORD(command.size()), nullptr, answer, &answerBytes);
    if (rv != SCARD_S_SUCCESS) {
        note(QStringLiteral("APDU wysłano ") + bytes::hex(command));
        return failure(rv, "SCardTransmit");
    }
    const QByteArray got(reinterpret_cast<const char*>(answer), int(answerBytes));
    note(QStringLiteral("APDU wysłano %1 odebrano %2").arg(bytes::hex(command), bytes::hex(got)));
    const std::uint16_t status = apdu::statusWord(got);
    if (sw != nullptr)
        *sw = status;
    if (status == 0)
        return noAnswer();
    if (status != apdu::kOk)
        return kCodeCardRejected;
    data = got.chopped(2);
    if (std::uint8_t(command.at(1)) == apdu::kRead)
        ++counts.reads;
    return 0;
}
