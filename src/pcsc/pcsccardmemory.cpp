#include "pcsccardmemory.h"

#include "pcsc/families/cardfamilies.h"
#include "pcscresults.h"

#include "card/cardlayout.h"
#include "card/commands.h"

#include <QElapsedTimer>

#include <algorithm>

using pcscresults::Meaning;

namespace {

// An address as the trace shows it: "0FFh".
QString shownAddress(int address)
{
    return QString::number(address, 16).rightJustified(3, QLatin1Char('0')).toUpper() +
           QLatin1Char('h');
}

} // namespace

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

KodBledu PcscCardMemory::open(PcscContext& context, const QString& reader)
{
    close();
    m_contexts = &context;
    m_readerName = reader.toUtf8();
    m_problem = PortProblem::None;
    if (const LONG rv = context.get(m_context); rv != SCARD_S_SUCCESS) {
        (void)failure(rv, "SCardEstablishContext");
        return m_closedCode;
    }
    m_open = true;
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
    m_lookDue = false;
    m_recoverable = false;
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
    m_reloadDue = false;
    m_image.clear();
    m_size = 0;
    m_unconfirmed = {};
}

QByteArray PcscCardMemory::identity() const
{
    const int end = m_family->profile().layoutStart + cardlayout::kHeaderBytes;
    if (m_image.size() < end)
        return {};
    QByteArray bytes = m_image.left(end);
    const auto header = cardlayout::decodeHeader(m_image.mid(m_family->profile().layoutStart));
    if (header && header->format == cardlayout::Format::Customer) {
        const int number =
            m_family->profile().layoutStart + cardlayout::addressOf(commands::CardNumber, 0);
        bytes += m_image.mid(number, commands::layoutOf(commands::CardNumber).itemBytes);
    }
    return bytes;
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
    case Meaning::CardReset:
        // The card stays; its session is to be set up again (recover).
        m_recoverable = true;
        m_recoverFrom = rv;
        m_lastIdentity = identity();
        forgetCard();
        return result.code;
    case Meaning::NoAnswer:
        return noAnswer(result.code);
    case Meaning::Busy:
        forgetCard();
        m_problem = result.problem;
        return result.code;
    case Meaning::ReaderGone:
        break;
    case Meaning::ServiceGone:
        // A pcscd started again knows neither the context nor the handle: recover in a new one.
        m_recoverable = true;
        m_recoverFrom = rv;
        m_lastIdentity = identity();
        forgetCard(); // let go of, in case pcscd still knows it
        break;
    }
    m_problem = result.problem;
    m_closedCode = result.code;
    close();
    m_recoverable = result.meaning == Meaning::ServiceGone;
    return result.code;
}

void PcscCardMemory::beginOperation()
{
    m_lookDue = true;
    m_recovered = false;
    m_recoverable = false;
}

KodBledu PcscCardMemory::recover()
{
    m_recovered = true;
    m_recoverable = false;
    const QByteArray before = m_lastIdentity;
    note(QStringLiteral("PC/SC: sesja z kartą nawiązywana ponownie"));
    bool present = false;
    if (!m_open) {
        // The context pcscd forgot: a new one, unless the link made one meanwhile.
        const LONG rv = m_contexts->renew(m_context, m_context);
        if (rv != SCARD_S_SUCCESS)
            return failure(rv, "SCardEstablishContext");
        m_open = true;
        // A pcscd just started may not have seen the card yet.
        if (const KodBledu code = waitForCard(true, kSettleMs); code != 0)
            return code;
    }
    if (const KodBledu code = connect(present); code != 0 || !present) {
        if (code != 0)
            close();
        return code != 0 ? code : kCodeNoCard;
    }
    if (const KodBledu code = start(); code != 0)
        return code;
    if (!before.isEmpty() && identity() != before) {
        // Another card: nothing computed against the one before may land on it.
        forgetCard();
        return kCodeNoCard;
    }
    return 0;
}

bool PcscCardMemory::handleKnown()
{
    if (!m_open || !m_connected)
        return false;
    DWORD state = 0;
    DWORD protocol = 0;
    QByteArray atr;
    const LONG rv = m_api.status(m_card, state, protocol, atr);
    return pcscresults::of(rv).meaning != Meaning::ServiceGone;
}

// What pcscd knows of the reader now, without waiting.
LONG PcscCardMemory::readerState(SCARD_READERSTATE& state)
{
    state = {};
    state.szReader = m_readerName.constData();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    return m_api.getStatusChange(m_context, 0, state);
}

KodBledu PcscCardMemory::waitForCard(bool present, int timeoutMs)
{
    if (!m_open)
        return m_closedCode;
    SCARD_READERSTATE state{};
    QElapsedTimer timer;
    timer.start();
    LONG rv = readerState(state);
    while (rv == SCARD_S_SUCCESS) {
        const bool there = (state.dwEventState & SCARD_STATE_PRESENT) != 0;
        const qint64 left = timeoutMs - timer.elapsed();
        if (there == present || left <= 0)
            return 0;
        state.dwCurrentState = state.dwEventState & ~DWORD(SCARD_STATE_CHANGED);
        rv = m_api.getStatusChange(m_context, DWORD(left), state);
    }
    return rv == SCARD_E_TIMEOUT ? KodBledu(0) : failure(rv, "SCardGetStatusChange");
}

// Nothing came back. A card pulled out in the middle of an APDU looks the same as a card that
// stays mute, until pcscd has looked at the reader again: wait for its word. `ifStayed` when
// the card stayed in the reader.
KodBledu PcscCardMemory::noAnswer(KodBledu ifStayed)
{
    forgetCard();
    SCARD_READERSTATE state{};
    QElapsedTimer timer;
    timer.start();
    LONG rv = readerState(state);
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

// The operation's one look at the reader: the card still there on its handle, or another.
KodBledu PcscCardMemory::look(bool& present)
{
    m_lookDue = false;
    if (m_connected) {
        DWORD state = 0;
        DWORD protocol = 0;
        const LONG rv = m_api.status(m_card, state, protocol, m_atr);
        if (rv != SCARD_S_SUCCESS && pcscresults::of(rv).meaning != Meaning::CardGone)
            return failure(rv, "SCardStatus");
        if (rv != SCARD_S_SUCCESS || (state & SCARD_ABSENT))
            forgetCard(); // taken out, maybe another card put in: look again
        else if (m_started && counts.writes != m_writesAtLoad && !family().refusesWritesSilently)
            m_reloadDue = true; // written since it was read in: read it again
        // (A card that refuses writes silently has the bytes written read back when read.)
    }
    if (!m_connected)
        return connect(present);
    present = true;
    return 0;
}

KodBledu PcscCardMemory::cardPresent(bool& present)
{
    present = false;
    if (!m_open)
        return m_closedCode;
    if (m_lookDue) {
        if (const KodBledu code = look(present); code != 0)
            return code;
    }
    if (!m_connected)
        return 0;
    KodBledu code = 0;
    if (!m_started)
        code = start();
    else if (m_reloadDue)
        code = reload();
    present = m_connected;
    return code == kCodeNoCard ? KodBledu(0) : code;
}

// The image of a card whose family and card type stand read in again.
KodBledu PcscCardMemory::reload()
{
    m_reloadDue = false;
    m_image.clear();
    m_size = 0;
    const KodBledu code = load();
    m_started = code == 0;
    m_writesAtLoad = counts.writes;
    return code;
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
    m_writesAtLoad = counts.writes;
    return code;
}

// The family whose cards give the card's ATR; else the family the port's binding names; else
// the first of the families that may be probed whose card type the reader takes. Either way its
// card type is selected.
KodBledu PcscCardMemory::recognise()
{
    if (m_atr.isEmpty()) {
        DWORD state = 0;
        DWORD protocol = 0;
        if (const LONG rv = m_api.status(m_card, state, protocol, m_atr); rv != SCARD_S_SUCCESS)
            return failure(rv, "SCardStatus");
    }
    QByteArray none;
    const FamilyCommands* claimed = cardfamilies::claiming(m_families, m_atr);
    if (claimed == nullptr)
        claimed = m_named; // the port's binding names the family
    if (claimed != nullptr) {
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

// The header first (the first read brings it), then the bytes its format takes, or for a card
// without one the whole card. A card smaller than that ends where its reads past the end are
// refused, or wraps: sizeFromImage.
KodBledu PcscCardMemory::load()
{
    m_image.clear();
    m_end = 0;
    m_size = 0;
    m_probed = false;
    const cardfamily::Profile& profile = m_family->profile();
    const int start = profile.layoutStart;
    if (const KodBledu code = readIn(std::min(apdu::kMaxBytes, profile.largest())); code != 0)
        return code;
    int target = profile.largest();
    if (const auto header = cardlayout::decodeHeader(m_image.mid(start)))
        target = std::min(target, start + cardlayout::sizeOf(header->format));
    if (const KodBledu code = readIn(target); code != 0)
        return code;
    sizeFromImage();
    return 0;
}

bool PcscCardMemory::wholeRead() const
{
    return m_end != 0 || m_image.size() >= m_family->profile().largest();
}

// Reads past the end answered 6B 00 or 6A 82 shorten the read: the card ends inside it, at one
// of its family's sizes.
KodBledu PcscCardMemory::readIn(int target)
{
    const cardfamily::Profile& profile = m_family->profile();
    int shorter = 0; // where a refused read said the card may end
    while (m_end == 0 && m_image.size() < target) {
        const int at = int(m_image.size());
        int count = std::min(apdu::kMaxBytes, target - at);
        if (shorter > at)
            count = std::min(count, shorter - at);
        QByteArray data;
        std::uint16_t sw = 0;
        const KodBledu code = readCard(at, count, data, sw);
        if (code == kCodeCardRejected && (sw == apdu::kOutOfCard || sw == apdu::kNotFound)) {
            int inside = 0; // the largest size that ends inside this read
            int before = 0; // the largest that ends where it begins
            for (const cardfamily::Size& s : profile.sizes) {
                if (s.bytes > at && s.bytes < at + count)
                    inside = s.bytes;
                if (s.bytes <= at)
                    before = s.bytes;
            }
            if (inside > 0) {
                shorter = inside;
                continue;
            }
            if (before == 0)
                return code; // not even the family's smallest card
            m_end = before;
            m_image.truncate(m_end);
            note(QStringLiteral("karta kończy się po %1 bajtach (odczyt dalej odrzucony)")
                     .arg(m_end));
            break;
        }
        if (code != 0)
            return code;
        m_image.append(data);
    }
    return 0;
}

KodBledu PcscCardMemory::readCard(int address, int count, QByteArray& data, std::uint16_t& sw)
{
    data.clear();
    sw = 0;
    if (const KodBledu code = exchange(m_family->read(address, count), data, &sw); code != 0)
        return code;
    if (data.size() == count)
        return 0;
    note(QStringLiteral("odczyt %1 bajtów od adresu %2: odebrano %3 – odczyt nieudany")
             .arg(count)
             .arg(shownAddress(address))
             .arg(data.size()));
    data.clear();
    return kCodeCardRejected;
}

// The smallest of the family's sizes with which the image repeats from its start (all of 0 to
// size - 1 against size to 2 x size - 1, and on over what was read); 0 when it does not.
int PcscCardMemory::periodOf() const
{
    const int n = int(m_image.size());
    for (const cardfamily::Size& s : m_family->profile().sizes) {
        if (2 * s.bytes <= n && m_image.left(n - s.bytes) == m_image.mid(s.bytes))
            return s.bytes;
    }
    return 0;
}

// A card of a smaller size that wraps its addresses repeats its bytes through everything read:
// with a valid header in the first repeat, that is the card's size. Without one (a blank card
// is all one byte) reading cannot tell, and only probeWrap can.
void PcscCardMemory::sizeFromImage()
{
    const int start = m_family->profile().layoutStart;
    const int period = periodOf();
    if (period >= start + cardlayout::kHeaderBytes &&
        cardlayout::decodeHeader(m_image.mid(start)).has_value()) {
        m_end = period;
        m_image.truncate(period);
        note(QStringLiteral("karta powtarza swoje bajty co %1: adresy zawijają się, karta ma %1 "
                            "bajtów")
                 .arg(period));
    }
    m_size = int(m_image.size());
}

KodBledu PcscCardMemory::measure(Probe probe, int& bytes)
{
    bytes = 0;
    if (!m_connected || !m_started)
        return kCodeNoCard;
    if (!wholeRead()) {
        if (const KodBledu code = readIn(m_family->profile().largest()); code != 0)
            return code;
        sizeFromImage();
    }
    if (probe == Probe::Marker && !m_probed) {
        m_probed = true;
        if (const int period = periodOf(); period > 0) {
            if (const KodBledu code = probeWrap(period); code != 0)
                return code;
        }
    }
    bytes = m_size;
    return 0;
}

// The image repeats every `period` bytes: the first write page of the layout is written
// inverted, read where a card of each size from `period` on would show it again, and put back.
KodBledu PcscCardMemory::probeWrap(int period)
{
    const cardfamily::Profile& profile = m_family->profile();
    const int at = profile.layoutStart;
    const int length = profile.writePageBytes > 0
                           ? profile.writePageBytes - at % profile.writePageBytes
                           : kMarkerBytes;
    const QByteArray original = m_image.mid(at, length);
    QByteArray marker = original;
    for (char& c : marker)
        c = char(~c);
    if (const KodBledu code = write(at, marker); code != 0)
        return code;
    int size = m_size;
    KodBledu code = 0;
    for (const cardfamily::Size& s : profile.sizes) {
        if (s.bytes < period || s.bytes >= m_size)
            continue;
        QByteArray echo;
        std::uint16_t sw = 0;
        code = readCard(at + s.bytes, length, echo, sw);
        if (code == 0 && echo == marker)
            size = s.bytes;
        else if (code == 0 && echo != original)
            code = kCodeCardRejected; // the card holds what it did not hold a moment ago
        if (code != 0 || size != m_size)
            break;
    }
    // The old bytes go back whatever the marker showed.
    if (const KodBledu restored = write(at, original); code == 0)
        code = restored;
    if (code != 0)
        return code;
    note(size < m_size ? QStringLiteral("znacznik spod adresu %1 wrócił spod adresu %2: adresy "
                                        "zawijają się, karta ma %3 bajtów")
                             .arg(shownAddress(at), shownAddress(at + size))
                             .arg(size)
                       : QStringLiteral("znacznik spod adresu %1 nie wrócił nigdzie: karta ma %2 "
                                        "bajtów")
                             .arg(shownAddress(at))
                             .arg(size));
    m_end = size;
    m_image.truncate(size);
    m_size = size;
    return 0;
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
        return noAnswer(kCodeCardUnresponsive);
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
    wipeBytes(got); // an answer may carry a card's code (FF B1 once the code was presented)
    return 0;
}
