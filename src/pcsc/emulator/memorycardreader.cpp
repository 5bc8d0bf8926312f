/*
 * Emulates a reader with one memory card in it, working on the bytes of whole APDUs. transmit is
 * the way in: it parses the command, lets the card family or, for a protected card, the chip's own
 * code turn it into a request, looks for a fault that is due, then has run or runChip carry it out
 * on m_memory. Inserting and removing a card go through restart, which drops the type selection,
 * so a client has to select the type again before it reads or writes. armFault turns words into a
 * fault for transmit to meet.
 */
#include "memorycardreader.h"

#include "pcsc/families/cardfamilies.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using Kind = CardRequest::Kind;
using Op = sle4442::Request::Op;

// The kinds of APDU a fault counts, in the command language's words.
constexpr std::array<std::pair<const char*, std::optional<ApduKind>>, 7> kTargetWords{{
    {"any", std::nullopt},
    {"select", ApduKind::Select},
    {"page", ApduKind::PageSize},
    {"read", ApduKind::Read},
    {"write", ApduKind::Write},
    {"code", ApduKind::Code},
    {"other", ApduKind::Other},
}};

ApduKind kindOf(Kind kind)
{
    switch (kind) {
    case Kind::SelectType:
        return ApduKind::Select;
    case Kind::PageSize:
        return ApduKind::PageSize;
    case Kind::Read:
        return ApduKind::Read;
    case Kind::Write:
        return ApduKind::Write;
    case Kind::Own:
    case Kind::Unknown:
        break;
    }
    return ApduKind::Other;
}

ApduKind kindOf(Op op)
{
    switch (op) {
    case Op::SelectType:
        return ApduKind::Select;
    case Op::Read:
        return ApduKind::Read;
    case Op::Write:
        return ApduKind::Write;
    case Op::PresentCode:
        return ApduKind::Code;
    case Op::ReadCounter:
    case Op::ReadProtection:
    case Op::WriteProtection:
    case Op::ChangeCode:
    case Op::Unknown:
        break;
    }
    return ApduKind::Other;
}

// The kinds of fault: "sw HHHH", "silent", "pull", "tear", "short N", "split-at-start".
constexpr std::array<faultplan::KindWord<ApduFault::Kind>, 6> kKindWords{{
    {"sw", ApduFault::Kind::Status, true},
    {"silent", ApduFault::Kind::Silent, false},
    {"pull", ApduFault::Kind::Pull, false},
    {"tear", ApduFault::Kind::Tear, false},
    {"short", ApduFault::Kind::Short, true},
    {"split-at-start", ApduFault::Kind::SplitAtStart, false},
}};

// Whether a fault of `kind` can meet the APDUs of `target` (some meet only one kind).
bool meets(ApduFault::Kind kind, std::optional<ApduKind> target)
{
    // An empty target stands for any APDU and equals no single kind, so "tear", "short" and
    // "split-at-start" are refused with "any" and have to name what they hit.
    switch (kind) {
    case ApduFault::Kind::Tear:
        return target == ApduKind::Write || target == ApduKind::Code;
    case ApduFault::Kind::SplitAtStart:
        return target == ApduKind::Write;
    case ApduFault::Kind::Short:
        return target == ApduKind::Read;
    case ApduFault::Kind::Status:
    case ApduFault::Kind::Silent:
    case ApduFault::Kind::Pull:
        break;
    }
    return true;
}

} // namespace

MemoryCardReader::MemoryCardReader(std::uint16_t network)
    : MemoryCardReader(cardfamilies::first(), network)
{
}

MemoryCardReader::MemoryCardReader(const FamilyCommands& family, std::uint16_t network)
    : m_family(family), m_network(network)
{
    restart();
}

void MemoryCardReader::restart()
{
    m_typeSelected = false;
    // A page size set by APDU lasts until the next restart; then the default of the chip or the
    // family returns.
    m_pageSize = m_chip ? sle4442::kProfile.writePageBytes : m_family.profile().writePageBytes;
    if (m_chip)
        m_chip->powerUp();
    if (m_state)
        m_family.restart(*m_state);
}

QByteArray MemoryCardReader::atr() const
{
    return m_chip ? m_chip->atr(*m_memory) : m_family.atr();
}

void MemoryCardReader::insertImage(const QByteArray& image)
{
    m_chip.reset();
    m_memory = image;
    m_end = CardEnd::Refused;
    m_state = m_family.newState();
    m_inContact = true;
    ++m_insertions;
    counts = {};
    restart();
}

bool MemoryCardReader::insertProtected(const ProtectedCard& card)
{
    // Checked before anything changes, so an image of the wrong size leaves the present card in
    // the reader.
    if (card.image.size() != sle4442::kBytes)
        return false;
    insertImage(card.image);
    // insertImage has set the slot up as a family card. The family state is dropped and the second
    // restart repeats the power-up with the chip in place, so that the page size is the chip's and
    // the chip itself is powered up.
    m_state.reset();
    m_chip = std::make_unique<Sle4442Chip>(card);
    restart();
    return true;
}

std::optional<ProtectedCard> MemoryCardReader::protectedCard() const
{
    if (!m_chip || !m_memory)
        return std::nullopt;
    return m_chip->card(*m_memory);
}

void MemoryCardReader::removeCard()
{
    m_chip.reset();
    m_memory.reset();
    m_state.reset();
    m_inContact = false;
    restart();
}

MemoryCardReader::Response MemoryCardReader::transmit(const QByteArray& command)
{
    Response r;
    // Without contact the command is not even parsed, and the fault plan is not asked, so no fault
    // is used up here.
    if (!inContact()) {
        r.outcome = Outcome::Silent;
        return r;
    }
    const std::optional<apdu::Parts> parts = apdu::parse(command);
    std::optional<CardRequest> request;
    std::optional<sle4442::Request> chipRequest;
    // Stays empty for an APDU that does not parse or has another class byte; such a one meets only
    // faults without a target.
    std::optional<ApduKind> kind;
    if (parts && parts->cla == apdu::kClass && m_chip) {
        chipRequest = sle4442::request(*parts);
        kind = kindOf(chipRequest->op);
    } else if (parts && parts->cla == apdu::kClass) {
        request = m_family.request(*parts);
        kind = kindOf(request->kind);
    }
    const std::optional<ApduFault> fault = m_faults.due(
        [&kind](const ApduFault& f) { return !f.target || (kind && *kind == *f.target); });
    const bool tear = fault && fault->kind == ApduFault::Kind::Tear;
    if (fault) {
        switch (fault->kind) {
        case ApduFault::Kind::Status:
            r.bytes = apdu::answer(fault->sw);
            return r;
        case ApduFault::Kind::Silent:
            r.outcome = Outcome::Silent;
            return r;
        case ApduFault::Kind::Pull:
            // Contact is lost before the command runs, so the memory stays as it was. A tear loses
            // it afterwards, and what the command did until then is kept.
            m_inContact = false;
            r.outcome = Outcome::Pulled;
            return r;
        case ApduFault::Kind::Tear:
        case ApduFault::Kind::Short:
        case ApduFault::Kind::SplitAtStart:
            break; // the APDU is carried out, as the fault changes it
        }
    }
    if (!parts)
        r.bytes = apdu::answer(apdu::kWrongLength);
    else if (chipRequest)
        r.bytes = runChip(*chipRequest, fault);
    else if (!request)
        r.bytes = apdu::answer(apdu::kUnknownClass);
    else
        r.bytes = run(*request, fault);
    // Has to be taken before a tear clears the answer below, so that a torn write which reached
    // the card still sets wrote.
    r.wrote = kind == ApduKind::Write && apdu::statusWord(r.bytes) == apdu::kOk;
    if (tear) {
        m_inContact = false;
        r.bytes.clear();
        r.outcome = Outcome::Pulled;
    }
    return r;
}

QByteArray MemoryCardReader::run(const CardRequest& request, const std::optional<ApduFault>& fault)
{
    const auto is = [&fault](ApduFault::Kind kind) { return fault && fault->kind == kind; };
    if (request.kind == Kind::Unknown)
        return apdu::answer(apdu::kUnknownIns);
    // Handled ahead of the selection check, because it is what sets the selection. The restart
    // also takes the page size back to its default, so a page size command belongs after this one.
    if (request.kind == Kind::SelectType) {
        if (request.refusal != 0)
            return apdu::answer(request.refusal);
        restart();
        m_typeSelected = true;
        ++counts.select;
        return apdu::answer(apdu::kOk);
    }
    // Selection is judged before the request's own refusal, so a bad read before selecting answers
    // 69 85, not its own error word.
    if (!m_typeSelected)
        return apdu::answer(apdu::kNotSelected);
    if (request.refusal != 0)
        return apdu::answer(request.refusal);
    switch (request.kind) {
    case Kind::PageSize:
        m_pageSize = request.length;
        ++counts.pageSize;
        return apdu::answer(apdu::kOk);
    case Kind::Read:
        return readAnswer(request.address, request.length, fault);
    case Kind::Write:
        if (const std::uint16_t refused = pastEnd(request.address, request.length); refused != 0)
            return apdu::answer(refused);
        ++counts.write;
        // The family may decline a write, yet the answer is 90 00 either way, so the caller cannot
        // tell from it.
        if (m_family.takesWrite(request, m_state.get())) {
            counts.writtenBytes += request.length;
            pageWrite(request.address, request.data, is(ApduFault::Kind::Tear),
                      is(ApduFault::Kind::SplitAtStart));
        }
        return apdu::answer(apdu::kOk);
    case Kind::Own:
        return m_family.answerOwn(request, *m_memory, m_state.get());
    case Kind::SelectType:
    case Kind::Unknown:
        break;
    }
    return apdu::answer(apdu::kUnknownIns);
}

QByteArray MemoryCardReader::readAnswer(int address, int length,
                                        const std::optional<ApduFault>& fault)
{
    if (const std::uint16_t refused = pastEnd(address, length); refused != 0)
        return apdu::answer(refused);
    ++counts.read;
    // The answer comes up short but still ends in 90 00: a read of 16 bytes that meets "short 4"
    // gives 4 data bytes.
    if (fault && fault->kind == ApduFault::Kind::Short)
        length = std::min(length, fault->bytes);
    const int size = int(m_memory->size());
    // Bytes past the end keep this FF unless the card wraps. On a 256-byte image, 4 bytes from
    // address 254 give bytes 254 and 255, then FF FF, or bytes 0 and 1 when it wraps.
    QByteArray data(length, '\xFF');
    for (int i = 0; i < length; ++i) {
        const int at = address + i;
        if (at < size || m_end == CardEnd::Wraps)
            data[i] = m_memory->at(at % size);
    }
    return apdu::answer(apdu::kOk, data);
}

QByteArray MemoryCardReader::runChip(const sle4442::Request& request,
                                     const std::optional<ApduFault>& fault)
{
    const bool torn = fault && fault->kind == ApduFault::Kind::Tear;
    if (request.op == Op::Unknown)
        return apdu::answer(apdu::kUnknownIns);
    if (request.op == Op::SelectType) {
        if (request.refusal != 0)
            return apdu::answer(request.refusal);
        restart(); // the reader powers the card down and up
        m_typeSelected = true;
        ++counts.select;
        return apdu::answer(apdu::kOk);
    }
    if (!m_typeSelected)
        return apdu::answer(apdu::kNotSelected);
    if (request.refusal != 0)
        return apdu::answer(request.refusal);
    switch (request.op) {
    case Op::Read:
        return readAnswer(request.address, request.length, fault);
    case Op::Write:
        if (const std::uint16_t refused = pastEnd(request.address, request.length); refused != 0)
            return apdu::answer(refused);
        ++counts.write;
        // Byte by byte, as the chip updates its memory; torn after the first.
        for (int i = 0; i < (torn ? 1 : request.length); ++i) {
            // Counted only when update returns true; the write answers 90 00 whatever it returns.
            if (m_chip->update(*m_memory, request.address + i, request.data.at(i)))
                ++counts.writtenBytes;
        }
        return apdu::answer(apdu::kOk);
    case Op::PresentCode:
        ++counts.code;
        break;
    case Op::ReadCounter:
        ++counts.counter;
        break;
    default:
        ++counts.other;
        break;
    }
    return m_chip->answer(request, *m_memory, torn);
}

std::uint16_t MemoryCardReader::pastEnd(int address, int length) const
{
    // Ending exactly at the last byte is allowed: with 256 bytes, 250 + 6 passes and 250 + 7 does
    // not. Cards that wrap or read FF get 0 as well, and the callers deal with the excess.
    if (address + length <= m_memory->size())
        return 0;
    switch (m_end) {
    case CardEnd::Refused:
        return apdu::kOutOfCard;
    case CardEnd::NotFound:
        return apdu::kNotFound;
    case CardEnd::Wraps:
    case CardEnd::ReadsFF:
        break;
    }
    return 0;
}

void MemoryCardReader::pageWrite(int address, const QByteArray& data, bool firstOnly,
                                 bool fromStart)
{
    QByteArray& memory = *m_memory;
    const int size = int(memory.size());
    const int end = address + int(data.size());
    // Two page sizes meet here: m_pageSize, by which the data is cut into page writes, and this
    // one, within which the card's address counter rolls over. Where a cut piece crosses the end
    // of a card page, its remaining bytes land at the start of that same page.
    const int chip = m_family.profile().sizeFor(size).pageBytes;
    int done = 0;
    while (done < data.size()) {
        const int start = address + done;
        // With both pages 8 bytes long and 10 bytes written from address 5, the first cut falls at
        // 5 + 8 - 5 = 8, giving pieces of 3 and 7 bytes. Counted from the start address it falls
        // at 13, so the bytes meant for 8 to 12 roll over to 0 to 4.
        const int pagesFrom = fromStart ? address : 0;
        const int chunkEnd =
            m_pageSize == 0 ? end
                            : std::min(end, start + m_pageSize - (start - pagesFrom) % m_pageSize);
        // One page write at the address the chip takes (modulo its size): its address counter
        // rolls over inside its own page.
        const int first = start % size;
        const int page = chip == 0 ? 0 : first - first % chip;
        // A card that does not wrap drops the bytes past its end.
        for (int a = start; a < chunkEnd && (a < size || m_end == CardEnd::Wraps); ++a) {
            const int at = first + (a - start);
            memory[chip == 0 ? at % size : page + (at - page) % chip] = data.at(a - address);
        }
        done = chunkEnd - address;
        // A torn write leaves the first piece in memory and the rest unwritten.
        if (firstOnly)
            return;
    }
}

QString MemoryCardReader::armFault(const QStringList& words)
{
    const std::optional<faultplan::Words> w = faultplan::split(words);
    const auto target = std::find_if(kTargetWords.begin(), kTargetWords.end(), [&](const auto& t) {
        return w && w->target == QLatin1String(t.first);
    });
    // Words that do not split match no target either, so past this point w holds a value.
    if (target == kTargetWords.end())
        return QLatin1String(faultplan::kBadFault);
    ApduFault f;
    f.target = target->second;
    f.nthCall = w->nthCall;
    const std::optional<ApduFault::Kind> kind = faultplan::kindOf<ApduFault::Kind>(kKindWords, *w);
    if (!kind || !meets(*kind, f.target))
        return QLatin1String(faultplan::kBadKind);
    f.kind = *kind;
    if (f.kind == ApduFault::Kind::Status) {
        bool ok = false;
        const uint sw = w->value->toUInt(&ok, 16);
        // Four characters are required, so "sw 9000" is taken and "sw 900" is not.
        if (!ok || w->value->size() != 4)
            return QStringLiteral("ERR bad status word");
        f.sw = std::uint16_t(sw);
    }
    if (f.kind == ApduFault::Kind::Short) {
        bool ok = false;
        f.bytes = w->value->toInt(&ok);
        if (!ok || f.bytes < 0 || f.bytes > apdu::kMaxBytes)
            return QStringLiteral("ERR bad byte count");
    }
    injectFault(f);
    return QLatin1String(faultplan::kArmed);
}
