#pragma once

#include "pcsc/families/familycommands.h"
#include "pcscapi.h"
#include "pcsccontext.h"

#include "card/cardmemory.h"
#include "card/cardprotection.h"
#include "link/portproblem.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <span>

// The memory of a memory card in one PC/SC reader of the ACR38/ACR39 family, reached through
// PcscApi with the pseudo-APDUs of the card's family (familycommands.h).
//
// open() connects to the reader's card exclusively (a second program gets PortProblem::Busy);
// a reader without a card opens too, and the card is taken when it comes. Each card, when
// first asked for, is recognised and read in: its family is the one its ATR names, else the
// first family that may be probed whose card type the reader takes (selecting a card type and
// reading write nothing); its card type selected, its image read in as few reads as the card
// allows (255 bytes each; the first read brings the header, which says how far to read: the
// layout's bytes after the family's layout start, or for a card without a valid header the
// family's largest card). The card's size comes from the card, never from the header alone:
// - a read past the end answered 6B 00 or 6A 82 is read again shorter, to the largest of the
//   family's sizes inside it; refused at a size, the card ends there;
// - an answer with fewer or more bytes than asked (90 00 alone too) is a failed read
//   (kCodeCardRejected), never data, and is not sent again in that command;
// - a smaller card that wraps its addresses repeats its bytes: when the image repeats from its
//   start with one of the family's sizes (the whole of 0 to N - 1 against N to 2N - 1, and on
//   over everything read) and a valid header lies in the first N bytes, the card has N; a card
//   whose bytes repeat without a header (a blank card) is told only by measure(Probe::Marker),
//   which writes the first write page of the layout inverted, reads where each smaller size
//   would show it again and puts the old bytes back.
// measure() reads the rest of the card first. Later reads are answered from the image. A write
// sends only the bytes that differ from the image, each run of them one write APDU cut at the
// family's write pages (8 bytes for I²C, the smallest page of the family), so that no APDU
// crosses a page of the card whatever page size the reader takes and wherever it starts its
// pages; before the first, once per card session, the family readies the card (I²C: the page
// size of 8 bytes; a reader that refuses it writes in its default 8-byte pages, said in the
// trace). Never into the bytes the family keeps for itself. On a family whose cards refuse
// writes silently (answer 90 00 to a write they do not carry out) the bytes written are read
// back from the card at the first read of any of them (the check after the writes), all of
// them in as few reads as the card allows, so that the image then holds what the card holds
// and the check tells a write the card did not take; such a card is not read in again after
// writes at the next look.
//
// The card is looked at once an operation (beginOperation: the status command): the first
// cardPresent() after it notices a card taken out or put in since the last look (SCardStatus
// on the handle, else SCardConnect), and a new card's image is read in; a card written since
// its image was read in is read in again there, so that a check after writes reads the card.
// The other calls of the operation answer from that look: a card taken out meanwhile shows in
// the result of the next APDU.
//
// A card whose family's writes need its security code (FamilyCommands::codeCommands: an
// SLE4442) is opened for writes by the memory's session of the code (pcsccodesession.cpp),
// with what the station brings (setStation: its key, the transport code, the last try):
// - before anything is presented, the station's key check is compared with the card's: a card
//   formatted with another key answers kCodeWrongKey, a station without a key kCodeKeyNeeded,
//   no try spent (reading needs no key);
// - then the error counter is read; no try left: kCodeCardLocked; a counter lower than the
//   same card's counter before in this run (a try spent while no answer came), or a code the
//   card refused before in this run: refused again without a try (kCodeCodeRefused...); one
//   try left: kCodeLastTry, unless the station may make it (Station::lastTry);
// - then the card's code (derived from the station's key and the card's identity) is presented
//   once a card session: after any card type selection (a card reset, powered down, a session
//   set up anew: recover) the counter is read and the code presented again. A code refused
//   answers kCodeCodeRefused2, 1 or 0 by the tries left, before any write.
// The code and the key never reach the observer: the family's commands mask them. protection()
// tells the code's state without presenting anything, claim() opens a card for formatting,
// lock() locks bytes for ever.
//
// Failures, as the link's codes (the table of pcscresults.h, never a serial line's): pcscd
// not running, the reader gone or held by another program, the card reset, mute or gone (50,
// also in the middle of an APDU); kCodeCardRejected the reader answered a status word other
// than 90 00 (other than 6B 00 or 6A 82 past the end while reading the image in, or to the page
// size), or a read answered with other than the bytes asked. A card reset or
// powered down, or a context or handle pcscd no longer knows (it was started again), can be
// recovered from (recoverable(), recover(): PcscLink does it once an operation). After a
// failed write the image is read in afresh at the next command. Every APDU and its answer,
// every failure of a PC/SC call, goes to the observer (a secret masked by the family's
// commands).
class PcscCardMemory : public CardMemory
{
public:
    using Observer = std::function<void(const QString& line)>;

    // `families`: the families a card may be of (cardfamilies::all()), the first the default.
    PcscCardMemory(PcscApi& api, std::span<const FamilyCommands* const> families);
    ~PcscCardMemory() override;
    PcscCardMemory(const PcscCardMemory&) = delete;
    PcscCardMemory& operator=(const PcscCardMemory&) = delete;

    // Takes reader `reader` in `context` (the link's, which must outlive the memory); 0, or
    // the code with problem() saying why.
    [[nodiscard]] KodBledu open(PcscContext& context, const QString& reader);
    // Lets the card go (the card stays powered).
    void close();
    // Open from a successful open() until close(), or until the reader or pcscd went away.
    [[nodiscard]] bool isOpen() const { return m_open; }
    // Why the last open or access failed.
    [[nodiscard]] PortProblem problem() const { return m_problem; }
    // The code of why the memory closed (the reader or pcscd went away); what every access
    // answers until open() succeeds again.
    [[nodiscard]] KodBledu closedCode() const { return m_closedCode; }

    // The last failure was one a card session comes back from (the card reset or powered
    // down, a context or handle pcscd no longer knows), and none was recovered from since the
    // operation began.
    [[nodiscard]] bool recoverable() const { return m_recoverable && !m_recovered; }
    // Comes back from it: the card connected again (in a new context where pcscd forgot the
    // old one), its card type selected and its image read in again; 0 only when it is the
    // card read before (its header and, on a customer card, its number), else 50 as for a
    // card taken out, or the code of what failed on the way. Once an operation.
    [[nodiscard]] KodBledu recover();
    // Waits for pcscd's word that the reader holds a card (`present`) or none, at most
    // `timeoutMs`; 0 when it came or the time is up (the next operation's look tells which),
    // else the code of the failing call.
    [[nodiscard]] KodBledu waitForCard(bool present, int timeoutMs);
    // Whether the card handle still stands in pcscd (a call on it does not say pcscd forgot
    // it); false without a card.
    [[nodiscard]] bool handleKnown();

    void setObserver(Observer observer) { m_observer = std::move(observer); }
    // The family a card whose ATR no family claims is taken for, its card type selected, in
    // place of probing (the port's binding names it: pcscNamedFamily); null: probing.
    void setNamedFamily(const FamilyCommands* family) { m_named = family; }
    // What the station brings to cards whose writes need a code; none: such cards read and
    // refuse writes (kCodeKeyNeeded).
    void setStation(std::shared_ptr<const cardprotection::Station> station)
    {
        m_station = std::move(station);
    }

    void beginOperation() override;
    [[nodiscard]] KodBledu cardPresent(bool& present) override;
    [[nodiscard]] const cardfamily::Profile& family() const override { return m_family->profile(); }
    [[nodiscard]] int size() override { return m_connected ? m_size : 0; }
    [[nodiscard]] KodBledu read(int address, int count, QByteArray& out) override;
    [[nodiscard]] KodBledu write(int address, const QByteArray& bytes) override;
    [[nodiscard]] KodBledu measure(Probe probe, int& bytes) override;
    void readAfresh() override;
    // A card whose family has no code commands: 0, nothing done.
    [[nodiscard]] KodBledu protection(CardInfo& info) override;
    [[nodiscard]] KodBledu claim() override;
    [[nodiscard]] KodBledu lock(int from, int count) override;
    [[nodiscard]] int writesSent() const override { return m_writesSent; }

    // What went to the card since the port was opened.
    struct Counts
    {
        int apdus = 0;
        int reads = 0;
        int writes = 0;
        int writtenBytes = 0;
    };
    Counts counts;

    // How long a command that got no answer waits for pcscd to tell whether the card left.
    static constexpr int kSettleMs = 1500;
    // The marker measure() writes on a family whose writes are not paged.
    static constexpr int kMarkerBytes = 8;

private:
    [[nodiscard]] KodBledu connect(bool& present);
    [[nodiscard]] KodBledu look(bool& present);
    [[nodiscard]] KodBledu start();
    [[nodiscard]] KodBledu reload();
    [[nodiscard]] KodBledu recognise();
    [[nodiscard]] KodBledu load();
    [[nodiscard]] bool wholeRead() const;
    // Reads on from the image's end until it holds `target` bytes or the card ended.
    [[nodiscard]] KodBledu readIn(int target);
    // One read from the card itself: exactly `count` bytes (any other number is a failed read,
    // kCodeCardRejected), `sw` the status word of the answer.
    [[nodiscard]] KodBledu readCard(int address, int count, QByteArray& data, std::uint16_t& sw);
    [[nodiscard]] int periodOf() const;
    void sizeFromImage();
    [[nodiscard]] KodBledu probeWrap(int period);
    [[nodiscard]] KodBledu prepareForWrites();
    // The session of the code (pcsccodesession.cpp).
    [[nodiscard]] KodBledu openCodeSession();
    [[nodiscard]] KodBledu openWith(const cardprotection::Code& code);
    [[nodiscard]] KodBledu readTries(int& tries);
    [[nodiscard]] KodBledu present(const cardprotection::Code& code, int tries);
    [[nodiscard]] KodBledu changeCode(const cardprotection::Code& code);
    [[nodiscard]] KodBledu claimBlank();
    [[nodiscard]] KodBledu writePart(int address, const QByteArray& part);
    [[nodiscard]] KodBledu confirmWrites();
    [[nodiscard]] KodBledu transmit(const QByteArray& command, QByteArray& answer);
    [[nodiscard]] KodBledu exchange(const QByteArray& command, QByteArray& data,
                                    std::uint16_t* sw = nullptr);
    [[nodiscard]] KodBledu failure(LONG rv, const char* call);
    [[nodiscard]] KodBledu noAnswer(KodBledu ifStayed);
    [[nodiscard]] LONG readerState(SCARD_READERSTATE& state);
    void forgetCard();
    // What tells the card: the bytes up to the header's end and, on a customer card, its
    // number; empty while the image holds less.
    [[nodiscard]] QByteArray identity() const;
    void note(const QString& line) const;

    // What a run learned of the code of a card (by its identity; empty: a card without one):
    // its tries when last seen, and whether a code it refused or a try spent unseen stops
    // every later try in the run.
    struct CodeRun
    {
        int tries = -1;
        bool failed = false;
    };

    PcscApi& m_api;
    std::span<const FamilyCommands* const> m_families;
    Observer m_observer;
    PcscContext* m_contexts = nullptr;
    SCARDCONTEXT m_context = 0; // the one the card is connected in
    QByteArray m_readerName;
    bool m_open = false;
    PortProblem m_problem = PortProblem::None;
    KodBledu m_closedCode = kCodeReaderGone;

    bool m_lookDue = false;     // the operation's look at the card is still to come
    int m_writesAtLoad = 0;     // counts.writes when the image was read in
    bool m_recoverable = false; // see recoverable()
    LONG m_recoverFrom = 0;     // the result it is to be recovered from
    QByteArray m_lastIdentity;  // identity() of the card when the failure came
    bool m_recovered = false;   // recovered from once in this operation

    SCARDHANDLE m_card = 0;
    DWORD m_protocol = 0;
    bool m_connected = false;
    QByteArray m_atr;                 // the card's, once SCardStatus told it
    const FamilyCommands* m_family;   // the card's once recognised, else the first family
    bool m_started = false;           // recognised, card type selected and image read in
    bool m_preparedForWrites = false; // since the card type was selected
    bool m_reloadDue = false;         // written since its image was read in, or readAfresh()
    QByteArray m_image;               // the bytes read in so far, from address 0
    int m_end = 0;                    // where the card ends (refused reads, a wrap); 0: not known
    bool m_probed = false;            // measure() wrote its marker on this card
    int m_size = 0;                   // the card's bytes as far as known
    // Bytes from..to - 1: written to a card that refuses writes silently, not read back yet.
    struct Range
    {
        int from = 0;
        int to = 0;
    };
    Range m_unconfirmed;

    const FamilyCommands* m_named = nullptr;
    std::shared_ptr<const cardprotection::Station> m_station;
    std::map<QByteArray, CodeRun> m_codeRuns; // for the whole run, past close()
    int m_writesSent = 0; // write APDUs sent (data, a code change, a lock), whatever the answer
};
