#pragma once

#include "pcscapi.h"
#include "pcsclink.h"

#include <cstdint>

// The calls of PcscApi as pcsc-lite's client library makes them: the system's pcscd.
class SystemPcsc final : public PcscApi
{
public:
    // The one the programs use.
    [[nodiscard]] static SystemPcsc& instance();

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
};

// The PC/SC link the programs use: over the system's pcscd (or the one a test or a benchmark
// gives, `api`), its memory taking every family of cardfamilies.h. The one place that puts the
// link together.
class SystemPcscLink final : public PcscLink
{
public:
    explicit SystemPcscLink(Bindings bindings, std::uint16_t network = 0,
                            PcscApi& api = SystemPcsc::instance());
};
