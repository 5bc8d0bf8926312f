#pragma once

#include "apdu.h"

#include "card/bytes.h"
#include "card/cardfamily.h"
#include "link/readerlink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// What one APDU asks of a card, as its family's commands read it (the emulator's side).
struct CardRequest
{
    enum class Kind
    {
        SelectType, // the family's card type selected: the card's session starts afresh
        PageSize,   // the page the writes that follow go in: `length` bytes
        Read,       // `length` bytes from `address`
        Write,      // `data` to `address`
        Own,        // an instruction of the family's own (FamilyCommands::answerOwn)
        Unknown,    // an instruction the family does not have
    };
    Kind kind = Kind::Unknown;
    // The status word that refuses the command as it was sent (a length that does not fit, an
    // unknown page size or card type); 0: well formed.
    std::uint16_t refusal = 0;
    std::uint8_t ins = 0; // the instruction (for Own, which of the family's)
    int address = 0;
    int length = 0;
    QByteArray data;
};

// What an emulated card of a family keeps beside its memory while it is played (a code
// presented, tries left, locked bytes): the family's own kind of it.
class CardState
{
public:
    virtual ~CardState() = default;
};

// The way to the card a family's commands are given: one APDU out, its answer (data and status
// word) back. Not 0 when no answer came: the card left, did not answer, or the reader or pcscd
// went away (the memory has dealt with it; the code is the link's).
using CardChannel = std::function<KodBledu(const QByteArray& command, QByteArray& answer)>;

// The commands of a family whose writes need the card's security code (the PC/SC memory's
// side, FamilyCommands::codeCommands): the APDUs of the code and what their answers say. The
// memory holds the session of the code (when to present it, how often, with what); these
// only build and read the bytes. An APDU that carries a code is the caller's to wipe.
class CodeCommands
{
public:
    virtual ~CodeCommands() = default;

    // Reads the code's error counter; from its answer's data, the tries left (-1 for data of
    // another length) and the code the card shows once it was presented (a secret; empty when
    // the data has none).
    [[nodiscard]] virtual QByteArray readCounter() const = 0;
    [[nodiscard]] virtual int triesIn(const QByteArray& data) const = 0;
    [[nodiscard]] virtual QByteArray codeIn(const QByteArray& data) const = 0;
    // Reads the protection bits; from its answer's data, the locked bytes (bit n: byte n),
    // none for data of another length.
    [[nodiscard]] virtual QByteArray readProtection() const = 0;
    [[nodiscard]] virtual std::optional<std::uint32_t> lockedIn(const QByteArray& data) const = 0;
    // Presents `code`; from the whole answer (status word too), the tries left after it
    // (fullTries(): the code was accepted), -1 for an answer that says neither.
    [[nodiscard]] virtual QByteArray presentCode(QByteArrayView code) const = 0;
    [[nodiscard]] virtual int triesAfter(const QByteArray& answer) const = 0;
    [[nodiscard]] virtual int fullTries() const = 0;
    // Changes the card's code to `code` (with the code presented).
    [[nodiscard]] virtual QByteArray changeCode(QByteArrayView code) const = 0;
    // Locks `data.size()` bytes from `address` for ever, `data` what they hold.
    [[nodiscard]] virtual QByteArray writeProtection(int address, const QByteArray& data) const = 0;
};

// A family of memory cards in a reader of the ACR38/ACR39 family: its profile
// (card/cardfamily.h), the card type that selects it, the answers to reset its cards give, and
// its pseudo-APDUs, built for the PC/SC memory (PcscCardMemory) and read for the emulator
// (MemoryCardReader). One object per family, in the list of families (cardfamilies.h): a new
// family is a new one of these with its profile, and the memory and the emulator take it as
// they stand.
class FamilyCommands
{
public:
    virtual ~FamilyCommands() = default;

    [[nodiscard]] virtual const cardfamily::Profile& profile() const = 0;
    // The card type byte of "select card type" (FF A4 00 00 01 TYPE).
    [[nodiscard]] virtual std::uint8_t cardType() const = 0;
    // Whether `atr` is one that only this family's cards give.
    [[nodiscard]] virtual bool givesAtr(const QByteArray& atr) const = 0;
    // Whether a card whose ATR no family claims may be taken for one of this family when the
    // reader accepts its card type (selecting a card type and reading write nothing).
    [[nodiscard]] virtual bool probed() const = 0;
    // The ATR the reader reports for a card of this family (the emulator's).
    [[nodiscard]] virtual QByteArray atr() const = 0;

    // The PC/SC memory's side, the APDUs it sends.
    [[nodiscard]] QByteArray selectCardType() const { return apdu::selectCardType(cardType()); }
    // Readies the card for writes, once after its card type was selected, before its first
    // write (I²C: the page size; a family with a code would present it here): 0, or the code
    // that stops the write (kCodeCardRejected for an answer that refuses). `said`: a line for
    // the trace when the card was readied otherwise than asked (and the writes go on).
    [[nodiscard]] virtual KodBledu beforeWrites(const CardChannel& card, QString& said) const = 0;
    // A family whose writes need the card's security code, presented by the memory's session
    // of it (PcscCardMemory: the counter read first, the station's code): its commands; null
    // for a family without one, or one that presents its code itself in beforeWrites.
    [[nodiscard]] virtual const CodeCommands* codeCommands() const { return nullptr; }
    [[nodiscard]] virtual QByteArray read(int address, int count) const
    {
        return apdu::read(address, count);
    }
    [[nodiscard]] virtual QByteArray write(int address, const QByteArray& data) const
    {
        return apdu::write(address, data);
    }
    // A command and an answer as the trace shows them: in hex, any secret they carry (a
    // security code) masked.
    [[nodiscard]] virtual QString shownCommand(const QByteArray& command) const
    {
        return bytes::hex(command);
    }
    [[nodiscard]] virtual QString shownAnswer(const QByteArray& /*command*/,
                                              const QByteArray& answer) const
    {
        return bytes::hex(answer);
    }

    // The emulator's side: what a command of class FFh asks of the card.
    [[nodiscard]] virtual CardRequest request(const apdu::Parts& command) const = 0;
    // What a card of the family keeps beside its memory, as it goes in (none by default).
    [[nodiscard]] virtual std::unique_ptr<CardState> newState() const { return nullptr; }
    // The card powered up, reset or its card type selected: its state (newState's) as after
    // that.
    virtual void restart(CardState& /*state*/) const {}
    // The answer to an instruction of the family's own, over the card's memory and state (null
    // for a family that keeps none).
    [[nodiscard]] virtual QByteArray answerOwn(const CardRequest& /*request*/,
                                               QByteArray& /*memory*/, CardState* /*state*/) const
    {
        return apdu::answer(apdu::kUnknownIns);
    }
    // Whether the card carries out a write it was sent (a write it does not is answered
    // 90 00 all the same, and changes nothing); `state` as for answerOwn.
    [[nodiscard]] virtual bool takesWrite(const CardRequest& /*write*/,
                                          const CardState* /*state*/) const
    {
        return true;
    }
};
