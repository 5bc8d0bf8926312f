/*
 * Answers PC/SC calls from in-process tables of readers, contexts and handles, with emulated cards
 * behind the readers. A call first passes through begin(), which counts it and may end it with a
 * forced result. Context calls such as listReaders and connect then check the context with
 * known(), while reconnect, status and transmit resolve their handle through cardOf(). Card
 * changes are noticed lazily: follow() compares the slot with what was last seen, so event counts
 * and exclusive holds are brought up to date when a call looks at the reader.
 */
#include "fakepcsc.h"

#include <algorithm>

// The reference stays good while other readers come and go, because a list does not move its
// elements; it dangles once this reader is removed.
FakePcsc::Reader& FakePcsc::addReader(const QString& name, const FamilyCommands& family)
{
    return m_readers.emplace_back(name, family);
}

// Handles to the reader stay in m_handles and name it by text, so a later status or transmit on
// one finds no reader and gets SCARD_E_READER_UNAVAILABLE.
void FakePcsc::removeReader(const QString& name)
{
    m_readers.remove_if([&name](const Reader& r) { return r.name == name; });
}

FakePcsc::Reader* FakePcsc::reader(const QString& name)
{
    const auto r = std::find_if(m_readers.begin(), m_readers.end(),
                                [&name](const Reader& each) { return each.name == name; });
    return r == m_readers.end() ? nullptr : &*r;
}

void FakePcsc::setRunning(bool running)
{
    // Only a change from stopped to running makes a new generation; setRunning(true) while already
    // running leaves contexts usable. A context made in generation 1 fails known() once a stop and
    // a start have made it 2.
    if (running && !m_running)
        ++m_generation;
    m_running = running;
    if (!running) {
        for (Reader& r : m_readers) {
            r.holder = 0;
            r.powered = false; // the next pcscd powers the card up afresh
        }
    }
}

void FakePcsc::fail(Call call, LONG rv, int nth)
{
    m_forced.arm({call, rv, nth});
}

int FakePcsc::count(Call call) const
{
    const auto c = m_counts.find(call);
    return c == m_counts.end() ? 0 : c->second;
}

LONG FakePcsc::begin(Call call)
{
    // Counted before the plan is asked, so a call that is forced to fail still shows in count().
    ++m_counts[call];
    const std::optional<Forced> forced =
        m_forced.due([call](const Forced& f) { return f.call == call; });
    return forced ? forced->rv : SCARD_S_SUCCESS;
}

LONG FakePcsc::known(SCARDCONTEXT context) const
{
    if (!m_running)
        return SCARD_E_NO_SERVICE;
    // Contexts of an earlier generation stay in the map, which is what tells a stale context
    // (SCARD_E_NO_SERVICE) from one never made or already released (SCARD_E_INVALID_HANDLE).
    const auto c = m_contexts.find(context);
    if (c == m_contexts.end())
        return SCARD_E_INVALID_HANDLE;
    // The client library's connection went with the pcscd that made the context.
    return c->second != m_generation ? SCARD_E_NO_SERVICE : SCARD_S_SUCCESS;
}

void FakePcsc::follow(Reader& r)
{
    const bool present = r.slot.inContact();
    // Several insertions between two looks count as one. A card swapped for another adds 1 + 1 + 0
    // = 2 events; a card put into an empty reader and taken out again adds 0 + 1 + 1 = 2.
    if (r.slot.insertions() != r.seenInsertions) {
        // The card before went (if it was there), a new one came (and maybe went again).
        r.events += (r.seenPresent ? 1 : 0) + 1 + (present ? 0 : 1);
        r.seenInsertions = r.slot.insertions();
        r.powered = false;
        r.holder = 0;
    } else if (present != r.seenPresent) {
        // A plain removal leaves powered as it is; the next insertion changes the insertion count
        // and clears it in the branch above.
        ++r.events;
        if (!present)
            r.holder = 0;
    }
    r.seenPresent = present;
}

FakePcsc::Reader* FakePcsc::cardOf(Call call, SCARDHANDLE card, LONG& rv)
{
    rv = begin(call);
    if (rv != SCARD_S_SUCCESS)
        return nullptr;
    const auto h = m_handles.find(card);
    if (!m_running) {
        rv = SCARD_E_NO_SERVICE;
        return nullptr;
    }
    if (h == m_handles.end()) {
        rv = SCARD_E_INVALID_HANDLE;
        return nullptr;
    }
    if (h->second.generation != m_generation) {
        rv = SCARD_E_NO_SERVICE; // as every call in a context of a pcscd gone
        return nullptr;
    }
    Reader* r = reader(h->second.reader);
    if (r == nullptr) {
        rv = SCARD_E_READER_UNAVAILABLE;
        return nullptr;
    }
    // Must come before the card check, so that a removal also frees the reader's holder and counts
    // as an event even though this call fails.
    follow(*r);
    if (!r->slot.inContact() || r->slot.insertions() != h->second.insertion) {
        rv = SCARD_W_REMOVED_CARD;
        return nullptr;
    }
    rv = SCARD_S_SUCCESS;
    return r;
}

LONG FakePcsc::establishContext(SCARDCONTEXT& context)
{
    if (const LONG rv = begin(Call::EstablishContext); rv != SCARD_S_SUCCESS)
        return rv;
    if (!m_running)
        return SCARD_E_NO_SERVICE;
    context = m_nextContext++;
    m_contexts[context] = m_generation;
    return SCARD_S_SUCCESS;
}

LONG FakePcsc::releaseContext(SCARDCONTEXT context)
{
    if (const LONG rv = begin(Call::ReleaseContext); rv != SCARD_S_SUCCESS)
        return rv;
    if (m_contexts.erase(context) == 0)
        return SCARD_E_INVALID_HANDLE;
    // The context's connections go with it.
    for (auto h = m_handles.begin(); h != m_handles.end();) {
        if (h->second.context == context)
            h = m_handles.erase(h);
        else
            ++h;
    }
    // Handles start at 0x1000, so a holder of 0 is never in the map and a free reader simply stays
    // free.
    for (Reader& r : m_readers) {
        if (m_handles.count(r.holder) == 0)
            r.holder = 0;
    }
    return SCARD_S_SUCCESS;
}

LONG FakePcsc::isValidContext(SCARDCONTEXT context)
{
    if (const LONG rv = begin(Call::IsValidContext); rv != SCARD_S_SUCCESS)
        return rv;
    // The client library answers this itself.
    return m_contexts.count(context) != 0 ? SCARD_S_SUCCESS : SCARD_E_INVALID_HANDLE;
}

LONG FakePcsc::listReaders(SCARDCONTEXT context, QStringList& readers)
{
    readers.clear();
    if (const LONG rv = begin(Call::ListReaders); rv != SCARD_S_SUCCESS)
        return rv;
    if (const LONG rv = known(context); rv != SCARD_S_SUCCESS)
        return rv;
    for (const Reader& r : m_readers)
        readers << r.name;
    return readers.isEmpty() ? SCARD_E_NO_READERS_AVAILABLE : SCARD_S_SUCCESS;
}

LONG FakePcsc::getStatusChange(SCARDCONTEXT context, DWORD /*timeoutMs*/, SCARD_READERSTATE& state)
{
    if (const LONG rv = begin(Call::GetStatusChange); rv != SCARD_S_SUCCESS)
        return rv;
    if (const LONG rv = known(context); rv != SCARD_S_SUCCESS)
        return rv;
    Reader* r = reader(QString::fromUtf8(state.szReader));
    if (r == nullptr) {
        state.dwEventState = SCARD_STATE_UNKNOWN | SCARD_STATE_CHANGED;
        return SCARD_E_UNKNOWN_READER;
    }
    follow(*r);
    // The event count sits in the high 16 bits, the state flags in the low ones: 3 events with a
    // card held exclusively give 0x000300A0.
    DWORD now = DWORD(r->events) << 16;
    now |= r->slot.inContact() ? SCARD_STATE_PRESENT : SCARD_STATE_EMPTY;
    if (r->holder != 0)
        now |= SCARD_STATE_EXCLUSIVE;
    // Callers hand back the last dwEventState, which carries SCARD_STATE_CHANGED; left in, it
    // would make an unchanged reader look changed.
    const DWORD was = state.dwCurrentState & ~DWORD(SCARD_STATE_CHANGED);
    if (state.dwCurrentState != SCARD_STATE_UNAWARE && was == now) {
        state.dwEventState = now;
        return SCARD_E_TIMEOUT; // pcscd would wait; nothing comes
    }
    state.dwEventState = now | SCARD_STATE_CHANGED;
    return SCARD_S_SUCCESS;
}

LONG FakePcsc::connect(SCARDCONTEXT context, const char* readerName, DWORD /*share*/,
                       DWORD protocols, SCARDHANDLE& card, DWORD& protocol)
{
    protocolsAsked = protocols;
    if (const LONG rv = begin(Call::Connect); rv != SCARD_S_SUCCESS)
        return rv;
    if (const LONG rv = known(context); rv != SCARD_S_SUCCESS)
        return rv;
    Reader* r = reader(QString::fromUtf8(readerName));
    if (r == nullptr)
        return SCARD_E_UNKNOWN_READER;
    follow(*r);
    if (!r->slot.inContact())
        return SCARD_E_NO_SMARTCARD;
    if (r->holder != 0)
        return SCARD_E_SHARING_VIOLATION;
    // A memory card speaks T=0 only.
    if ((protocols & SCARD_PROTOCOL_T0) == 0)
        return SCARD_E_PROTO_MISMATCH;
    // Powered once per insertion or pcscd start, so a second connect to the same card finds it in
    // the state the first left.
    if (!r->powered) {
        r->slot.powerOn();
        r->powered = true;
    }
    card = m_nextHandle++;
    r->holder = card;
    protocol = SCARD_PROTOCOL_T0;
    // The insertion number ties the handle to this very card: with another put in, cardOf()
    // answers SCARD_W_REMOVED_CARD.
    m_handles[card] = {context, r->name, r->slot.insertions(), m_generation};
    return SCARD_S_SUCCESS;
}

LONG FakePcsc::reconnect(SCARDHANDLE card, DWORD /*share*/, DWORD protocols, DWORD initialization,
                         DWORD& protocol)
{
    protocolsAsked = protocols;
    LONG rv = SCARD_S_SUCCESS;
    Reader* r = cardOf(Call::Reconnect, card, rv);
    if (r == nullptr)
        return rv;
    if (initialization == SCARD_RESET_CARD || initialization == SCARD_UNPOWER_CARD)
        r->slot.reset();
    protocol = SCARD_PROTOCOL_T0;
    return SCARD_S_SUCCESS;
}

// Does not use cardOf(), so a handle whose card or reader has gone can still be closed with
// success.
LONG FakePcsc::disconnect(SCARDHANDLE card, DWORD disposition)
{
    if (const LONG rv = begin(Call::Disconnect); rv != SCARD_S_SUCCESS)
        return rv;
    if (!m_running)
        return SCARD_E_NO_SERVICE;
    const auto h = m_handles.find(card);
    if (h == m_handles.end())
        return SCARD_E_INVALID_HANDLE;
    Reader* r = reader(h->second.reader);
    // Worked out before the erase below, which invalidates h.
    const bool cardThere =
        r != nullptr && r->slot.inContact() && r->slot.insertions() == h->second.insertion;
    m_handles.erase(h);
    if (r == nullptr)
        return SCARD_S_SUCCESS;
    if (r->holder == card)
        r->holder = 0;
    if (cardThere && (disposition == SCARD_RESET_CARD || disposition == SCARD_UNPOWER_CARD))
        r->slot.reset();
    return SCARD_S_SUCCESS;
}

LONG FakePcsc::status(SCARDHANDLE card, DWORD& state, DWORD& protocol, QByteArray& atr)
{
    atr.clear();
    LONG rv = SCARD_S_SUCCESS;
    Reader* r = cardOf(Call::Status, card, rv);
    if (r == nullptr)
        return rv;
    state = SCARD_PRESENT | SCARD_POWERED | SCARD_SPECIFIC;
    protocol = SCARD_PROTOCOL_T0;
    atr = r->atr.value_or(r->slot.atr());
    return SCARD_S_SUCCESS;
}

LONG FakePcsc::transmit(SCARDHANDLE card, DWORD /*protocol*/, const QByteArray& command,
                        QByteArray& answer)
{
    answer.clear();
    LONG rv = SCARD_S_SUCCESS;
    Reader* r = cardOf(Call::Transmit, card, rv);
    if (r == nullptr)
        return rv;
    // An unanswered command still returns SCARD_S_SUCCESS; callers have to check for an empty
    // answer.
    const MemoryCardReader::Response response = r->slot.transmit(command);
    if (response.outcome == MemoryCardReader::Outcome::Answered)
        answer = response.bytes;
    return SCARD_S_SUCCESS;
}
