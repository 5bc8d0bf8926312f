#include "readerlink.h"

#include <algorithm>

KodBledu placeAnswer(const QByteArray& data, std::uint8_t replyLen, std::uint8_t reply2Len,
                     Buffer& reply, Buffer& reply2)
{
    const bool plainRead = replyLen > 0;
    const int room = plainRead ? replyLen : reply2Len;
    // A length of 1 accepts only an empty answer.
    if (room == 0 || data.size() != room - 1)
        return kCodeBadAnswer;
    Buffer& target = plainRead ? reply : reply2;
    std::copy(data.begin(), data.end(), target.begin());
    return 0;
}
