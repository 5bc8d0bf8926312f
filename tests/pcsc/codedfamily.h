#pragma once

#include "card/bytes.h"
#include "card/cardfamily.h"
#include "card/cardlayout.h"
#include "card/commands.h"
#include "pcsc/emulator/memorycardreader.h"
#include "pcsc/families/cardfamilies.h"
#include "pcsc/families/familycommands.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>

// The tests' second family of cards, made as the next real one will be, to show that the PC/SC
// memory, the link and the emulator take a family as they stand: its own card type and ATR,
// never probed (a card of no known ATR is never taken for one), bytes 0 to 3 the chip's, the
// layout from byte 4, a code presented before writes (masked in the trace), writes its card
// refuses silently (without the code, or to a locked card number).
inline constexpr std::array kCodedSizes{cardfamily::Size{"CODED4K", 512, 0}};
inline constexpr cardfamily::Profile kCodedProfile{
    .name = "CODED",
    .sizes = kCodedSizes,
    .writePageBytes = 0,
    .reservedBytes = 4,
    .layoutStart = 4,
    .writesNeedCode = true,
    .refusesWritesSilently = true,
};
static_assert(cardfamily::check::consistent(kCodedProfile));
inline constexpr std::uint8_t kPresentCode = 0x20;
inline const QByteArray kCode("\x5A\xA5\x3C", 3);
inline const QByteArray kCodedAtr("\x3B\x04\xA2\x13\x10\x91", 6);
inline const QByteArray kFactoryBytes("\xA2\x13\x10\x91", 4);

// What a coded card keeps beside its memory: whether its code was presented since its card
// type was selected, how often, and whether its card number is locked.
struct CodedState : CardState
{
    bool verified = false;
    int presented = 0;
    bool numberLocked = false;
};

class CodedCommands final : public FamilyCommands
{
public:
    const cardfamily::Profile& profile() const override { return kCodedProfile; }
    std::uint8_t cardType() const override { return 0x06; }
    bool givesAtr(const QByteArray& atr) const override { return atr == kCodedAtr; }
    bool probed() const override { return false; }
    QByteArray atr() const override { return kCodedAtr; }
    // The code, taken when the card answers 90 07 (three tries left).
    KodBledu beforeWrites(const CardChannel& card) const override
    {
        QByteArray answer;
        if (const KodBledu code =
                card(apdu::command(kPresentCode, 0, kCode, int(kCode.size())), answer);
            code != 0)
            return code;
        return apdu::statusWord(answer) == 0x9007 ? KodBledu(0) : kCodeCardRejected;
    }
    QString shownCommand(const QByteArray& command) const override
    {
        if (command.size() > 1 && std::uint8_t(command.at(1)) == kPresentCode)
            return bytes::hex(command.left(apdu::kHeaderBytes)) + QStringLiteral(" ** ** **");
        return bytes::hex(command);
    }
    CardRequest request(const apdu::Parts& c) const override
    {
        CardRequest r;
        r.address = c.p1p2;
        r.length = c.length;
        r.data = c.data;
        if (c.ins == apdu::kSelectCardType) {
            r.kind = CardRequest::Kind::SelectType;
            if (c.data != QByteArray(1, char(cardType())))
                r.refusal = apdu::kWrongData;
        } else if (c.ins == apdu::kRead) {
            r.kind = CardRequest::Kind::Read;
        } else if (c.ins == apdu::kWrite) {
            r.kind = CardRequest::Kind::Write;
        } else if (c.ins == kPresentCode) {
            r.kind = CardRequest::Kind::Own;
        }
        return r;
    }
    std::unique_ptr<CardState> newState() const override { return std::make_unique<CodedState>(); }
    void restart(CardState& state) const override
    {
        static_cast<CodedState&>(state).verified = false;
    }
    QByteArray answerOwn(const CardRequest& r, QByteArray& /*memory*/,
                         CardState* state) const override
    {
        auto* s = static_cast<CodedState*>(state);
        ++s->presented;
        s->verified = r.data == kCode;
        return apdu::answer(s->verified ? 0x9007 : 0x9003);
    }
    // Writes with the code presented, except to a locked card number.
    bool takesWrite(const CardRequest& w, const CardState* state) const override
    {
        const auto* s = static_cast<const CodedState*>(state);
        const int number =
            kCodedProfile.layoutStart + cardlayout::addressOf(commands::Data::CardNumber, 0);
        const bool locked =
            s->numberLocked && w.address < number + 5 && w.address + w.length > number;
        return s->verified && !locked;
    }
};

inline const CodedCommands kCoded;
inline const std::array<const FamilyCommands*, 2> kBothFamilies{&cardfamilies::first(), &kCoded};

// A blank coded card put in the reader: the chip's bytes, then FFh; its state.
inline CodedState& insertCodedCard(MemoryCardReader& slot)
{
    QByteArray blank(kCodedProfile.largest(), '\xFF');
    blank.replace(0, kFactoryBytes.size(), kFactoryBytes);
    slot.insertImage(blank);
    return *static_cast<CodedState*>(slot.cardState());
}
