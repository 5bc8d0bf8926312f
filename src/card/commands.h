#pragma once

#include "link/readerlink.h"

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

// The reader's 21 command sequences, one line each: the lengths the program passes to
// RSSequenceMervo, the card kind the command is for, whether it reads or writes, and the
// data it carries. The card routines, the virtual reader, the simulator and the tests all
// take their commands from here.
namespace commands {

// What is in the reader's memory of a card; records, gifts and rows count from 1 on the card.
inline constexpr int kPointsRecords = 8;
inline constexpr int kGifts = 300;
inline constexpr int kDiscountRows = 10;

enum class CardKind : std::uint8_t
{
    Status, // no card needed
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

// How one kind of data lies in a command's bytes: when the card holds several items, their
// number (little-endian, from 1) goes out first; a read answers with one item's bytes, a
// write sends them after the number.
struct Layout
{
    Data data;
    std::uint8_t numberBytes; // 0: the card holds one item
    std::uint16_t items;
    std::uint8_t itemBytes;
};

inline constexpr std::array kLayouts{
    Layout{Data::StatusByte, 0, 1, 1},
    Layout{Data::CardNumber, 0, 1, 5},                // 40-bit number
    Layout{Data::ExpiryDate, 0, 1, 6},                // ASCII digits yymmdd
    Layout{Data::CustomerName, 0, 1, 32},             // code page 852, blank-filled
    Layout{Data::Nip, 0, 1, 13},                      // blank-filled
    Layout{Data::PointsRecord, 1, kPointsRecords, 4}, // 32-bit count
    Layout{Data::Gift, 2, kGifts, 3},                 // 24-bit price in points
    Layout{Data::DiscountRow, 1, kDiscountRows, 5},   // 32-bit range end, percent byte
    Layout{Data::PointValue, 0, 1, 2},                // 16-bit value in grosze
    Layout{Data::Configuration, 0, 1, 2},             // two flag bytes
    Layout{Data::TransferSelection, 0, 1, 2},         // two flag bytes
};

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
    CardKind card;
    Access access;
    Data carries;

    [[nodiscard]] constexpr bool plainRead() const { return replyLen > 0; }
    // The data bytes of the answer the caller takes.
    [[nodiscard]] constexpr int answerBytes() const
    {
        return (plainRead() ? replyLen : reply2Len) - 1;
    }
    [[nodiscard]] constexpr const Layout& layout() const { return layoutOf(carries); }
};

using enum CardKind;
using enum Access;
using enum Data;

// clang-format off
//                                    number reply send reply2 card   access carries
inline constexpr Command kStatus                 { 1,  2,  0, 0, Status,   Read,  StatusByte};
inline constexpr Command kReadCardNumber         { 2,  6,  0, 0, Customer, Read,  CardNumber};
inline constexpr Command kReadExpiryDate         { 3,  7,  0, 0, Customer, Read,  ExpiryDate};
inline constexpr Command kReadCustomerName       { 4, 33,  0, 0, Customer, Read,  CustomerName};
inline constexpr Command kReadNip                {20, 14,  0, 0, Customer, Read,  Nip};
inline constexpr Command kReadPointsRecord       { 5,  0,  1, 5, Customer, Read,  PointsRecord};
inline constexpr Command kWriteCardNumber        { 6,  0,  5, 1, Customer, Write, CardNumber};
inline constexpr Command kWriteExpiryDate        { 7,  0,  6, 1, Customer, Write, ExpiryDate};
inline constexpr Command kWriteCustomerName      { 8,  0, 32, 1, Customer, Write, CustomerName};
inline constexpr Command kWriteNip               {21,  0, 13, 1, Customer, Write, Nip};
inline constexpr Command kWritePointsRecord      { 9,  0,  5, 1, Customer, Write, PointsRecord};
inline constexpr Command kReadGift               {10,  0,  2, 4, Service,  Read,  Gift};
inline constexpr Command kReadDiscountRow        {11,  0,  1, 6, Service,  Read,  DiscountRow};
inline constexpr Command kReadPointValue         {12,  3,  0, 0, Service,  Read,  PointValue};
inline constexpr Command kReadConfiguration      {13,  3,  0, 0, Service,  Read,  Configuration};
inline constexpr Command kReadTransferSelection  {14,  3,  0, 0, Service,  Read,  TransferSelection};
inline constexpr Command kWriteGift              {15,  0,  5, 1, Service,  Write, Gift};
inline constexpr Command kWriteDiscountRow       {16,  0,  6, 1, Service,  Write, DiscountRow};
inline constexpr Command kWritePointValue        {17,  0,  2, 1, Service,  Write, PointValue};
inline constexpr Command kWriteConfiguration     {18,  0,  2, 1, Service,  Write, Configuration};
inline constexpr Command kWriteTransferSelection {19,  0,  2, 1, Service,  Write, TransferSelection};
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
        if (!consistent(kAll[i]) || find(kAll[i].number) != &kAll[i])
            return false;
    }
    return true;
}

static_assert(kAll.size() == 21);
static_assert(allConsistent());

} // namespace check

} // namespace commands
