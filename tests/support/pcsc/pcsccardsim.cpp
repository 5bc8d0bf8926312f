/*
 * Runs the simulator as a child process that plays a card to pcscd, and keeps test and daemon in
 * step. Commands go out as lines on the child's standard input and each is answered by one line.
 * What pcscd has seen is asked separately through a PC/SC context, by polling card presence and
 * the event count. That count must be read before a card is moved, or the change could not be told
 * from the earlier state.
 */
#include "pcsccardsim.h"

#include "testsupport.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

QString PcscCardSim::readerName()
{
    return qEnvironmentVariable("MERVO_PCSC_READER");
}

QString PcscCardSim::whyNoRig()
{
    if (readerName().isEmpty())
        return QStringLiteral("no PC/SC rig: run through tests/support/pcsc-rig.sh (CTest does)");
    return {};
}

PcscCardSim::PcscCardSim(const QString& simPath, const QStringList& options)
{
    // An early return leaves m_ready false, which is how a caller learns that the start failed.
    if (!whyNoRig().isEmpty())
        return;
    m_hasContext =
        SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &m_context) == SCARD_S_SUCCESS;
    if (!m_hasContext)
        return;
    bool present = false;
    const int before = events(present);
    m_sim.setProgram(simPath);
    m_sim.setArguments(
        QStringList{QStringLiteral("--pcsc"), qEnvironmentVariable("MERVO_PCSC_PORT")} + options);
    m_sim.start();
    if (!m_sim.waitForStarted(5000) || !readLine().startsWith("PCSC "))
        return;
    const bool none = options.contains(QStringLiteral("none"));
    m_ready = none ? waitFor(false, 0) : waitFor(true, before + 1);
}

PcscCardSim::~PcscCardSim()
{
    // The simulator must quit first, or the card would not go; the context is released last
    // because waitFor still polls through it.
    quitSimulator(m_sim);
    // pcscd has seen the card go with the simulator: the next one starts at an empty reader.
    if (m_hasContext) {
        (void)waitFor(false, 0);
        SCardReleaseContext(m_context);
    }
}

QByteArray PcscCardSim::readLine()
{
    QElapsedTimer t;
    t.start();
    // Waits in short slices up to about 5 seconds; on a timeout the result is empty, which callers
    // treat as a failed answer.
    while (!m_sim.canReadLine() && t.elapsed() < 5000)
        m_sim.waitForReadyRead(100);
    return m_sim.readLine().trimmed();
}

QString PcscCardSim::send(const QString& line)
{
    m_sim.write(line.toLocal8Bit() + '\n');
    return QString::fromLocal8Bit(readLine());
}

bool PcscCardSim::control(const QString& line)
{
    const QStringList w = line.simplified().split(QLatin1Char(' '));
    bool present = false;
    const int before = events(present);
    if (!send(line).startsWith(QLatin1String("OK")))
        return false;
    const QString& verb = w.first();
    const bool putsCard = verb == QLatin1String("insert") || verb == QLatin1String("reset");
    if (verb == QLatin1String("remove") || (putsCard && w.value(1) == QLatin1String("none")))
        return waitFor(false, 0);
    // Replacing a card counts as two events, removal and insertion: from a count of 5 with a card
    // inside, 7 is awaited, from an empty reader 6.
    if (verb == QLatin1String("insert"))
        return waitFor(true, before + (present ? 2 : 1));
    // A reset leaves a card in the reader connected: pcscd sees nothing.
    if (verb == QLatin1String("reset") && !present)
        return waitFor(true, before + 1);
    return true;
}

QByteArray PcscCardSim::dump()
{
    const QString answer = send(QStringLiteral("dump"));
    if (!answer.startsWith(QLatin1String("OK ")) || answer == QLatin1String("OK none"))
        return {};
    // An SLE4442's state follows its memory ("tries N locked HEX8").
    return QByteArray::fromHex(answer.section(QLatin1Char(' '), 1, 1).toLatin1());
}

int PcscCardSim::triesLeft()
{
    static const QRegularExpression kTries(QStringLiteral("\\btries (\\d)\\b"));
    const QRegularExpressionMatch m = kTries.match(send(QStringLiteral("dump")));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int PcscCardSim::events(bool& present)
{
    const QByteArray name = readerName().toUtf8();
    SCARD_READERSTATE state{};
    state.szReader = name.constData();
    // UNAWARE with a zero timeout makes the call report the current state at once instead of
    // waiting for a change.
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    present = false;
    if (SCardGetStatusChange(m_context, 0, &state, 1) != SCARD_S_SUCCESS)
        return 0;
    present = (state.dwEventState & SCARD_STATE_PRESENT) != 0;
    // pcscd keeps its event count in the upper 16 bits of the state.
    return int(state.dwEventState >> 16);
}

bool PcscCardSim::waitFor(bool present, int minEvents, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        bool now = false;
        const int count = events(now);
        // The count matters only when a card is expected: presence alone could still mean the old
        // card.
        if (now == present && (!present || count >= minEvents))
            return true;
        QThread::msleep(20);
    }
    return false;
}
