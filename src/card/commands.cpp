/*
 * Turns a line of the command table into one link call and picks the answer's data bytes from the
 * reply.
 */
#include "commands.h"

#include <algorithm>

namespace commands {

KodBledu run(ReaderLink& link, const Command& command, const QByteArray& send, QByteArray* answer)
{
    Buffer out{};
    std::copy_n(send.begin(), std::min<qsizetype>(send.size(), command.sendLen), out.begin());
    Buffer reply{};
    Buffer reply2{};
    const KodBledu code = link.RSSequenceMervo(command.number, command.replyLen, command.sendLen,
                                               command.reply2Len, reply, reply2, out);
    if (code == 0 && answer != nullptr) {
        // The reply length counts one byte more than the data: a write, with reply2Len 1, answers
        // an empty array.
        const Buffer& data = command.plainRead() ? reply : reply2;
        *answer = QByteArray(reinterpret_cast<const char*>(data.data()), command.answerBytes());
    }
    return code;
}

} // namespace commands
