#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

// The faults a simulated reader has armed, and the words that arm them: "fault TARGET NTH KIND
// [VALUE]" of the simulator's command language (CardSlot::armFault). The virtual reader and the
// emulated memory card reader each have their targets (a command number, a kind of APDU) and
// kinds; the shape of the words, the counting of calls and which fault a call meets are the
// same for both, and are here.
namespace faultplan {

inline constexpr const char* kArmed = "OK fault armed";
inline constexpr const char* kBadFault = "ERR bad fault";
inline constexpr const char* kBadKind = "ERR bad fault kind";

// The words after "fault": the target and the kind as given, NTH a whole number from 0.
struct Words
{
    QString target;
    int nthCall = 0; // 1-based count of the calls the target matches; 0: every one
    QString kind;
    std::optional<QString> value; // the fourth word
};

// `words` as TARGET NTH KIND [VALUE]; empty when they have another shape (kBadFault).
[[nodiscard]] std::optional<Words> split(const QStringList& words);

// A kind of fault in the words of the command language, and whether a value follows it.
template <typename Kind> struct KindWord
{
    const char* word;
    Kind kind;
    bool takesValue;
};

// The kind `words` name among `kinds`, with or without its value as the kind wants; empty for
// another word, or a value given where none goes or missing where one does (kBadKind).
template <typename Kind>
[[nodiscard]] std::optional<Kind> kindOf(std::span<const KindWord<Kind>> kinds, const Words& words)
{
    for (const KindWord<Kind>& k : kinds) {
        if (words.kind == QLatin1String(k.word) && k.takesValue == words.value.has_value())
            return k.kind;
    }
    return std::nullopt;
}

// The armed faults of one reader. Every armed fault whose target a call matches counts that
// call; a fault is due on the NTH call it counted (on every one for 0), and the first armed
// fault due decides what the call meets.
template <typename Fault> class Plan
{
public:
    void arm(const Fault& fault) { m_armed.push_back({fault, 0}); }
    void clear() { m_armed.clear(); }

    // The fault this call meets, if any; `matches(fault)` tells whether a fault's target is
    // this call's. The fault needs `int nthCall`.
    template <typename Matches> [[nodiscard]] std::optional<Fault> due(Matches&& matches)
    {
        std::optional<Fault> first;
        for (Armed& armed : m_armed) {
            if (!matches(armed.fault))
                continue;
            ++armed.seen;
            if (!first && (armed.fault.nthCall == 0 || armed.fault.nthCall == armed.seen))
                first = armed.fault;
        }
        return first;
    }

private:
    struct Armed
    {
        Fault fault;
        int seen = 0;
    };
    std::vector<Armed> m_armed;
};

} // namespace faultplan
