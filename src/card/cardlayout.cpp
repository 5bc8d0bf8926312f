/*
 * Builds and checks the header that opens a card's layout, and makes the full image of a newly
 * formatted card. Encoding and decoding share one check sum routine and one size per format, so
 * both sides agree on what a valid header is. Reading goes in steps: the magic test proves there
 * are enough bytes, then the fields are judged, and examine sorts the result for its caller.
 */
#include "cardlayout.h"

#include "bytes.h"

#include <algorithm>

namespace cardlayout {

namespace {

std::uint8_t at(const QByteArray& bytes, int i)
{
    return std::uint8_t(bytes.at(i));
}

// Covers only the bytes before kCheckAt, so the stored check never enters its own sum.
std::uint16_t checkOf(const QByteArray& header)
{
    return bytes::crc16(header.constData(), std::size_t(kCheckAt));
}

bool hasMagic(const QByteArray& bytes)
{
    // Later field reads rely on this length test; a short or empty read ends here.
    if (bytes.size() < kHeaderBytes)
        return false;
    for (std::size_t i = 0; i < kMagic.size(); ++i) {
        if (at(bytes, kMagicAt + int(i)) != kMagic[i])
            return false;
    }
    return true;
}

// Why the header at the start of `bytes`, which begin with the magic, is not a valid one.
HeaderFault faultOf(const QByteArray& bytes)
{
    // The check comes first, so a damaged version or format byte is reported as Check; the later
    // faults mean the sum matched but the values are not accepted.
    if (bytes::getLe(bytes, kCheckAt, 2) != checkOf(bytes))
        return HeaderFault::Check;
    if (at(bytes, kVersionAt) != kVersion)
        return HeaderFault::Version;
    const std::uint8_t format = at(bytes, kFormatAt);
    // Tested before the cast below, so sizeOf never gets a value outside the range.
    if (format < std::uint8_t(Format::Customer) || format > std::uint8_t(Format::Master))
        return HeaderFault::Format;
    if (int(bytes::getLe(bytes, kSizeAt, 2)) != sizeOf(Format(format)))
        return HeaderFault::Size;
    return HeaderFault::None;
}

// Item bytes as a new card has them: a kind of data not named here starts as zero bytes (a
// number 0, no flags), so every new kind must be named, once, with its fresh bytes.
QByteArray freshItem(const commands::Layout& l)
{
    // Without a default label, the compiler's switch warning can point out a kind that is not
    // named.
    switch (l.data) {
    case commands::Data::ExpiryDate:
        return QByteArray(kFreshExpiryDate.data(), l.itemBytes);
    case commands::Data::CustomerName:
    case commands::Data::Nip:
        return QByteArray(l.itemBytes, ' ');
    case commands::Data::StatusByte:
    case commands::Data::CardNumber:
    case commands::Data::PointsRecord:
    case commands::Data::Gift:
    case commands::Data::DiscountRow:
    case commands::Data::PointValue:
    case commands::Data::Configuration:
    case commands::Data::TransferSelection:
        break;
    }
    return QByteArray(l.itemBytes, '\0');
}

} // namespace

QByteArray encodeHeader(const Header& header)
{
    QByteArray out(kHeaderBytes, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(out.data());
    std::copy(kMagic.begin(), kMagic.end(), p + kMagicAt);
    p[kVersionAt] = kVersion;
    p[kFormatAt] = std::uint8_t(header.format);
    bytes::putLe(header.network, p + kNetworkAt, 2);
    bytes::putLe(std::uint64_t(sizeOf(header.format)), p + kSizeAt, 2);
    // Must come last: the sum covers the fields filled in above.
    bytes::putLe(checkOf(out), p + kCheckAt, 2);
    return out;
}

std::optional<Header> decodeHeader(const QByteArray& bytes)
{
    if (!hasMagic(bytes) || faultOf(bytes) != HeaderFault::None)
        return std::nullopt;
    Header h;
    h.format = Format(at(bytes, kFormatAt));
    h.network = std::uint16_t(bytes::getLe(bytes, kNetworkAt, 2));
    return h;
}

// Marks a card whose formatting is under way. No check sum is computed; examine knows this state
// by the version byte, once decodeHeader has turned it down.
QByteArray formattingHeader()
{
    QByteArray out(kHeaderBytes, '\xFF');
    std::copy(kMagic.begin(), kMagic.end(), out.begin() + kMagicAt);
    out[kVersionAt] = char(kFormattingVersion);
    return out;
}

Found examine(const QByteArray& bytes)
{
    Found found;
    if (hasMagic(bytes)) {
        if (const std::optional<Header> header = decodeHeader(bytes)) {
            found.held = Found::Held::Header;
            found.header = *header;
        } else if (at(bytes, kVersionAt) != kFormattingVersion) {
            found.held = Found::Held::BrokenHeader;
            found.fault = faultOf(bytes);
            found.version = at(bytes, kVersionAt);
            found.formatByte = at(bytes, kFormatAt);
            found.network = std::uint16_t(bytes::getLe(bytes, kNetworkAt, 2));
        }
        // Returns even for the formatting mark, which leaves found at its defaults, so the magic
        // is never reported as foreign data.
        return found;
    }
    // FFh and 00h both count as blank: FF 00 41 gives dataAt 2, while an empty or wholly blank
    // read leaves the defaults.
    const auto data = std::find_if(bytes.begin(), bytes.end(), [](char c) {
        return std::uint8_t(c) != 0xFF && std::uint8_t(c) != 0x00;
    });
    if (data != bytes.end()) {
        found.held = Found::Held::Data;
        found.dataAt = int(data - bytes.begin());
    }
    return found;
}

QByteArray formattedImage(const Header& header, const Tables& tables)
{
    QByteArray image(sizeOf(header.format), '\xFF');
    image.replace(0, kHeaderBytes, encodeHeader(header));
    forEachItem(
        kindOf(header.format),
        [&](const commands::Layout& l, int i) {
            // The fresh bytes are exactly itemBytes long, so the image keeps its size and later
            // items their addresses; bytes outside the header and items stay FFh.
            image.replace(addressOf(l.data, i, tables), l.itemBytes, freshItem(l));
        },
        tables);
    return image;
}

} // namespace cardlayout
