#pragma once

#include "forwardinglink.h"

#include <QString>

#include <functional>

// A ReaderLink that hands every call on and, for each command, shows a progress line naming
// what it carries and, where the card holds several, which one of how many ("Prezent
// 150/300", "Rekord 3/8"), in Polish. The line goes to `show` (the card tool shows it on a
// terminal).
class ProgressLink : public ForwardingLink
{
public:
    ProgressLink(ReaderLink& inner, std::function<void(const QString&)> show);

    [[nodiscard]] KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                           std::uint8_t sendLen, std::uint8_t reply2Len,
                                           Buffer& reply, Buffer& reply2,
                                           const Buffer& send) override;

    // The line for one command with the bytes it sends; empty for the status command and for a
    // command the table lacks.
    [[nodiscard]] static QString describe(std::uint8_t command, const Buffer& send);

private:
    std::function<void(const QString&)> m_show;
};
