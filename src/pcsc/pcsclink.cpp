#include "pcsclink.h"

#include "pcsc/families/pcscport.h"
#include "pcscresults.h"

#include <QStringList>

PcscLink::PcscLink(PcscApi& api, std::unique_ptr<PcscCardMemory> memory, Bindings bindings,
                   std::uint16_t network)
    : m_api(api), m_bindings(std::move(bindings)), m_memory(std::move(memory))
{
    m_engine.setNetwork(network);
}

PcscLink::~PcscLink()
{
    m_memory->close();
}

void PcscLink::setApduObserver(ApduObserver observer)
{
    m_memory->setObserver(std::move(observer));
}

LONG PcscLink::listReaders(QStringList& names)
{
    names.clear();
    SCARDCONTEXT context = 0;
    LONG rv = m_context.get(context);
    if (rv == SCARD_S_SUCCESS)
        rv = m_api.listReaders(context, names);
    if (rv == SCARD_S_SUCCESS || pcscresults::of(rv).meaning != pcscresults::Meaning::ServiceGone)
        return rv;
    // pcscd is gone, or was started again and knows the context no more; but while the open
    // port's card still stands in it, the context is good and stays.
    if (m_memory->handleKnown())
        return rv;
    rv = m_context.renew(context, context);
    if (rv == SCARD_S_SUCCESS)
        rv = m_api.listReaders(context, names);
    return rv;
}

QStringList PcscLink::readers(PortProblem& problem)
{
    problem = PortProblem::None;
    QStringList out;
    const LONG rv = listReaders(out);
    if (rv == SCARD_S_SUCCESS)
        return out;
    problem = pcscresults::problemOf(rv);
    return {};
}

void PcscLink::fail(std::uint8_t port, PortProblem problem, KodBledu code)
{
    PortFailure& f = m_failures[port];
    f.problem = problem;
    f.device = portDevice(port);
    m_closedCode = code;
}

QString PcscLink::findReader(std::uint8_t port, KodBledu& code)
{
    code = kCodeReaderGone;
    if (m_bindings.count(port) == 0) {
        fail(port, PortProblem::NoDevice, code);
        return {};
    }
    QStringList names;
    const LONG rv = listReaders(names);
    // The open port keeps the reader it holds; the other ports share the rest.
    Bindings ports = m_bindings;
    if (const std::uint8_t open = openPort(); open != 0 && open != port) {
        ports.erase(open);
        names.removeAll(m_found[open]);
    }
    const std::map<std::uint8_t, QString> assigned =
        assignPcscReaders(ports, names, [this](const QString& name) { return holdsCard(name); });
    if (const auto found = assigned.find(port); found != assigned.end()) {
        m_found[port] = found->second;
        return found->second;
    }
    const pcscresults::Result& result = pcscresults::of(rv);
    if (rv == SCARD_S_SUCCESS)
        fail(port, PortProblem::NoReader, code);
    else
        fail(port, pcscresults::problemOf(rv), code = result.code);
    return {};
}

bool PcscLink::holdsCard(const QString& reader)
{
    SCARDCONTEXT context = 0;
    if (m_context.get(context) != SCARD_S_SUCCESS)
        return false;
    const QByteArray name = reader.toUtf8();
    SCARD_READERSTATE state{};
    state.szReader = name.constData();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    return m_api.getStatusChange(context, 0, state) == SCARD_S_SUCCESS &&
           (state.dwEventState & SCARD_STATE_PRESENT) != 0;
}

bool PcscLink::SerialPortPresent(std::uint8_t port)
{
    if (port != 0 && port == openPort())
        return true;
    KodBledu code = 0;
    const bool present = !findReader(port, code).isEmpty();
    if (present)
        m_failures.erase(port);
    return present;
}

KodBledu PcscLink::iInitializePort(std::uint8_t port, int /*baud*/, int /*p1*/, int /*p2*/)
{
    if (m_hold && port != 0 && port == openPort()) {
        // The card session goes on; the operation's status command looks at the card.
        m_lastCallOk = true;
        return 0;
    }
    m_memory->close();
    KodBledu code = 0;
    const QString reader = findReader(port, code);
    if (reader.isEmpty())
        return code;
    if (code = m_memory->open(m_context, reader); code != 0) {
        fail(port, m_memory->problem(), code);
        return code;
    }
    m_failures.erase(port);
    m_port = port;
    m_lastCallOk = true;
    return 0;
}

void PcscLink::UnInitializePort()
{
    if (!m_hold)
        m_memory->close();
}

PortFailure PcscLink::portFailure(std::uint8_t port) const
{
    const auto f = m_failures.find(port);
    return f == m_failures.end() ? PortFailure{} : f->second;
}

QString PcscLink::portDevice(std::uint8_t port) const
{
    if (const auto found = m_found.find(port); found != m_found.end())
        return found->second;
    const auto binding = m_bindings.find(port);
    if (binding == m_bindings.end())
        return {};
    return binding->second.isEmpty() ? QStringLiteral("czytnik PC/SC")
                                     : QStringLiteral("czytnik PC/SC ") + binding->second;
}

template <typename Step> KodBledu PcscLink::onCard(Step step)
{
    KodBledu code = step();
    if (code != 0 && m_memory->recoverable()) {
        // A card reset or powered down, pcscd started again: the card session is set up anew
        // once, and the step runs again on it, before anything is said.
        const KodBledu again = m_memory->recover();
        code = again == 0 ? step() : again;
    }
    return afterCard(code);
}

KodBledu PcscLink::RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                   std::uint8_t sendLen, std::uint8_t reply2Len, Buffer& reply,
                                   Buffer& reply2, const Buffer& send)
{
    if (openPort() == 0)
        return m_closedCode;
    const QByteArray sent(reinterpret_cast<const char*>(send.data()), sendLen);
    ReaderEngine::Answer answer;
    KodBledu code = onCard([&] {
        answer = m_engine.execute(command, sent);
        return answer.code;
    });
    if (code == 0) {
        code = placeAnswer(answer.data, replyLen, reply2Len, reply, reply2);
        m_lastCallOk = code == 0;
    }
    return code;
}

KodBledu PcscLink::afterCard(KodBledu code)
{
    if (!m_memory->isOpen()) {
        // The reader or pcscd went away: the memory closed the port.
        fail(m_port, m_memory->problem(), m_memory->closedCode());
        code = m_memory->closedCode();
    }
    m_lastCallOk = code == 0;
    return code;
}

Capabilities PcscLink::capabilities(std::uint8_t port) const
{
    if (m_bindings.count(port) == 0)
        return {};
    return {Capability::ReaderName, Capability::StationNetwork, Capability::CardHeader,
            Capability::CardFormat, Capability::CardEvents,     Capability::BoundPort};
}

QString PcscLink::readerName(std::uint8_t port) const
{
    const auto found = m_found.find(port);
    return found == m_found.end() ? QString() : found->second;
}

KodBledu PcscLink::readCardHeader(std::optional<cardlayout::Header>& header)
{
    header.reset();
    if (openPort() == 0)
        return m_closedCode;
    return onCard([&] { return m_engine.readHeader(header); });
}

KodBledu PcscLink::formatCard(cardlayout::Format format, cardlayout::Overwrite overwrite,
                              cardlayout::Found& found)
{
    found = {};
    if (openPort() == 0)
        return m_closedCode;
    // A first try that wrote before it failed has written, whatever the second one does.
    bool written = false;
    return onCard([&] {
        written = written || found.written;
        const KodBledu code = m_engine.format(format, overwrite, found);
        found.written = found.written || written;
        return code;
    });
}

KodBledu PcscLink::readCardInfo(CardInfo& info)
{
    info = {};
    if (openPort() == 0)
        return m_closedCode;
    return onCard([&] { return m_engine.describe(info); });
}

KodBledu PcscLink::waitForCard(bool present, int timeoutMs)
{
    if (openPort() == 0)
        return m_closedCode;
    return afterCard(m_memory->waitForCard(present, timeoutMs));
}
