#pragma once

#include "forwardinglink.h"

#include <QString>

#include <functional>

class QIODevice;

// A ReaderLink that hands every call on to another one and writes one line per call to a
// trace: the time (to the millisecond), the operation with its arguments, for a command the
// bytes sent and the answer's data bytes in hex, and the result code with its text. The text
// comes from the caller's describer, so that the link needs no knowledge of the program's
// error texts. Lines go out as each call returns, flushed, UTF-8.
//
//   2025-05-14 10:31:07.118 iInitializePort(1, 19200, 2, 2) = 0
//   2025-05-14 10:31:07.121 RSSequenceMervo(1, 2, 0, 0) wysłano - odebrano 43 = 0
//   2025-05-14 10:31:07.160 RSSequenceMervo(6, 0, 5, 1) wysłano D2 04 00 00 00 odebrano - = 0
//   2025-05-14 10:31:07.201 RSSequenceMervo(4, 33, 0, 0) wysłano - odebrano - = 50 BRAK KA...
// (the last line goes on with the whole text of code 50).
class TracingLink : public ForwardingLink
{
public:
    using Describer = std::function<QString(KodBledu)>;

    // `trace` must be open for writing and outlive the link.
    TracingLink(ReaderLink& inner, QIODevice& trace, Describer describe);

    [[nodiscard]] bool SerialPortPresent(std::uint8_t port) override;
    [[nodiscard]] KodBledu iInitializePort(std::uint8_t port, int baud, int p1, int p2) override;
    void WylaczCTS() override;
    void UnInitializePort() override;
    [[nodiscard]] KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                           std::uint8_t sendLen, std::uint8_t reply2Len,
                                           Buffer& reply, Buffer& reply2,
                                           const Buffer& send) override;
    // "readCardHeader() odebrano format 1 sieć 7 = 0", "formatCard(2) odebrano 2048 bajtów,
    // pusta = 0" (the bytes the card holds and what it held where the format goes): the card
    // memory calls too, and the waits for a card, "waitForCard(1, 250) = 0".
    [[nodiscard]] KodBledu readCardHeader(std::optional<cardlayout::Header>& header) override;
    [[nodiscard]] KodBledu formatCard(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                      cardlayout::Found& found) override;
    // "readCardInfo() odebrano SLE4442 256 bajtów, kod: 3 próby, klucz pasuje = 0": the family,
    // the bytes and, on a card with a code, its tries left and whether the station's key fits
    // (never a code).
    [[nodiscard]] KodBledu readCardInfo(CardInfo& info) override;
    [[nodiscard]] KodBledu waitForCard(bool present, int timeoutMs) override;
    // What stands for a port, why it did not open, whether it is usable, what its reader can
    // do, its name and network number are the inner link's to say: no reader call, no trace
    // line (ForwardingLink hands them on).

    // A line of the caller's own in the trace, stamped like the others: a header, where a
    // piece of work begins, what a link below did inside one call (a command repeated, the
    // APDUs a PC/SC link sends its card: PcscLink::setApduObserver).
    void note(const QString& text);

private:
    void write(const QString& text);
    [[nodiscard]] QString result(KodBledu code) const;

    QIODevice& m_trace;
    Describer m_describe;
};
