#pragma once

#include "card/cardfamily.h"
#include "card/cardmemory.h"
#include "card/commands.h"
#include "card/readerengine.h"
#include "card/status.h"
#include "cardslot.h"
#include "faultplan.h"
#include "link/readerlink.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The items of a customer card, as values.
struct CustomerMemory
{
    std::array<std::uint8_t, 5> number{};                         // little-endian 40-bit number
    std::array<std::uint8_t, 6> expiry{};                         // ASCII digits yymmdd
    std::array<std::uint8_t, 32> name{};                          // code page 852, blank-filled
    std::array<std::uint8_t, 13> nip{};                           // blank-filled
    std::array<std::uint32_t, commands::kPointsRecords> points{}; // records 1..8
};

// The items of a service card, as values.
struct ServiceMemory
{
    std::array<std::uint32_t, commands::kGifts> gifts{};         // gifts 1..300, 24 bits each
    std::array<std::uint32_t, commands::kDiscountRows> rowEnd{}; // discount rows 1..10
    std::array<std::uint8_t, commands::kDiscountRows> percent{};
    std::uint16_t pointValue = 0;
    std::array<std::uint8_t, 2> configuration{};
    std::array<std::uint8_t, 2> transfer{};
};

// What a card holds, as values: the sample cards, the simulator's wallet and the tests describe
// cards this way. The reader holds the card's memory (cardlayout.h); VirtualReader::imageOf
// and cardOf convert between the two. Only the memory of the card's own kind is on the card.
struct VirtualCard
{
    enum class Format
    {
        Customer,
        Service,
        Master,
        Unrecognised // no valid header: a blank EEPROM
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

// A virtual reader holding at most one card memory, in the process: the reader engine over
// the card's image (the commands, the status byte, the reader's codes 50, 51, 52 and 1), with
// fault injection and a log of the commands it ran. The station's network number is the
// engine's (default 0).
class VirtualReader : public CardSlot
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

    VirtualReader() = default;
    VirtualReader(const VirtualReader&) = delete;
    VirtualReader& operator=(const VirtualReader&) = delete;

    // Puts in a card holding `card` for this station (imageOf).
    void insertCard(const VirtualCard& card);
    [[nodiscard]] bool hasCard() const { return m_memory.image().has_value(); }
    // The card in the reader, as values (cardOf); the reader must hold a card.
    [[nodiscard]] const VirtualCard card() const;

    // CardSlot
    void insertImage(const QByteArray& image) override;
    // The engine never reads past the card's end (ImageMemory::size), so every end is the same
    // to this reader.
    void setCardEnd(CardEnd /*end*/) override {}
    void removeCard() override;
    [[nodiscard]] std::optional<QByteArray> cardImage() const override { return m_memory.image(); }
    [[nodiscard]] std::uint16_t cardNetwork() const override { return m_engine.network(); }
    [[nodiscard]] bool setReaderServiceMode(bool on) override;
    // CMD|any NTH code N|silent|garbage|gone|corrupt
    [[nodiscard]] QString armFault(const QStringList& words) override;
    void clearFaults() override;

    void setServiceMode(bool on) { m_engine.setServiceMode(on); }
    [[nodiscard]] bool serviceMode() const { return m_engine.serviceMode(); }
    void setNetwork(std::uint16_t network) { m_engine.setNetwork(network); }
    // The status byte of the status command.
    [[nodiscard]] StatusCzytnika status() const;

    // When set, status() and the status command answer this raw byte instead; card commands
    // still follow the inserted card. Lets tests present status bytes no real card gives.
    std::optional<StatusCzytnika> statusOverride;

    // Runs one command with the bytes sent; the answer's data has the length the command's
    // layout gives (reply length - 1).
    [[nodiscard]] Answer execute(std::uint8_t command, const QByteArray& sent);
    // Formats the card in the reader (ReaderEngine::format).
    [[nodiscard]] KodBledu format(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                  cardlayout::Found& found)
    {
        return m_engine.format(format, overwrite, found);
    }
    // What the card in the reader is (ReaderEngine::describe).
    [[nodiscard]] KodBledu describe(CardInfo& info) { return m_engine.describe(info); }
    // The header of the card in the reader (ReaderEngine::readHeader).
    [[nodiscard]] KodBledu readHeader(std::optional<cardlayout::Header>& header)
    {
        return m_engine.readHeader(header);
    }

    void injectFault(const Fault& f);

    // Every command executed, in order (commands that met an injected fault included).
    std::vector<Call> log;

    // The family of the cards the simulator makes: I²C EEPROM cards.
    static constexpr const cardfamily::Profile& kFamily = cardfamily::kI2c;

    // The memory of the family's largest card (a 24C16, 2048 bytes) holding `card` for a
    // station of `network`: the header of its format (another network number when
    // card.networkCorrect is false), the items of its kind; FFh elsewhere. An unrecognised card
    // is a blank EEPROM (all FFh).
    [[nodiscard]] static QByteArray imageOf(const VirtualCard& card, std::uint16_t network);
    // The card a memory holds, for a station of `network`.
    [[nodiscard]] static VirtualCard cardOf(const QByteArray& image, std::uint16_t network);

    // Sample cards for the demo and the tests.
    [[nodiscard]] static VirtualCard sampleCustomerCard();
    [[nodiscard]] static VirtualCard sampleServiceCard();
    // A customer card as it comes new from formatting: number 0, the fresh card's expiry date
    // (cardlayout::kFreshExpiryDate), name and NIP blank, no points.
    [[nodiscard]] static VirtualCard blankCustomerCard();

private:
    mutable ImageMemory m_memory;
    mutable ReaderEngine m_engine{m_memory};
    faultplan::Plan<Fault> m_faults;
};
