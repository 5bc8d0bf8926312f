#pragma once

#include "card/cardmemory.h"
#include "link/portproblem.h"

#include <QByteArray>
#include <QString>

#include <functional>

#include <winscard.h>

// The memory of an I²C card in one PC/SC reader of the ACR38/ACR39 family, reached with the
// pseudo-APDUs of apdu.h.
//
// open() connects to the reader's card exclusively (a second program gets PortProblem::Busy);
// a reader without a card opens too, and the card is taken when it comes. Each card, when
// first asked for, gets the card type selected and its whole image read in as few reads as
// the card allows (255 bytes each; the first read brings the header, which gives the size:
// the layout's bytes, or for a card without a valid header the family's largest card, until
// the card answers 6B 00). Later reads are answered from the image. A write sends only the
// bytes that differ from the image, in one write APDU (255 bytes at most each), after
// selecting the page size of 8 bytes once per card power-up: every card of the family has
// pages of 8 bytes or a multiple of 8, so a page write never crosses the card's own page.
//
// cardPresent() follows the reader: a card taken out or put in since the last call is
// noticed (SCardStatus on the handle, else SCardConnect), and a new card's image is read in.
//
// Failures, as the link's codes: 20 the reader or pcscd is gone, another program holds the
// card, or no context; 50 the card left (also in the middle of an APDU); kCodeCardRejected the
// reader answered a status word other than 90 00 (other than 6B 00 past the end while
// reading the image in), or nothing while the card stayed in its slot. After a failed write
// the image is read in afresh at the next command.
class PcscCardMemory : public CardMemory
{
public:
    using Observer = std::function<void(const QString& line)>;

    PcscCardMemory() = default;
    ~PcscCardMemory() override;
    PcscCardMemory(const PcscCardMemory&) = delete;
    PcscCardMemory& operator=(const PcscCardMemory&) = delete;

    // Takes reader `reader` of `context`; 0, or 20 with problem() saying why.
    [[nodiscard]] KodBledu open(SCARDCONTEXT context, const QString& reader);
    // Lets the card go (the card stays powered).
    void close();
    [[nodiscard]] bool isOpen() const { return m_open; }
    // Why the last open or access failed.
    [[nodiscard]] PortProblem problem() const { return m_problem; }

    // Every APDU and its answer, every failure of a PC/SC call, one line each.
    void setObserver(Observer observer) { m_observer = std::move(observer); }

    [[nodiscard]] KodBledu cardPresent(bool& present) override;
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
    [[nodiscard]] KodBledu load();
    [[nodiscard]] KodBledu exchange(const QByteArray& command, QByteArray& data,
                                    std::uint16_t* sw = nullptr);
    [[nodiscard]] KodBledu failure(LONG rv, const char* call);
    [[nodiscard]] KodBledu noAnswer();
    void forgetCard();
    void note(const QString& line) const;

    Observer m_observer;
    SCARDCONTEXT m_context = 0;
    QByteArray m_readerName;
    bool m_open = false;
    PortProblem m_problem = PortProblem::None;

    SCARDHANDLE m_card = 0;
    DWORD m_protocol = 0;
    bool m_connected = false;
    bool m_started = false;     // card type selected and image read in
    bool m_pageSizeSet = false; // since the card type was selected
    QByteArray m_image;         // the bytes read in so far
    int m_size = 0;             // the card's bytes as far as known
};
