#pragma once

// One call of a reader command as the contract's rows make it, and what came of it: the code,
// the answer's bytes and whether a failed call left the reply buffers alone.

#include "card/commands.h"
#include "link/readerlink.h"
#include "testsupport.h"

#include <QByteArray>
#include <QMetaType>

#include <algorithm>
#include <array>

namespace contract {

template <std::size_t N> [[nodiscard]] QByteArray bytesOf(const std::array<std::uint8_t, N>& a)
{
    return QByteArray(reinterpret_cast<const char*>(a.data()), int(N));
}

// One call of a command: the lengths as the program passes them.
struct Call
{
    int command;
    int replyLen;
    int sendLen;
    int reply2Len;
    QByteArray sent;
};

// A call with the lengths of the command's line in the table.
[[nodiscard]] inline Call call(const commands::Command& c, const QByteArray& sent = {})
{
    return {c.number, c.replyLen, c.sendLen, c.reply2Len, sent};
}

// Buffers filled with a pattern, so that anything a failed call writes shows.
inline constexpr std::uint8_t kPattern = 0xCC;

struct Result
{
    KodBledu code;
    QByteArray answer; // the bytes the caller takes (reply length - 1)
    bool buffersUntouched;
};

[[nodiscard]] inline Result run(ReaderLink& link, const Call& c)
{
    Buffer reply;
    Buffer reply2;
    reply.fill(kPattern);
    reply2.fill(kPattern);
    const Buffer send = sendBuffer(c.sent);
    Result r;
    r.code = link.RSSequenceMervo(std::uint8_t(c.command), std::uint8_t(c.replyLen),
                                  std::uint8_t(c.sendLen), std::uint8_t(c.reply2Len), reply, reply2,
                                  send);
    const bool plain = c.replyLen > 0;
    const int len = (plain ? c.replyLen : c.reply2Len) - 1;
    r.answer = frontOf(plain ? reply : reply2, std::max(0, len));
    Buffer clean;
    clean.fill(kPattern);
    r.buffersUntouched = reply == clean && reply2 == clean;
    return r;
}

} // namespace contract

Q_DECLARE_METATYPE(contract::Call)
