#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The words of the command language that make a card with a security code (an SLE4442):
//   sle4442 [blank|customer|again] [code HEX6] [key HEX64] [tries N] [locked HEX8] [atr HEX]
// blank (the default): a new card as sold, every byte after the chip's header FFh, its code
// the transport code (FF FF FF unless `code`); customer: the wallet's customer card laid out
// on the SLE4442, with `key` formatted for that station key (a new identity, its key check,
// the code derived from both; `code` then gives the card another code), without one carrying no
// identity and the code `code` (FF FF FF unless given); again: the SLE4442 last in the reader,
// as it left (its code to be presented again), with whatever else the words change.
// `tries N`: the error counter's tries left (3, the default, to 0: locked for ever); `locked
// HEX8`: the bytes locked for ever, a 32-bit number whose bit n locks byte n (0000000F, bytes 0
// to 3, the chip's own, always); `atr HEX`: the answer to reset the reader reports, 3B 04 and
// the chip's header bytes 0 to 3 (A2 13 10 91 unless given; 3B 04 92 23 10 91 another header),
// or any other ATR of 2 to 33 bytes, reported as given over the header A2 13 10 91.
namespace protectedwords {

inline constexpr const char* kCardWord = "sle4442";
// The chip's header on common stock (bytes 0 to 3), the answer to reset a reader makes of a
// header (these two bytes, then the header); the code cards are sold with is
// cardprotection::kTransportCode.
inline const QByteArray kFactoryHeader("\xA2\x13\x10\x91", 4);
inline const QByteArray kAtrPrefix("\x3B\x04", 2);

struct Words
{
    enum class Kind
    {
        Blank,
        Customer,
        Again,
    };
    Kind kind = Kind::Blank;
    std::optional<QByteArray> code; // 3 bytes
    std::optional<QByteArray> key;  // 32 bytes
    std::optional<int> tries;
    std::optional<std::uint32_t> locked;
    std::optional<QByteArray> atr;
};

// The words after "sle4442"; empty for words of another shape (each word once, every value
// of its size).
[[nodiscard]] std::optional<Words> parse(const QStringList& words);
// `words` (a whole command or its card words) as an answer repeats them: the values of `code`
// and `key` as "**".
[[nodiscard]] QString shown(const QStringList& words);

} // namespace protectedwords
