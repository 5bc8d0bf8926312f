#include "pcsccontext.h"

PcscContext::~PcscContext()
{
    if (m_has)
        (void)m_api.releaseContext(m_context);
}

LONG PcscContext::get(SCARDCONTEXT& context)
{
    if (!m_has) {
        const LONG rv = m_api.establishContext(m_context);
        if (rv != SCARD_S_SUCCESS)
            return rv;
        m_has = true;
    }
    context = m_context;
    return SCARD_S_SUCCESS;
}

LONG PcscContext::renew(SCARDCONTEXT stale, SCARDCONTEXT& context)
{
    if (m_has && m_context == stale) {
        // pcscd knows it no more: only the client library's side is let go.
        (void)m_api.releaseContext(m_context);
        m_has = false;
    }
    return get(context);
}
