#include "pcsccardmemory.h"

#include "pcsc/families/cardfamilies.h"
#include "pcscresults.h"

#include "card/cardlayout.h"

#include <QElapsedTimer>

#include <algorithm>

using pcscresults::Meaning;

PcscCardMemory::PcscCardMemory(PcscApi& api, std::span<const FamilyCommands* const> families)
    : m_api(api), m_families(families), m_family(families.front())
{
}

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
        (void)m_api.disconnect(m_card, SCARD_LEAVE_CARD);
    m_connected = false;
    m_atr.clear();
    m_family = m_families.front();
    m_started = false;
    m_preparedForWrites = false;
    m_image.clear();
    m_size = 0;
}

// A failed PC/SC call: a line for the trace, and what it means for the card and the port.
KodBledu PcscCardMemory::failure(LONG rv, const char* call)
{
    note(pcscresults::traceLine(call, rv));
    const pcscresults::Result& result = pcscresults::of(rv);
    switch (result.meaning) {
    case Meaning::Done:
        return 0;
    case Meaning::CardGone:
        forgetCard();
        return result.code;
    case Meaning::NoAnswer:
        return noAnswer(result.code);
    case Meaning::Busy:
        forgetCard();
        m_problem = result.problem;
        return result.code;
    case Meaning::ReaderGone:
    case Meaning::ServiceGone:
        break;
    }
    m_problem = result.problem;
    close();
    return result.code;
}

// Nothing came back. A card pulled out in the middle of an APDU looks the same as a card that
// stays mute, until pcscd has looked at the reader again: wait for its word. `ifStayed` when
// the card stayed in the reader.
KodBledu PcscCardMemory::noAnswer(KodBledu ifStayed)
{
    forgetCard();
    SCARD_READERSTATE state{};
    state.szReader = m_readerName.constData();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    QElapsedTimer timer;
    timer.start();
    LONG rv = m_api.getStatusChange(m_context, 0, state);
    const DWORD events = state.dwEventState >> 16;
    while (rv == SCARD_S_SUCCESS && !(state.dwEventState & SCARD_STATE_EMPTY) &&
           (state.dwEventState >> 16) == events && timer.elapsed() < kSettleMs) {
        state.dwCurrentState = state.dwEventState & ~SCARD_STATE_CHANGED;
        rv = m_api.getStatusChange(m_context, DWORD(kSettleMs - timer.elapsed()), state);
        if (rv == SCARD_E_TIMEOUT)
            return ifStayed;
    }
    if (rv != SCARD_S_SUCCESS && rv != SCARD_E_TIMEOUT)
        return failure(rv, "SCardGetStatusChange");
    const bool left =
        (state.dwEventState & SCARD_STATE_EMPTY) || (state.dwEventState >> 16) != events;
    return left ? kCodeNoCard : ifStayed;
}

KodBledu PcscCardMemory::connect(bool& present)
{
    present = false;
    const LONG rv = m_api.connect(m_context, m_readerName.constData(), SCARD_SHARE_EXCLUSIVE,
                                  SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, m_card, m_protocol);
    if (rv != SCARD_S_SUCCESS)
        return pcscresults::of(rv).meaning == Meaning::CardGone ? 0 : failure(rv, "SCardConnect");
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
        const LONG rv = m_api.status(m_card, state, protocol, m_atr);
        if (rv != SCARD_S_SUCCESS && pcscresults::of(rv).meaning != Meaning::CardGone)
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

// A new card: its family and card type first, then its image.
KodBledu PcscCardMemory::start()
{
    m_preparedForWrites = false;
    m_image.clear();
    m_size = 0;
    if (const KodBledu code = recognise(); code != 0)
        return code;
    const KodBledu code = load();
    m_started = code == 0;
    return code;
}

// The family whose cards give the card's ATR; else the first of the families that may be
// probed whose card type the reader takes. Either way its card type is selected.
KodBledu PcscCardMemory::recognise()
{
    if (m_atr.isEmpty()) {
        DWORD state = 0;
        DWORD protocol = 0;
        if (const LONG rv = m_api.status(m_card, state, protocol, m_atr); rv != SCARD_S_SUCCESS)
            return failure(rv, "SCardStatus");
    }
    QByteArray none;
    if (const FamilyCommands* claimed = cardfamilies::claiming(m_families, m_atr)) {
        m_family = claimed;
        return exchange(claimed->selectCardType(), none);
    }
    KodBledu code = kCodeCardRejected;
    for (const FamilyCommands* f : m_families) {
        if (!f->probed())
            continue;
        m_family = f;
        code = exchange(f->selectCardType(), none);
        if (code != kCodeCardRejected || !m_connected)
            return code; // taken, or the card or the reader went away
    }
    return code;
}

KodBledu PcscCardMemory::load()
{
    const cardfamily::Profile& profile = m_family->profile();
    const int start = profile.layoutStart;
    int target = profile.largest();
    bool headerSeen = false;
    while (m_image.size() < target) {
        const int count = std::min<int>(apdu::kMaxBytes, target - int(m_image.size()));
        QByteArray data;
        std::uint16_t sw = 0;
        const KodBledu code = exchange(m_family->read(int(m_image.size()), count), data, &sw);
        if (code == kCodeCardRejected && sw == apdu::kOutOfCard && !m_image.isEmpty())
            break; // the card ends here
        if (code != 0)
            return code;
        m_image.append(data);
        if (!headerSeen && m_image.size() >= start + cardlayout::kHeaderBytes) {
            headerSeen = true;
            if (const auto header = cardlayout::decodeHeader(m_image.mid(start)))
                target = start + cardlayout::sizeOf(header->format);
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
    if (address < family().reservedBytes || address < 0 || address + bytes.size() > m_size)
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
    if (!m_preparedForWrites) {
        const CardChannel card = [this](const QByteArray& command, QByteArray& answer) {
            return transmit(command, answer);
        };
        if (const KodBledu code = m_family->beforeWrites(card); code != 0)
            return code;
        m_preparedForWrites = true;
    }
    for (int at = first; at < end; at += apdu::kMaxBytes) {
        const QByteArray part = bytes.mid(at, std::min(apdu::kMaxBytes, end - at));
        if (const KodBledu code = writePart(address + at, part); code != 0)
            return code;
    }
    return 0;
}

// One write APDU; on a family whose cards refuse writes silently, the bytes read back.
KodBledu PcscCardMemory::writePart(int address, const QByteArray& part)
{
    QByteArray none;
    if (const KodBledu code = exchange(m_family->write(address, part), none); code != 0) {
        m_started = false; // what the card holds now is not known: read it in afresh
        return code;
    }
    ++counts.writes;
    counts.writtenBytes += int(part.size());
    if (!family().refusesWritesSilently) {
        m_image.replace(address, part.size(), part);
        return 0;
    }
    QByteArray back;
    if (const KodBledu code = exchange(m_family->read(address, int(part.size())), back);
        code != 0 || back.size() != part.size()) {
        m_started = false;
        return code != 0 ? code : kCodeCardRejected;
    }
    m_image.replace(address, back.size(), back);
    return back == part ? KodBledu(0) : kCodeCardRejected;
}

// One APDU and its whole answer; not 0 when none came.
KodBledu PcscCardMemory::transmit(const QByteArray& command, QByteArray& answer)
{
    answer.clear();
    if (!m_connected)
        return kCodeNoCard;
    ++counts.apdus;
    const LONG rv = m_api.transmit(m_card, m_protocol, command, answer);
    const QString sent = m_family->shownCommand(command);
    if (rv != SCARD_S_SUCCESS) {
        note(QStringLiteral("APDU wysłano ") + sent);
        return failure(rv, "SCardTransmit");
    }
    note(QStringLiteral("APDU wysłano %1 odebrano %2")
             .arg(sent, m_family->shownAnswer(command, answer)));
    if (apdu::statusWord(answer) == 0)
        return noAnswer(kCodeCardRejected);
    if (std::uint8_t(command.at(1)) == apdu::kRead && apdu::statusWord(answer) == apdu::kOk)
        ++counts.reads;
    return 0;
}

// One APDU: its answer's data when the reader answered 90 00.
KodBledu PcscCardMemory::exchange(const QByteArray& command, QByteArray& data, std::uint16_t* sw)
{
    QByteArray got;
    if (const KodBledu code = transmit(command, got); code != 0)
        return code;
    const std::uint16_t status = apdu::statusWord(got);
    if (sw != nullptr)
        *sw = status;
    if (status != apdu::kOk)
        return kCodeCardRejected;
    data = got.chopped(2);
    return 0;
}
