#pragma once

#include <cstdint>
#include <initializer_list>

// What a reader link can do beyond the command table, as the link says it of each port
// (ReaderLink::capabilities): callers ask this before they rely on one, never guess it from a
// name, an empty answer or an error code. A new capability is a line here, in the list of the
// links that have it, and a row of the contract test (tests/link/tst_contract.cpp).
enum class Capability : std::uint8_t
{
    ReaderName,     // readerName names the reader of its own (a PC/SC reader's name)
    StationNetwork, // stationNetwork is the number the program set (--siec) that the reader
                    // checks a card's against; a serial reader keeps its own
    CardHeader,     // readCardHeader reads the header of the card in the reader
    CardFormat,     // formatCard makes a fresh card of a format
    CardEvents,     // waitForCard hears of a card put in or taken out as it happens
    CardInfo,       // readCardInfo tells the card's family, size and header, and its code's
                    // state where its writes need one (identity, key, tries, locked bytes)
    BoundPort,      // the port was bound to its reader by the program's options (a PC/SC
                    // reader): it is the program's port whether or not the reader, or the
                    // service it comes through, is there now, and the port list holds it from
                    // the start; SerialPortPresent still says whether the reader is there
};

// A set of capabilities: Capabilities{Capability::CardHeader, Capability::CardFormat}.
class Capabilities
{
public:
    constexpr Capabilities() = default;
    constexpr Capabilities(std::initializer_list<Capability> capabilities)
    {
        for (const Capability c : capabilities)
            m_bits |= bit(c);
    }

    [[nodiscard]] constexpr bool has(Capability c) const { return (m_bits & bit(c)) != 0; }
    // This set with `c` added.
    [[nodiscard]] constexpr Capabilities with(Capability c) const
    {
        Capabilities out = *this;
        out.m_bits |= bit(c);
        return out;
    }

    friend constexpr bool operator==(Capabilities, Capabilities) = default;

private:
    [[nodiscard]] static constexpr std::uint32_t bit(Capability c)
    {
        return std::uint32_t{1} << static_cast<unsigned>(c);
    }

    std::uint32_t m_bits = 0;
};
