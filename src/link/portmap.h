#pragma once

#include <QString>

#include <cstdint>
#include <map>

// Which device stands for COM n. On Linux COM n is /dev/ttyS(n-1) unless bound to another
// device (a USB adapter, a pseudo-terminal of the reader simulator).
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
