#pragma once

#include "pcsc/families/familycommands.h"
#include "pcscapi.h"

#include "card/cardmemory.h"
#include "link/portproblem.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <span>

// The memory of a memory card in one PC/SC reader of the ACR38/ACR39 family, reached through
// PcscApi with the pseudo-APDUs of the card's family (familycommands.h).
//
// open() connects to the reader's card exclusively (a second program gets PortProblem::Busy);
// a reader without a card opens too, and the card is taken when it comes. Each card, when
// first asked for, is recognised and read in: its family is the one its ATR names, else the
// first family that may be probed whose card type the reader takes (selecting a card type and
// reading write nothing); its card type selected, its whole image read in as few reads as the
// card allows (255 bytes each; the first read brings the header, which gives the size: the
// layout's bytes after the family's layout start, or for a card without a valid header the
// family's largest card, until the card answers 6B 00). Later reads are answered from the
// image. A write sends only the bytes that differ from the image, in one write APDU (255 bytes
// at most each), after the family readied the card for writes once per card session (I²C: the
// page size of 8 bytes; every card of the family has pages of 8 bytes or a multiple of 8, so a
// page write never crosses the card's own page); never into the bytes the family keeps for
// itself. On a family whose cards refuse writes silently every write is read back, and a write
// the card did not take answers kCodeCardRejected, the image holding what the card holds.
//
// cardPresent() follows the reader: a card taken out or put in since the last call is
// noticed (SCardStatus on the handle, else SCardConnect), and a new card's image is read in.
//
// Failures, as the link's codes (the table of pcscresults.h): 20 the reader or pcscd is gone,
// another program holds the card, or no context; 50 the card left (also in the middle of an
// APDU); kCodeCardRejected the reader answered a status word other than 90 00 (other than
// 6B 00 past the end while reading the image in), or nothing while the card stayed in its
// slot. After a failed write the image is read in afresh at the next command. Every APDU and
// its answer, every failure of a PC/SC call, goes to the observer (a secret masked by the
// family's commands).
class PcscCardMemory : public CardMemory
{
public:
    using Observer = std::function<void(const QString& line)>;

    // `families`: the families a card may be of (cardfamilies::all()), the first the default.
    PcscCardMemory(PcscApi& api, std::span<const FamilyCommands* const> families);
    ~PcscCardMemory() override;
    PcscCardMemory(const PcscCardMemory&) = delete;
    PcscCardMemory& operator=(const PcscCardMemory&) = delete;

    // Takes reader `reader` of `context`; 0, or 20 with problem() saying why.
    [[nodiscard]] KodBledu open(SCARDCONTEXT context, const QString& reader);
    // Lets the card go (the card stays powered).
    void close();
    // Open from a successful open() until close(), or until the reader or pcscd went away.
    [[nodiscard]] bool isOpen() const { return m_open; }
    // Why the last open or access failed.
    [[nodiscard]] PortProblem problem() const { return m_problem; }

    void setObserver(Observer observer) { m_observer = std::move(observer); }

    [[nodiscard]] KodBledu cardPresent(bool& present) override;
    [[nodiscard]] const cardfamily::Profile& family() const override { return m_family->profile(); }
    [[nodiscard]] int size() override { return m_connected ? m_size : 0; }
    [[nodiscard]] KodBledu read(int address, int count, QByteArray& out) override;
    [[nodiscard]] KodBledu write(int address, const QByteArray& bytes) override;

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

private:
    [[nodiscard]] KodBledu connect(bool& present);
    [[nodiscard]] KodBledu start();
    [[nodiscard]] KodBledu recognise();
    [[nodiscard]] KodBledu load();
    [[nodiscard]] KodBledu writePart(int address, const QByteArray& part);
    [[nodiscard]] KodBledu transmit(const QByteArray& command, QByteArray& answer);
    [[nodiscard]] KodBledu exchange(const QByteArray& command, QByteArray& data,
                                    std::uint16_t* sw = nullptr);
    [[nodiscard]] KodBledu failure(LONG rv, const char* call);
    [[nodiscard]] KodBledu noAnswer(KodBledu ifStayed);
    void forgetCard();
    void note(const QString& line) const;

    PcscApi& m_api;
    std::span<const FamilyCommands* const> m_families;
    Observer m_observer;
    SCARDCONTEXT m_context = 0;
    QByteArray m_readerName;
    bool m_open = false;
    PortProblem m_problem = PortProblem::None;

    SCARDHANDLE m_card = 0;
    DWORD m_protocol = 0;
    bool m_connected = false;
    QByteArray m_atr;                 // the card's, once SCardStatus told it
    const FamilyCommands* m_family;   // the card's once recognised, else the first family
    bool m_started = false;           // recognised, card type selected and image read in
    bool m_preparedForWrites = false; // since the card type was selected
    QByteArray m_image;               // the bytes read in so far
    int m_size = 0;                   // the card's bytes as far as known
};
