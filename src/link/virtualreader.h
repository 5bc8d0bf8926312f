#pragma once

#include "commands.h"
#include "readerlink.h"
#include "status.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Memory of a customer card.
struct CustomerMemory
{
    std::array<std::uint8_t, 5> number{};                         // little-endian 40-bit number
    std::array<std::uint8_t, 6> expiry{};                         // ASCII digits yymmdd
    std::array<std::uint8_t, 32> name{};                          // code page 852, blank-filled
    std::array<std::uint8_t, 13> nip{};                           // blank-filled
    std::array<std::uint32_t, commands::kPointsRecords> points{}; // records 1..8
};

// Memory of a service card.
struct ServiceMemory
{
    std::array<std::uint32_t, commands::kGifts> gifts{};         // gifts 1..300, 24 bits each
    std::array<std::uint32_t, commands::kDiscountRows> rowEnd{}; // discount rows 1..10
    std::array<std::uint8_t, commands::kDiscountRows> percent{};
    std::uint16_t pointValue = 0;
    std::array<std::uint8_t, 2> configuration{};
    std::array<std::uint8_t, 2> transfer{};
};

struct VirtualCard
{
    enum class Format
    {
        Customer,
        Service,
        Master,
        Unrecognised
    };
    Format format = Format::Customer;
    bool networkCorrect = true;
    CustomerMemory customer;
    ServiceMemory service;
};

// A fault to inject into the reader's answers.
struct Fault
{
    enum class Kind
    {
        Code,     // the reader answers with `code`
        Silent,   // no answer at all
        Garbage,  // an answer that is not a valid frame / not the expected length
        PortGone, // the port disappears
        Corrupt,  // the command runs with the lowest bit of its first data byte flipped: a
                  // write stores the changed byte, a read answers with it
    };
    Kind kind = Kind::Code;
    int command = 0;       // 0: any command
    int nthCall = 0;       // 1-based count of matching calls; 0: every matching call
    std::uint8_t code = 0; // for Kind::Code
};

// A virtual reader holding at most one virtual card; answers the 21 commands with the
// byte layouts of the real reader and its own codes (50 no card, 51 other card kind,
// 52 wrong network, 1 data out of range).
class VirtualReader
{
public:
    struct Answer
    {
        KodBledu code = 0;
        QByteArray data; // the data bytes of the answer (without the unused last byte)
        std::optional<Fault::Kind> transportFault; // Silent, Garbage or PortGone
    };
    struct Call
    {
        std::uint8_t command;
        QByteArray sent;
    };

    void insertCard(const VirtualCard& card);
    void removeCard();
    [[nodiscard]] bool hasCard() const { return m_card.has_value(); }
    [[nodiscard]] VirtualCard& card() { return *m_card; }
    [[nodiscard]] const std::optional<VirtualCard>& cardSlot() const { return m_card; }

    void setServiceMode(bool on) { m_serviceMode = on; }
    [[nodiscard]] bool serviceMode() const { return m_serviceMode; }
    // The status byte of the status command.
    [[nodiscard]] StatusCzytnika status() const;

    // When set, status() and the status command answer this raw byte instead; card commands
    // still follow the inserted card. Lets tests present status bytes no real card gives.
    std::optional<StatusCzytnika> statusOverride;

    // Runs one command with the bytes sent; the answer's data has the length the command's
    // layout gives (reply length - 1).
    [[nodiscard]] Answer execute(std::uint8_t command, const QByteArray& sent);

    void injectFault(const Fault& f);
    void clearFaults();

    // Every command executed, in order (commands that met an injected fault included).
    std::vector<Call> log;

    // Sample cards for the demo and the tests.
    [[nodiscard]] static VirtualCard sampleCustomerCard();
    [[nodiscard]] static VirtualCard sampleServiceCard();
    // A customer card as it comes new: number 0, no expiry date (six '0' digits), name and NIP
    // blank, no points.
    [[nodiscard]] static VirtualCard blankCustomerCard();

private:
    std::optional<VirtualCard> m_card;
    bool m_serviceMode = false;
    struct ArmedFault
    {
        Fault fault;
        int seen = 0;
    };
    std::vector<ArmedFault> m_faults;
};
