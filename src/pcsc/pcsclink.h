#pragma once

#include "pcscapi.h"
#include "pcsccardmemory.h"
#include "pcsccontext.h"

#include "card/readerengine.h"
#include "link/readerlink.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// The reader library over PC/SC: the COM ports bound to PC/SC readers of the ACR38/ACR39
// family, each holding a memory card (of a family of cardfamilies.h) that the reader engine
// reads and writes as the card layout says (card/cardlayout.h). The same commands (the command
// table) and codes as the serial and the simulated link; the status byte comes from the card's
// header and the station's settings. It reaches pcscd through a PcscApi and the card through
// the PcscCardMemory it is given, both from outside: the programs' link over the system's pcscd
// is SystemPcscLink (systempcsc.h), the tests put a scripted pcscd behind it. PC/SC results
// become the link's codes and port problems as pcscresults.h says.
//
// - SerialPortPresent(n): n is bound and a PC/SC reader is there for it (pcscport.h,
//   assignPcscReaders: its name beginning with n's prefix in any case; for an empty prefix
//   the reader with a card, or the first, of those no other port takes), whether or not
//   another program holds it.
// - iInitializePort(n): takes that reader exclusively (PcscCardMemory); when it cannot, the
//   code of why (kCodeReaderGone no such reader, kCodeServiceDown pcscd not running,
//   kCodeReaderBusy another program holds the card), with portFailure(n) saying it too. A
//   reader without a card opens; the card is taken when it comes. The port is open while the
//   memory is: when the reader or pcscd went away the memory closed it. With the card held
//   (setHoldCard) the port and its card session stay from one opening to the next.
// - RSSequenceMervo: the engine over the card's memory; every operation begins with the
//   status command, which looks at the card once (CardMemory::beginOperation). When the reader
//   or pcscd went away the port is closed and every later call gives the code of why until a
//   new iInitializePort succeeds. 50 no card, or the card left in the middle of an APDU;
//   kCodeCardRejected when the reader refused an APDU (its status words in the trace). A card
//   reset or powered down, or pcscd started again, is come back from once an operation before
//   anything is said (PcscCardMemory::recover): the command runs again on the card session
//   set up anew, only when it is the card read before. No code is a serial line's (20).
//   A card of unknown format (blank, a header whose check fails, another layout version, a
//   card smaller than its format) has the status byte of a card with no format bit, and card
//   commands on it give 51.
// - waitForCard: pcscd's word on the reader (SCardGetStatusChange), no polling.
// - portDevice(n): the name of the reader found for n ("czytnik PC/SC" and the prefix before
//   one was found).
class PcscLink : public ReaderLink
{
public:
    // COM port (1 to 9) -> the beginning of a PC/SC reader's name; empty: any reader.
    using Bindings = std::map<std::uint8_t, QString>;
    using ApduObserver = std::function<void(const QString& line)>;

    // `memory`: the card's memory over `api` (the link opens it on the port's reader, in the
    // link's context); `network`: the station's network number (ReaderEngine; default 0).
    PcscLink(PcscApi& api, std::unique_ptr<PcscCardMemory> memory, Bindings bindings,
             std::uint16_t network = 0);
    ~PcscLink() override;
    PcscLink(const PcscLink&) = delete;
    PcscLink& operator=(const PcscLink&) = delete;

    [[nodiscard]] bool SerialPortPresent(std::uint8_t port) override;
    [[nodiscard]] KodBledu iInitializePort(std::uint8_t port, int baud, int p1, int p2) override;
    void WylaczCTS() override {}
    void UnInitializePort() override;
    [[nodiscard]] PortFailure portFailure(std::uint8_t port) const override;
    [[nodiscard]] KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                           std::uint8_t sendLen, std::uint8_t reply2Len,
                                           Buffer& reply, Buffer& reply2,
                                           const Buffer& send) override;
    [[nodiscard]] QString portDevice(std::uint8_t port) const override;
    [[nodiscard]] bool portUsable() const override { return openPort() != 0 && m_lastCallOk; }
    // A bound port's: the reader's name, the station's network number, the card's header and
    // formatting, and the port bound whatever pcscd says now; none for a port not bound to a
    // PC/SC reader.
    [[nodiscard]] Capabilities capabilities(std::uint8_t port) const override;
    // The name of the PC/SC reader found for the port; empty before one was found.
    [[nodiscard]] QString readerName(std::uint8_t port) const override;
    [[nodiscard]] std::uint16_t stationNetwork(std::uint8_t /*port*/) const override
    {
        return m_engine.network();
    }
    [[nodiscard]] KodBledu readCardHeader(std::optional<cardlayout::Header>& header) override;
    [[nodiscard]] KodBledu formatCard(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                      cardlayout::Found& found) override;
    [[nodiscard]] KodBledu readCardInfo(CardInfo& info) override;
    [[nodiscard]] KodBledu waitForCard(bool present, int timeoutMs) override;

    // Held (the card tool's one card session a run): UnInitializePort keeps the port and the
    // card taken, and opening the same port again goes on with them; the card is let go when
    // another port opens or the link ends. Not held (the default): every opening takes the card
    // afresh and reads it in again.
    void setHoldCard(bool hold) { m_hold = hold; }

    // The station's settings.
    void setNetwork(std::uint16_t network) { m_engine.setNetwork(network); }
    [[nodiscard]] std::uint16_t network() const { return m_engine.network(); }
    void setServiceMode(bool on) { m_engine.setServiceMode(on); }

    // Receives one line per APDU and its answer, and per failing PC/SC call (for the trace,
    // TracingLink::note).
    void setApduObserver(ApduObserver observer);

    // What went to the card since the port was opened.
    [[nodiscard]] const PcscCardMemory::Counts& counts() const { return m_memory->counts; }

    // The names of the PC/SC readers there are; empty with `problem` set when none can be told.
    [[nodiscard]] QStringList readers(PortProblem& problem);

private:
    // SCardListReaders in the link's context; a context pcscd forgot is made anew once, unless
    // the open port's card still stands in it.
    [[nodiscard]] LONG listReaders(QStringList& names);
    // The reader bound to `port` (assignPcscReaders, the open port keeping its own); empty
    // with the failure noted (and its code in `code`) when there is none.
    [[nodiscard]] QString findReader(std::uint8_t port, KodBledu& code);
    // Whether a card lies in `reader` (one status change, not waited for).
    [[nodiscard]] bool holdsCard(const QString& reader);
    void fail(std::uint8_t port, PortProblem problem, KodBledu code);
    // `step` on the card: once more on a card session set up anew when it met a failure that
    // can be come back from (PcscCardMemory::recover); then afterCard.
    template <typename Step> [[nodiscard]] KodBledu onCard(Step step);
    // After the engine used the card: the code of why, with the port's failure noted, when the
    // reader or pcscd went away meanwhile (the memory closed); else `code`. Noted as the last
    // call's (portUsable).
    [[nodiscard]] KodBledu afterCard(KodBledu code);
    // The open port; 0 when none is.
    [[nodiscard]] std::uint8_t openPort() const { return m_memory->isOpen() ? m_port : 0; }

    PcscApi& m_api;
    Bindings m_bindings;
    PcscContext m_context{m_api};
    std::unique_ptr<PcscCardMemory> m_memory;
    ReaderEngine m_engine{*m_memory};
    std::uint8_t m_port = 0;   // the port the memory was last opened for
    bool m_lastCallOk = false; // the last call on the open port answered 0
    bool m_hold = false;
    KodBledu m_closedCode = kCodeReaderGone; // why no port is open
    std::map<std::uint8_t, PortFailure> m_failures;
    std::map<std::uint8_t, QString> m_found; // the reader last found for each port
};
