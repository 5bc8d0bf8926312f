#pragma once

#include <cstdint>

// What the header of a memory card says of it (cardlayout.h has the bytes): its format and the
// network number it was formatted for. Apart from the layout so that the reader link can speak
// of it.
namespace cardlayout {

// The card formats the header names; the status byte has a bit for each.
enum class Format : std::uint8_t
{
    Customer = 0x01,
    Service = 0x02,
    Master = 0x03,
};

struct Header
{
    Format format = Format::Customer;
    std::uint16_t network = 0;

    friend bool operator==(const Header&, const Header&) = default;
};

} // namespace cardlayout
