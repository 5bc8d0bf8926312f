#include "memorycardreader.h"

#include "pcsc/families/cardfamilies.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using Kind = CardRequest::Kind;

// The kinds of APDU a fault counts, in the command language's words.
constexpr std::array<std::pair<const char*, std::optional<Kind>>, 5> kTargetWords{{
    {"any", std::nullopt},
    {"select", Kind::SelectType},
    {"page", Kind::PageSize},
    {"read", Kind::Read},
    {"write", Kind::Write},
}};

// The kinds of fault: "sw HHHH", "silent", "pull", "tear".
constexpr std::array<faultplan::KindWord<ApduFault::Kind>, 4> kKindWords{{
    {"sw", ApduFault::Kind::Status, true},
    {"silent", ApduFault::Kind::Silent, false},
    {"pull", ApduFault::Kind::Pull, false},
    {"tear", ApduFault::Kind::Tear, false},
}};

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
    m_pageSize = m_family.profile().writePageBytes;
    if (m_state)
        m_family.restart(*m_state);
}

void MemoryCardReader::insertImage(const QByteArray& image)
{
    m_memory = image;
    m_state = m_family.newState();
    m_inContact = true;
    ++m_insertions;
    counts = {};
    restart();
}

void MemoryCardReader::removeCard()
{
    m_memory.reset();
    m_state.reset();
    m_inContact = false;
    restart();
}

MemoryCardReader::Response MemoryCardReader::transmit(const QByteArray& command)
{
    Response r;
    if (!inContact()) {
        r.outcome = Outcome::Silent;
        return r;
    }
    const std::optional<apdu::Parts> parts = apdu::parse(command);
    std::optional<CardRequest> request;
    if (parts && parts->cla == apdu::kClass)
        request = m_family.request(*parts);
    const std::optional<ApduFault> fault = m_faults.due([&request](const ApduFault& f) {
        return !f.target || (request && request->kind == *f.target);
    });
    const bool tear = fault && fault->kind == ApduFault::Kind::Tear;
    if (fault && !tear) {
        switch (fault->kind) {
        case ApduFault::Kind::Status:
            r.bytes = apdu::answer(fault->sw);
            return r;
        case ApduFault::Kind::Silent:
            r.outcome = Outcome::Silent;
            return r;
        case ApduFault::Kind::Pull:
        case ApduFault::Kind::Tear:
            break;
        }
        m_inContact = false;
        r.outcome = Outcome::Pulled;
        return r;
    }
    if (!parts)
        r.bytes = apdu::answer(apdu::kWrongLength);
    else if (!request)
        r.bytes = apdu::answer(apdu::kUnknownClass);
    else
        r.bytes = run(*request, tear);
    r.wrote = request && request->kind == Kind::Write && apdu::statusWord(r.bytes) == apdu::kOk;
    if (tear) {
        m_inContact = false;
        r.bytes.clear();
        r.outcome = Outcome::Pulled;
    }
    return r;
}

QByteArray MemoryCardReader::run(const CardRequest& request, bool tear)
{
    if (request.kind == Kind::Unknown)
        return apdu::answer(apdu::kUnknownIns);
    if (request.kind == Kind::SelectType) {
        if (request.refusal != 0)
            return apdu::answer(request.refusal);
        restart();
        m_typeSelected = true;
        ++counts.select;
        return apdu::answer(apdu::kOk);
    }
    if (!m_typeSelected)
        return apdu::answer(apdu::kNotSelected);
    if (request.refusal != 0)
        return apdu::answer(request.refusal);
    const int size = int(m_memory->size());
    switch (request.kind) {
    case Kind::PageSize:
        m_pageSize = request.length;
        ++counts.pageSize;
        return apdu::answer(apdu::kOk);
    case Kind::Read:
        if (request.address + request.length > size)
            return apdu::answer(apdu::kOutOfCard);
        ++counts.read;
        return apdu::answer(apdu::kOk, m_memory->mid(request.address, request.length));
    case Kind::Write:
        if (request.address + request.length > size)
            return apdu::answer(apdu::kOutOfCard);
        ++counts.write;
        if (m_family.takesWrite(request, m_state.get())) {
            counts.writtenBytes += request.length;
            pageWrite(request.address, request.data, tear);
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

void MemoryCardReader::pageWrite(int address, const QByteArray& data, bool firstOnly)
{
    QByteArray& memory = *m_memory;
    const int end = address + int(data.size());
    const int chip = m_family.profile().sizeFor(int(memory.size())).pageBytes;
    int done = 0;
    while (done < data.size()) {
        const int start = address + done;
        const int chunkEnd =
            m_pageSize == 0 ? end : std::min(end, (start / m_pageSize + 1) * m_pageSize);
        // One page write: the chip's address counter rolls over inside its own page.
        const int page = chip == 0 ? 0 : start - start % chip;
        for (int a = start; a < chunkEnd; ++a)
            memory[chip == 0 ? a : page + (a - page) % chip] = data.at(a - address);
        done = chunkEnd - address;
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
    if (target == kTargetWords.end())
        return QLatin1String(faultplan::kBadFault);
    ApduFault f;
    f.target = target->second;
    f.nthCall = w->nthCall;
    const std::optional<ApduFault::Kind> kind = faultplan::kindOf<ApduFault::Kind>(kKindWords, *w);
    if (!kind || (*kind == ApduFault::Kind::Tear && f.target != Kind::Write))
        return QLatin1String(faultplan::kBadKind);
    f.kind = *kind;
    if (f.kind == ApduFault::Kind::Status) {
        bool ok = false;
        const uint sw = w->value->toUInt(&ok, 16);
        if (!ok || w->value->size() != 4)
            return QStringLiteral("ERR bad status word");
        f.sw = std::uint16_t(sw);
    }
    injectFault(f);
    return QLatin1String(faultplan::kArmed);
}
