#pragma once

#include <QByteArray>
#include <QStringList>

#include <winscard.h>

// The calls of pcsc-lite's client library (libpcsclite) the PC/SC link makes, one function
// each, with pcsc-lite's own results (SCARD_S_SUCCESS, SCARD_E_..., SCARD_W_...; what they mean
// to the link: pcscresults.h) and handles. SystemPcsc (systempcsc.h) calls the library; the
// tests put a scripted pcscd of their own behind the same calls (tests/pcsc/fakepcsc.h).
class PcscApi
{
public:
    virtual ~PcscApi() = default;

    // SCardEstablishContext with SCARD_SCOPE_SYSTEM.
    [[nodiscard]] virtual LONG establishContext(SCARDCONTEXT& context) = 0;
    virtual LONG releaseContext(SCARDCONTEXT context) = 0;
    [[nodiscard]] virtual LONG isValidContext(SCARDCONTEXT context) = 0;
    // SCardListReaders of every group: the readers' names.
    [[nodiscard]] virtual LONG listReaders(SCARDCONTEXT context, QStringList& readers) = 0;
    // SCardGetStatusChange of one reader.
    [[nodiscard]] virtual LONG getStatusChange(SCARDCONTEXT context, DWORD timeoutMs,
                                               SCARD_READERSTATE& state) = 0;
    [[nodiscard]] virtual LONG connect(SCARDCONTEXT context, const char* reader, DWORD share,
                                       DWORD protocols, SCARDHANDLE& card, DWORD& protocol) = 0;
    [[nodiscard]] virtual LONG reconnect(SCARDHANDLE card, DWORD share, DWORD protocols,
                                         DWORD initialization, DWORD& protocol) = 0;
    virtual LONG disconnect(SCARDHANDLE card, DWORD disposition) = 0;
    // SCardStatus: the card's state and protocol and its ATR.
    [[nodiscard]] virtual LONG status(SCARDHANDLE card, DWORD& state, DWORD& protocol,
                                      QByteArray& atr) = 0;
    // SCardTransmit under `protocol`'s PCI: the answer's bytes into `answer`.
    [[nodiscard]] virtual LONG transmit(SCARDHANDLE card, DWORD protocol, const QByteArray& command,
                                        QByteArray& answer) = 0;
};
