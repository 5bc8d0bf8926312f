#pragma once

#include "pcscapi.h"

// The PC/SC link's one context with pcscd, shared by the link's own calls (the reader list)
// and its card memory's (connections, status changes). Established when first needed; made
// anew only after a call on it met a result saying pcscd no longer knows it (pcscd stopped,
// or started again: SCardIsValidContext cannot tell, the client library answers it alone).
// So a context a card is connected on is never released while pcscd still knows it.
class PcscContext
{
public:
    explicit PcscContext(PcscApi& api) : m_api(api) {}
    ~PcscContext();
    PcscContext(const PcscContext&) = delete;
    PcscContext& operator=(const PcscContext&) = delete;

    // The context into `context`: SCARD_S_SUCCESS, or why none could be established.
    [[nodiscard]] LONG get(SCARDCONTEXT& context);
    // After a call on `stale` met such a result: a new context into `context`, or the one made
    // since `stale` by another caller.
    [[nodiscard]] LONG renew(SCARDCONTEXT stale, SCARDCONTEXT& context);

private:
    PcscApi& m_api;
    SCARDCONTEXT m_context = 0;
    bool m_has = false;
};
