#include "readerlink.h"

#include <algorithm>

KodBledu oddajOdpowiedz(const QByteArray& data, std::uint8_t replyLen, std::uint8_t reply2Len,
                        Bufor& reply, Bufor& reply2)
{
    const bool plainRead = replyLen > 0;
    const int room = plainRead ? replyLen : reply2Len;
    if (room == 0 || data.size() != room - 1)
        return Kody::NiepoprawnaOdpowiedz;
    Bufor& target = plainRead ? reply : reply2;
    std::copy(data.begin(), data.end(), target.begin());
    return 0;
}
