#pragma once

#include "link/readerlink.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

// The command table: the reader's command sequences, one line each, with the lengths the
// program passes to RSSequenceMervo, whether the command reads or writes, and the kind of data
// it carries; each kind of data with its layout and the card kind that holds it. The card
// routines, the reader engine, the virtual reader, the simulator and the tests all take their
// commands from here, and walk the kinds of data (kLayouts) where they walk a card's items.
namespace commands {

// What is in the reader's memory of a card; records, gifts and rows count from 1 on the card.
inline constexpr int kPointsRecords = 8;
inline constexpr int kGifts = 300;
inline constexpr int kDiscountRows = 10;

enum class CardKind : std::uint8_t
{
    Status, // no card needed: the reader's own
    Customer,
    Service,
};

enum class Access : std::uint8_t
{
    Read,
    Write,
};

enum class Data : std::uint8_t
{
    StatusByte,
    CardNumber,
    ExpiryDate,
    CustomerName,
    Nip,
    PointsRecord,
    Gift,
    DiscountRow,
    PointValue,
    Configuration,
    TransferSelection,
};

using enum CardKind;
using enum Access;
using enum Data;

// How one kind of data lies in a command's bytes, and the card kind that holds it (Status: the
// reader's own, on no card): when the card holds several items, their number (little-endian,
// from 1) goes out first; a read answers with one item's bytes, a write sends them after the
// number.
struct Layout
{
    Data data;
    CardKind card;
    std::uint8_t numberBytes; // 0: the card holds one item
    std::uint16_t items;
    std::uint8_t itemBytes;
};

// One line for every kind of data, at its enumerator's index.
// clang-format off
inline constexpr std::array kLayouts{
    Layout{StatusByte,        Status,   0, 1,              1},
    Layout{CardNumber,        Customer, 0, 1,              5},  // 40-bit number
    Layout{ExpiryDate,        Customer, 0, 1,              6},  // ASCII digits yymmdd
    Layout{CustomerName,      Customer, 0, 1,              32}, // code page 852, blank-filled
    Layout{Nip,               Customer, 0, 1,              13}, // blank-filled
    Layout{PointsRecord,      Customer, 1, kPointsRecords, 4},  // 32-bit count
    Layout{Gift,              Service,  2, kGifts,         3},  // 24-bit price in points
    Layout{DiscountRow,       Service,  1, kDiscountRows,  5},  // 32-bit range end, percent byte
    Layout{PointValue,        Service,  0, 1,              2},  // 16-bit value in grosze
    Layout{Configuration,     Service,  0, 1,              2},  // two flag bytes
    Layout{TransferSelection, Service,  0, 1,              2},  // two flag bytes
};
// clang-format on

[[nodiscard]] constexpr const Layout& layoutOf(Data data)
{
    return kLayouts[std::size_t(data)];
}

struct Command
{
    std::uint8_t number;
    std::uint8_t replyLen;  // plain read: one more than the answer's data bytes
    std::uint8_t sendLen;   // exchange: the bytes sent with the command
    std::uint8_t reply2Len; // exchange: one more than the answer's data bytes
    Access access;
    Data carries;

    [[nodiscard]] constexpr bool plainRead() const { return replyLen > 0; }
    // The data bytes of the answer the caller takes.
    [[nodiscard]] constexpr int answerBytes() const
    {
        return (plainRead() ? replyLen : reply2Len) - 1;
    }
    [[nodiscard]] constexpr const Layout& layout() const { return layoutOf(carries); }
    // The card kind the command is for: the one that holds its data.
    [[nodiscard]] constexpr CardKind card() const { return layout().card; }
};

// clang-format off
//                                    number reply send reply2 access carries
inline constexpr Command kStatus                 { 1,  2,  0, 0, Read,  StatusByte};
inline constexpr Command kReadCardNumber         { 2,  6,  0, 0, Read,  CardNumber};
inline constexpr Command kReadExpiryDate         { 3,  7,  0, 0, Read,  ExpiryDate};
inline constexpr Command kReadCustomerName       { 4, 33,  0, 0, Read,  CustomerName};
inline constexpr Command kReadNip                {20, 14,  0, 0, Read,  Nip};
inline constexpr Command kReadPointsRecord       { 5,  0,  1, 5, Read,  PointsRecord};
inline constexpr Command kWriteCardNumber        { 6,  0,  5, 1, Write, CardNumber};
inline constexpr Command kWriteExpiryDate        { 7,  0,  6, 1, Write, ExpiryDate};
inline constexpr Command kWriteCustomerName      { 8,  0, 32, 1, Write, CustomerName};
inline constexpr Command kWriteNip               {21,  0, 13, 1, Write, Nip};
inline constexpr Command kWritePointsRecord      { 9,  0,  5, 1, Write, PointsRecord};
inline constexpr Command kReadGift               {10,  0,  2, 4, Read,  Gift};
inline constexpr Command kReadDiscountRow        {11,  0,  1, 6, Read,  DiscountRow};
inline constexpr Command kReadPointValue         {12,  3,  0, 0, Read,  PointValue};
inline constexpr Command kReadConfiguration      {13,  3,  0, 0, Read,  Configuration};
inline constexpr Command kReadTransferSelection  {14,  3,  0, 0, Read,  TransferSelection};
inline constexpr Command kWriteGift              {15,  0,  5, 1, Write, Gift};
inline constexpr Command kWriteDiscountRow       {16,  0,  6, 1, Write, DiscountRow};
inline constexpr Command kWritePointValue        {17,  0,  2, 1, Write, PointValue};
inline constexpr Command kWriteConfiguration     {18,  0,  2, 1, Write, Configuration};
inline constexpr Command kWriteTransferSelection {19,  0,  2, 1, Write, TransferSelection};
// clang-format on

inline constexpr std::array kAll{
    kStatus,
    kReadCardNumber,
    kReadExpiryDate,
    kReadCustomerName,
    kReadNip,
    kReadPointsRecord,
    kWriteCardNumber,
    kWriteExpiryDate,
    kWriteCustomerName,
    kWriteNip,
    kWritePointsRecord,
    kReadGift,
    kReadDiscountRow,
    kReadPointValue,
    kReadConfiguration,
    kReadTransferSelection,
    kWriteGift,
    kWriteDiscountRow,
    kWritePointValue,
    kWriteConfiguration,
    kWriteTransferSelection,
};

// The command with that number; null for a number the reader does not know.
[[nodiscard]] constexpr const Command* find(std::uint8_t number)
{
    for (const Command& c : kAll) {
        if (c.number == number)
            return &c;
    }
    return nullptr;
}

// Runs `command` through the link with the lengths of its line: the command's send length
// of bytes from `send` go out (zero bytes where `send` is shorter), and when the result is 0
// `answer` (if given) receives the answer's data bytes.
[[nodiscard]] KodBledu run(ReaderLink& link, const Command& command, const QByteArray& send = {},
                           QByteArray* answer = nullptr);

// The lines above agree with each other and with the layouts.
namespace check {

[[nodiscard]] constexpr bool consistent(const Command& c)
{
    const Layout& l = c.layout();
    const bool oneForm = c.plainRead() ? c.sendLen == 0 && c.reply2Len == 0 : c.reply2Len > 0;
    if (c.access == Access::Read)
        return oneForm && c.sendLen == l.numberBytes && c.answerBytes() == l.itemBytes;
    return oneForm && !c.plainRead() && c.sendLen == l.numberBytes + l.itemBytes &&
           c.answerBytes() == 0;
}

[[nodiscard]] constexpr bool allConsistent()
{
    for (std::size_t i = 0; i < kLayouts.size(); ++i) {
        if (std::size_t(kLayouts[i].data) != i)
            return false;
    }
    for (std::size_t i = 0; i < kAll.size(); ++i) {
        // Number 0 is the wire protocol's escape to its long form: no command has it.
        if (kAll[i].number == 0 || !consistent(kAll[i]) || find(kAll[i].number) != &kAll[i])
            return false;
    }
    return true;
}

static_assert(allConsistent());

} // namespace check

} // namespace commands
