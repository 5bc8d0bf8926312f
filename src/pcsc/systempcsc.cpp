#include "systempcsc.h"

#include "pcsc/families/cardfamilies.h"
#include "pcsccardmemory.h"

#include <cstring>
#include <memory>
#include <vector>

#include <string.h>

SystemPcsc& SystemPcsc::instance()
{
    static SystemPcsc pcsc;
    return pcsc;
}

LONG SystemPcsc::establishContext(SCARDCONTEXT& context)
{
    return SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context);
}

LONG SystemPcsc::releaseContext(SCARDCONTEXT context)
{
    return SCardReleaseContext(context);
}

LONG SystemPcsc::isValidContext(SCARDCONTEXT context)
{
    return SCardIsValidContext(context);
}

LONG SystemPcsc::listReaders(SCARDCONTEXT context, QStringList& readers)
{
    readers.clear();
    DWORD size = 0;
    LONG rv = SCardListReaders(context, nullptr, nullptr, &size);
    std::vector<char> names(size > 0 ? size : 1);
    if (rv == SCARD_S_SUCCESS)
        rv = SCardListReaders(context, nullptr, names.data(), &size);
    if (rv != SCARD_S_SUCCESS)
        return rv;
    // A multi-string: names ended by a zero byte, the list by an empty name.
    for (const char* p = names.data(); p < names.data() + size && *p != '\0';
         p += std::strlen(p) + 1)
        readers << QString::fromUtf8(p);
    return rv;
}

LONG SystemPcsc::getStatusChange(SCARDCONTEXT context, DWORD timeoutMs, SCARD_READERSTATE& state)
{
    return SCardGetStatusChange(context, timeoutMs, &state, 1);
}

LONG SystemPcsc::connect(SCARDCONTEXT context, const char* reader, DWORD share, DWORD protocols,
                         SCARDHANDLE& card, DWORD& protocol)
{
    return SCardConnect(context, reader, share, protocols, &card, &protocol);
}

LONG SystemPcsc::reconnect(SCARDHANDLE card, DWORD share, DWORD protocols, DWORD initialization,
                           DWORD& protocol)
{
    return SCardReconnect(card, share, protocols, initialization, &protocol);
}

LONG SystemPcsc::disconnect(SCARDHANDLE card, DWORD disposition)
{
    return SCardDisconnect(card, disposition);
}

LONG SystemPcsc::status(SCARDHANDLE card, DWORD& state, DWORD& protocol, QByteArray& atr)
{
    BYTE bytes[MAX_ATR_SIZE];
    DWORD atrBytes = MAX_ATR_SIZE;
    DWORD nameBytes = 0;
    const LONG rv = SCardStatus(card, nullptr, &nameBytes, &state, &protocol, bytes, &atrBytes);
    atr = rv == SCARD_S_SUCCESS ? QByteArray(reinterpret_cast<const char*>(bytes), int(atrBytes))
                                : QByteArray();
    return rv;
}

LONG SystemPcsc::transmit(SCARDHANDLE card, DWORD protocol, const QByteArray& command,
                          QByteArray& answer)
{
    BYTE bytes[MAX_BUFFER_SIZE];
    DWORD answerBytes = sizeof bytes;
    const SCARD_IO_REQUEST* pci = protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    const LONG rv = SCardTransmit(card, pci, reinterpret_cast<const BYTE*>(command.constData()),
                                  DWORD(command.size()), nullptr, bytes, &answerBytes);
    answer = rv == SCARD_S_SUCCESS
                 ? QByteArray(reinterpret_cast<const char*>(bytes), int(answerBytes))
                 : QByteArray();
    ::explicit_bzero(bytes, sizeof bytes); // an answer may carry a card's code
    return rv;
}

SystemPcscLink::SystemPcscLink(Bindings bindings, std::uint16_t network, PcscApi& api)
    : PcscLink(api, std::make_unique<PcscCardMemory>(api, cardfamilies::all()), std::move(bindings),
               network)
{
}
