#pragma once

#include "link/cardheader.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <map>

// Which device stands for COM n. On Linux COM n is /dev/ttyS(n-1) unless bound to another
// device (a USB adapter, a pseudo-terminal of the reader simulator). A binding may name a PC/SC
// reader instead of a device (src/pcsc/families/pcscport.h reads those words).
class PortMap
{
public:
    void bind(std::uint8_t com, const QString& device) { m_bound[com] = device; }
    [[nodiscard]] bool isBound(std::uint8_t com) const { return m_bound.count(com) != 0; }
    [[nodiscard]] QString device(std::uint8_t com) const;

private:
    std::map<std::uint8_t, QString> m_bound;
};

// Parses "N=DEVICE" (N from 1 to kMaxCom, one digit). False when the text has another form.
[[nodiscard]] bool parsePortBinding(const QString& arg, std::uint8_t& com, QString& device);

// A --port value as both programs take it: "N=DEVICE" (DEVICE also "pcsc" or "pcsc:NAME", kept
// as they stand), and with `numberAlone` also "N" alone (N from 1 to 9; `device` then empty: COM
// N keeps what the map makes of it). Empty when taken; otherwise the Polish message naming the
// value and the forms expected.
[[nodiscard]] QString readPortOption(const QString& value, bool numberAlone, std::uint8_t& com,
                                     QString& device);

// The station's network numbers a card header can carry: 0 to kMaxNetwork.
inline constexpr int kMaxNetwork =
    std::numeric_limits<decltype(cardlayout::Header::network)>::max();

// A --siec value as both programs take it: decimal digits, 0 to kMaxNetwork. Empty when
// taken; otherwise the Polish message naming the value and the range.
[[nodiscard]] QString readNetworkOption(const QString& value, std::uint16_t& network);
