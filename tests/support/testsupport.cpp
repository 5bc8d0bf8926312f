/*
 * Turns numbers and byte arrays into link buffers and back, sends table commands over a link, and
 * ends a simulator process.
 */
#include "testsupport.h"

#include <algorithm>

QByteArray rawBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

Buffer sendBuffer(const QByteArray& data)
{
    Buffer b{};
    // Data longer than the buffer is cut without notice.
    std::copy_n(data.begin(), std::min<qsizetype>(data.size(), qsizetype(b.size())), b.begin());
    return b;
}

// Copies the bytes out; n is unchecked and must not exceed the buffer's size.
QByteArray frontOf(const Buffer& buffer, int n)
{
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), n);
}

KodBledu runSequence(ReaderLink& link, const commands::Command& command, Buffer& reply,
                     Buffer& reply2, const Buffer& send)
{
    return link.RSSequenceMervo(command.number, command.replyLen, command.sendLen,
                                command.reply2Len, reply, reply2, send);
}

void quitSimulator(QProcess& sim)
{
    if (sim.state() == QProcess::NotRunning)
        return;
    sim.write("quit\n");
    // Closes after the queued "quit" is written, so the simulator also meets end of input.
    sim.closeWriteChannel();
    if (!sim.waitForFinished(2000)) {
        sim.kill();
        sim.waitForFinished(2000);
    }
}
