#pragma once

#include "pcsc/emulator/memorycardreader.h"
#include "pcsc/families/cardfamilies.h"
#include "pcsc/pcscapi.h"
#include "simulator/faultplan.h"
#include "simulator/simulatorcontrol.h"

#include <QByteArray>
#include <QString>

#include <list>
#include <map>
#include <optional>

// pcscd as a test scripts it, behind the calls of PcscApi, in the process: readers, each an
// emulated reader of the ACR38 family with its card (MemoryCardReader, steered with the
// simulator's command language as mervo-sim's card is), cards held exclusively by one
// connection, pcscd's count of card events, and results forced on the calls. Where pcscd
// would wait it answers at once: a status change with nothing changed is a timeout. Like
// pcscd with the virtual reader driver, an APDU the card does not answer comes back empty.
// Contexts and handles stay valid on the client's side when pcscd stops (isValidContext asks
// no one), and a pcscd started again knows none of the old ones: every call on them answers
// SCARD_E_NO_SERVICE, as pcsc-lite's client library does; it powers the cards up afresh.
class FakePcsc : public PcscApi
{
public:
    enum class Call
    {
        EstablishContext,
        ReleaseContext,
        IsValidContext,
        ListReaders,
        GetStatusChange,
        Connect,
        Reconnect,
        Disconnect,
        Status,
        Transmit,
    };

    struct Reader
    {
        Reader(QString readerName, const FamilyCommands& family)
            : name(std::move(readerName)), slot(family, 0), control(slot)
        {
        }
        QString name;
        MemoryCardReader slot;
        SimulatorControl control;
        // When set: the ATR the reader reports instead of the family's.
        std::optional<QByteArray> atr;

        int events = 0; // pcscd's count of card events
        int seenInsertions = 0;
        bool seenPresent = false;
        bool powered = false;
        SCARDHANDLE holder = 0; // the connection that holds the card exclusively
    };

    // A reader named `name` (pcscd lists readers in the order they came), with no card.
    Reader& addReader(const QString& name, const FamilyCommands& family = cardfamilies::first());
    void removeReader(const QString& name);
    [[nodiscard]] Reader* reader(const QString& name);

    // pcscd stops (every call that needs it answers SCARD_E_NO_SERVICE) or starts afresh.
    void setRunning(bool running);
    // The `nth` next call of `call` (1: the very next one; 0: every one from now on) answers
    // `rv` and does nothing else.
    void fail(Call call, LONG rv, int nth = 1);
    void clearFailures() { m_forced.clear(); }
    // The calls made so far of `call`.
    [[nodiscard]] int count(Call call) const;
    // The protocols the last connect or reconnect asked for; a connect without T=0, which a
    // memory card speaks, answers SCARD_E_PROTO_MISMATCH.
    DWORD protocolsAsked = 0;

    [[nodiscard]] LONG establishContext(SCARDCONTEXT& context) override;
    LONG releaseContext(SCARDCONTEXT context) override;
    [[nodiscard]] LONG isValidContext(SCARDCONTEXT context) override;
    [[nodiscard]] LONG listReaders(SCARDCONTEXT context, QStringList& readers) override;
    [[nodiscard]] LONG getStatusChange(SCARDCONTEXT context, DWORD timeoutMs,
                                       SCARD_READERSTATE& state) override;
    [[nodiscard]] LONG connect(SCARDCONTEXT context, const char* reader, DWORD share,
                               DWORD protocols, SCARDHANDLE& card, DWORD& protocol) override;
    [[nodiscard]] LONG reconnect(SCARDHANDLE card, DWORD share, DWORD protocols,
                                 DWORD initialization, DWORD& protocol) override;
    LONG disconnect(SCARDHANDLE card, DWORD disposition) override;
    [[nodiscard]] LONG status(SCARDHANDLE card, DWORD& state, DWORD& protocol,
                              QByteArray& atr) override;
    [[nodiscard]] LONG transmit(SCARDHANDLE card, DWORD protocol, const QByteArray& command,
                                QByteArray& answer) override;

private:
    struct Forced
    {
        Call call;
        LONG rv;
        int nthCall;
    };
    struct Handle
    {
        SCARDCONTEXT context;
        QString reader;
        int insertion; // the card it was connected to
        int generation;
    };

    // The result forced on this call, or SCARD_S_SUCCESS; counts the call.
    [[nodiscard]] LONG begin(Call call);
    // A context pcscd knows: SCARD_S_SUCCESS, or why not.
    [[nodiscard]] LONG known(SCARDCONTEXT context) const;
    // A call on a handle begun (counted, a forced result taken): the reader of a handle whose
    // card is still there; null with `rv` saying why not.
    [[nodiscard]] Reader* cardOf(Call call, SCARDHANDLE card, LONG& rv);
    // Counts the card events since the last look.
    static void follow(Reader& reader);

    std::list<Reader> m_readers;
    std::map<SCARDCONTEXT, int> m_contexts; // -> the pcscd generation that made it
    std::map<SCARDHANDLE, Handle> m_handles;
    faultplan::Plan<Forced> m_forced;
    std::map<Call, int> m_counts;
    bool m_running = true;
    int m_generation = 1;
    SCARDCONTEXT m_nextContext = 0x100;
    SCARDHANDLE m_nextHandle = 0x1000;
};
