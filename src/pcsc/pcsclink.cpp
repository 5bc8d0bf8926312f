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
    dropContext();
}

void PcscLink::setApduObserver(ApduObserver observer)
{
    m_memory->setObserver(std::move(observer));
}

bool PcscLink::context(PortProblem& problem)
{
    if (m_hasContext && m_api.isValidContext(m_context) == SCARD_S_SUCCESS)
        return true;
    dropContext();
    const LONG rv = m_api.establishContext(m_context);
    m_hasContext = rv == SCARD_S_SUCCESS;
    if (!m_hasContext)
        problem = pcscresults::problemOf(rv);
    return m_hasContext;
}

void PcscLink::dropContext()
{
    if (m_hasContext)
        (void)m_api.releaseContext(m_context);
    m_hasContext = false;
}

QStringList PcscLink::readers(PortProblem& problem)
{
    problem = PortProblem::None;
    if (!context(problem))
        return {};
    QStringList out;
    const LONG rv = m_api.listReaders(m_context, out);
    if (rv == SCARD_S_SUCCESS)
        return out;
    problem = pcscresults::problemOf(rv);
    // No reader is no fault of the context; anything else may be.
    if (pcscresults::of(rv).meaning != pcscresults::Meaning::ReaderGone)
        dropContext();
    return {};
}

void PcscLink::fail(std::uint8_t port, PortProblem problem)
{
    PortFailure& f = m_failures[port];
    f.problem = problem;
    f.device = portDevice(port);
}

QString PcscLink::findReader(std::uint8_t port)
{
    if (m_bindings.count(port) == 0) {
        fail(port, PortProblem::NoDevice);
        return {};
    }
    PortProblem problem = PortProblem::None;
    QStringList names = readers(problem);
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
    fail(port, problem == PortProblem::None ? PortProblem::NoReader : problem);
    return {};
}

bool PcscLink::holdsCard(const QString& reader)
{
    const QByteArray name = reader.toUtf8();
    SCARD_READERSTATE state{};
    state.szReader = name.constData();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    return m_api.getStatusChange(m_context, 0, state) == SCARD_S_SUCCESS &&
           (state.dwEventState & SCARD_STATE_PRESENT) != 0;
}

bool PcscLink::SerialPortPresent(std::uint8_t port)
{
    if (port != 0 && port == openPort())
        return true;
    const bool present = !findReader(port).isEmpty();
    if (present)
        m_failures.erase(port);
    return present;
}

KodBledu PcscLink::iInitializePort(std::uint8_t port, int /*baud*/, int /*p1*/, int /*p2*/)
{
    UnInitializePort();
    const QString reader = findReader(port);
    if (reader.isEmpty())
        return kCodeNoCommunication;
    if (const KodBledu code = m_memory->open(m_context, reader); code != 0) {
        fail(port, m_memory->problem());
        return code;
    }
    m_failures.erase(port);
    m_port = port;
    m_lastCallOk = true;
    return 0;
}

void PcscLink::UnInitializePort()
{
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

KodBledu PcscLink::RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                   std::uint8_t sendLen, std::uint8_t reply2Len, Buffer& reply,
                                   Buffer& reply2, const Buffer& send)
{
    if (openPort() == 0)
        return kCodeNoCommunication;
    const QByteArray sent(reinterpret_cast<const char*>(send.data()), sendLen);
    const ReaderEngine::Answer answer = m_engine.execute(command, sent);
    KodBledu code = afterCard(answer.code);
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
        fail(m_port, m_memory->problem());
        code = kCodeNoCommunication;
    }
    m_lastCallOk = code == 0;
    return code;
}

Capabilities PcscLink::capabilities(std::uint8_t port) const
{
    if (m_bindings.count(port) == 0)
        return {};
    return {Capability::ReaderName, Capability::StationNetwork, Capability::CardHeader,
            Capability::CardFormat, Capability::BoundPort};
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
        return kCodeNoCommunication;
    return afterCard(m_engine.readHeader(header));
}

KodBledu PcscLink::formatCard(cardlayout::Format format)
{
    if (openPort() == 0)
        return kCodeNoCommunication;
    return afterCard(m_engine.format(format));
}
