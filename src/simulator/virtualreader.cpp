/*
 * Plays a card reader in memory: it encodes card values into a card's bytes, decodes them back,
 * and answers reader commands with faults injected on request. imageOf() and cardOf() are the two
 * directions and share item(), which ties each kind of data to its field. execute() logs the call,
 * asks m_faults whether a fault is due, and then answers with that fault or passes the command to
 * m_engine. The card is held in m_memory as bytes, not values, so insertCard() encodes first and
 * card() decodes afresh on each call.
 */
#include "virtualreader.h"

#include "card/bytes.h"
#include "card/cardlayout.h"

#include <QDate>

#include <algorithm>

namespace {

using commands::Data;
using commands::Layout;

// The kinds of fault in the command language: "code N", "silent", "garbage", "gone", "corrupt".
constexpr std::array<faultplan::KindWord<Fault::Kind>, 5> kKindWords{{
    {"code", Fault::Kind::Code, true},
    {"silent", Fault::Kind::Silent, false},
    {"garbage", Fault::Kind::Garbage, false},
    {"gone", Fault::Kind::PortGone, false},
    {"corrupt", Fault::Kind::Corrupt, false},
}};

template <std::size_t N> void store(std::array<std::uint8_t, N>& a, const QByteArray& data)
{
    // Copies exactly N bytes without looking at the length, so `data` must hold at least N.
    std::copy_n(reinterpret_cast<const std::uint8_t*>(data.constData()), N, a.begin());
}

// A field kept as the card's bytes: takes `written` when given, gives the bytes.
template <std::size_t N>
QByteArray raw(std::array<std::uint8_t, N>& field, const QByteArray* written)
{
    if (written)
        store(field, *written);
    return QByteArray(reinterpret_cast<const char*>(field.data()), int(N));
}

// A number of `width` bytes on the card: takes `written` when given, gives the bytes.
template <typename T> QByteArray number(T& field, int width, const QByteArray* written)
{
    if (written)
        field = static_cast<T>(bytes::getLe(*written, 0, width));
    // The low byte comes first: 500 in a width of 4 gives F4 01 00 00.
    return bytes::toLeBytes(field, width);
}

// Item `index` (from 0) of one kind of data in the bytes the commands carry: takes `written`
// when given, gives the item's bytes.
QByteArray item(VirtualCard& card, const Layout& l, int index, const QByteArray* written)
{
    // Reading and writing go through the same switch, so the encoder and the decoder cannot
    // disagree about a field. `index` matters only for points, gifts and discount rows, and must
    // lie within their arrays, as it is not checked here.
    CustomerMemory& c = card.customer;
    ServiceMemory& s = card.service;
    switch (l.data) {
    case Data::CardNumber:
        return raw(c.number, written);
    case Data::ExpiryDate:
        return raw(c.expiry, written);
    case Data::CustomerName:
        return raw(c.name, written);
    case Data::Nip:
        return raw(c.nip, written);
    case Data::PointsRecord:
        return number(c.points[index], l.itemBytes, written);
    case Data::Gift:
        return number(s.gifts[index], l.itemBytes, written);
    case Data::DiscountRow: {
        // The range end, then the percent byte.
        const int endBytes = l.itemBytes - 1;
        // The percent byte is split off because number() reads from the start of what it is given.
        // With five bytes to an item, a row ending at 500 with 10 percent is F4 01 00 00 0A.
        const QByteArray percent = written ? written->mid(endBytes) : QByteArray();
        return number(s.rowEnd[index], endBytes, written) +
               number(s.percent[index], 1, written ? &percent : nullptr);
    }
    case Data::PointValue:
        return number(s.pointValue, l.itemBytes, written);
    case Data::Configuration:
        return raw(s.configuration, written);
    case Data::TransferSelection:
        return raw(s.transfer, written);
    case Data::StatusByte:
        break;
    }
    // The status byte has no field in VirtualCard, so it gives no bytes and ignores `written`.
    return {};
}

std::optional<cardlayout::Format> layoutFormat(VirtualCard::Format format)
{
    switch (format) {
    case VirtualCard::Format::Customer:
        return cardlayout::Format::Customer;
    case VirtualCard::Format::Service:
        return cardlayout::Format::Service;
    case VirtualCard::Format::Master:
        return cardlayout::Format::Master;
    case VirtualCard::Format::Unrecognised:
        break;
    }
    return std::nullopt;
}

VirtualCard::Format cardFormat(cardlayout::Format format)
{
    switch (format) {
    case cardlayout::Format::Customer:
        return VirtualCard::Format::Customer;
    case cardlayout::Format::Service:
        return VirtualCard::Format::Service;
    case cardlayout::Format::Master:
        return VirtualCard::Format::Master;
    }
    return VirtualCard::Format::Unrecognised;
}

} // namespace

QByteArray VirtualReader::imageOf(const VirtualCard& card, std::uint16_t network)
{
    // A format without a layout returns with this fill untouched, which is how an unformatted card
    // looks.
    QByteArray image(kFamily.largest(), '\xFF');
    const std::optional<cardlayout::Format> format = layoutFormat(card.format);
    if (!format)
        return image;
    // Differs from `network` for every value, since the cast wraps 65535 to 0.
    const auto other = std::uint16_t(network + 1);
    const cardlayout::Header header{*format, card.networkCorrect ? network : other};
    const int start = kFamily.layoutStart;
    image.replace(start, cardlayout::sizeOf(*format), cardlayout::formattedImage(header));
    // item() takes a card it may write to, even when it only reads, hence the copy of the const
    // argument.
    VirtualCard values = card;
    // Each item must give exactly l.itemBytes bytes. QByteArray::replace() would otherwise change
    // the image's length and shift everything behind the item.
    cardlayout::forEachItem(cardlayout::kindOf(*format), [&](const Layout& l, int i) {
        image.replace(start + cardlayout::addressOf(l.data, i), l.itemBytes,
                      item(values, l, i, nullptr));
    });
    return image;
}

VirtualCard VirtualReader::cardOf(const QByteArray& image, std::uint16_t network)
{
    VirtualCard card;
    card.format = VirtualCard::Format::Unrecognised;
    const int start = kFamily.layoutStart;
    const std::optional<cardlayout::Header> header = cardlayout::decodeHeader(image.mid(start));
    // Keeps the item reads below inside the image. A service card cut to 256 bytes may still have
    // a good header, but its 300 gifts cannot fit, so it stays Unrecognised.
    if (!header || image.size() < start + cardlayout::sizeOf(header->format))
        return card;
    card.format = cardFormat(header->format);
    // The items are decoded for a foreign network too. The caller has to look at networkCorrect,
    // as SimulatorControl::keepCard() does.
    card.networkCorrect = header->network == network;
    cardlayout::forEachItem(cardlayout::kindOf(header->format), [&](const Layout& l, int i) {
        const QByteArray bytes = image.mid(start + cardlayout::addressOf(l.data, i), l.itemBytes);
        (void)item(card, l, i, &bytes);
    });
    return card;
}

void VirtualReader::insertCard(const VirtualCard& card)
{
    insertImage(imageOf(card, cardNetwork()));
}

const VirtualCard VirtualReader::card() const
{
    // An empty reader gives an empty image, which decodes as Unrecognised. The result is a copy,
    // so a changed card takes effect only through insertCard().
    return cardOf(m_memory.image().value_or(QByteArray()), cardNetwork());
}

void VirtualReader::insertImage(const QByteArray& image)
{
    m_memory.insert(image);
}

void VirtualReader::removeCard()
{
    m_memory.remove();
}

bool VirtualReader::setReaderServiceMode(bool on)
{
    setServiceMode(on);
    // True tells SimulatorControl that this reader has a service mode; false would become an error
    // answer there.
    return true;
}

StatusCzytnika VirtualReader::status() const
{
    // execute() honours the same override for the status command, so both ways of asking agree.
    if (statusOverride)
        return *statusOverride;
    StatusCzytnika s = 0;
    (void)m_engine.status(s); // an image in the process cannot fail
    return s;
}

VirtualReader::Answer VirtualReader::execute(std::uint8_t command, const QByteArray& sent)
{
    // Logged before any fault is looked at, so calls that fail are in the log too.
    log.push_back({command, sent});

    // A fault with command 0 matches whichever command comes.
    const std::optional<Fault> due =
        m_faults.due([command](const Fault& f) { return f.command == 0 || f.command == command; });
    Answer a;
    const bool corrupt = due && due->kind == Fault::Kind::Corrupt;
    // Faults other than Corrupt return before the engine runs, so a write that fails this way
    // leaves the card's memory as it was.
    if (due && !corrupt) {
        if (due->kind == Fault::Kind::Code)
            a.code = due->code;
        else
            a.transportFault = due->kind;
        return a;
    }
    if (statusOverride && command == commands::kStatus.number && sent.isEmpty()) {
        a.data = QByteArray(1, char(*statusOverride));
        return a;
    }

    // A corrupting fault spoils the first byte of the item's data on its way: the data a write
    // sends after the item number, or the data a read answers.
    const commands::Command* c = commands::find(command);
    const bool write = c != nullptr && c->access == commands::Access::Write;
    QByteArray toCard = sent;
    // The item number is skipped so that the right item gets wrong data. With one number byte, 03
    // 64 becomes 03 65: item 3 is still the target, but 65h is stored.
    const int first = write ? c->layout().numberBytes : 0;
    if (corrupt && write && toCard.size() > first)
        toCard[first] = char(toCard.at(first) ^ 0x01);
    const ReaderEngine::Answer e = m_engine.execute(command, toCard);
    a.code = e.code;
    a.data = e.data;
    // Only the answer is spoiled here; the card keeps the right bytes, and a later read without a
    // fault gives them.
    if (corrupt && !write && !a.data.isEmpty())
        a.data[0] = char(a.data.at(0) ^ 0x01);
    return a;
}

void VirtualReader::injectFault(const Fault& f)
{
    m_faults.arm(f);
}

void VirtualReader::clearFaults()
{
    m_faults.clear();
}

QString VirtualReader::armFault(const QStringList& words)
{
    const std::optional<faultplan::Words> w = faultplan::split(words);
    if (!w)
        return QLatin1String(faultplan::kBadFault);
    Fault f;
    bool ok = true;
    // toInt() also gives 0 for a word that is no number, so `ok` is tested below before 0 may
    // stand for "any".
    f.command = w->target == QLatin1String("any") ? 0 : w->target.toInt(&ok);
    f.nthCall = w->nthCall;
    if (!ok || f.command < 0 || f.command > 255)
        return QLatin1String(faultplan::kBadFault);
    const std::optional<Fault::Kind> kind = faultplan::kindOf<Fault::Kind>(kKindWords, *w);
    if (!kind)
        return QLatin1String(faultplan::kBadKind);
    f.kind = *kind;
    if (f.kind == Fault::Kind::Code) {
        // Relies on kindOf() to let "code" through only with a value, as its entry in kKindWords
        // asks; `value` is not tested again.
        const int code = w->value->toInt(&ok);
        if (!ok || code < 0 || code > 255)
            return QStringLiteral("ERR bad code");
        f.code = std::uint8_t(code);
    }
    injectFault(f);
    return QLatin1String(faultplan::kArmed);
}

VirtualCard VirtualReader::sampleCustomerCard()
{
    VirtualCard card;
    card.format = VirtualCard::Format::Customer;
    CustomerMemory& m = card.customer;

    // Five bytes hold numbers up to 1099511627775. This one is 1CBE991A14h and lies on the card as
    // 14 1A 99 BE 1C.
    m.number = bytes::toLe<5>(123456789012ULL);

    // About a year ahead, but never past the end of this century (the card keeps yy only).
    const QDate today = QDate::currentDate();
    QDate expiry = today.addYears(1);
    // In 2099 a year ahead is 2100, and 21 differs from 20, so the date becomes 31 December 2099,
    // stored as 991231. Stored as 00, the year would lose its century.
    if (expiry.year() / 100 != today.year() / 100)
        expiry = QDate(today.year(), 12, 31);
    store(m.expiry, expiry.toString(QStringLiteral("yyMMdd")).toLatin1());

    // "JAN KOWALSKI ŁÓDŹ" in code page 852.
    m.name.fill(' ');
    // The D is written as 44h because a plain D straight after \xE0 would be read as one more hex
    // digit of that escape.
    const QByteArray name = QByteArray("JAN KOWALSKI ") + "\x9D\xE0\x44\x8D";
    std::copy(name.begin(), name.end(), m.name.begin());

    store(m.nip, QByteArray("123-456-78-90"));
    m.points = {100, 2500, 0, 7, 123456, 0, 42, 999999999};
    return card;
}

VirtualCard VirtualReader::blankCustomerCard()
{
    // Decoding a formatted image gives the values a freshly formatted card really holds. Network 0
    // on both sides makes networkCorrect true. formattedImage() begins with the header while
    // cardOf() skips layoutStart bytes, so this depends on that start being 0.
    return cardOf(cardlayout::formattedImage({cardlayout::Format::Customer, 0}), 0);
}

VirtualCard VirtualReader::sampleServiceCard()
{
    VirtualCard card;
    card.format = VirtualCard::Format::Service;
    ServiceMemory& m = card.service;
    // Rows and gifts not set here keep the values ServiceMemory starts with.
    m.rowEnd[0] = 100;
    m.percent[0] = 5;
    m.rowEnd[1] = 500;
    m.percent[1] = 10;
    m.rowEnd[2] = 999999999;
    m.percent[2] = 15;
    m.gifts[0] = 50;
    m.gifts[1] = 120;
    m.gifts[9] = 2500;
    // FFFFFFh, the largest number that fits in three bytes.
    m.gifts[149] = 16777215;
    m.gifts[299] = 999999;
    m.pointValue = 10;
    // Discount on, active record 2; the high bits belong to the till and must survive writes.
    m.configuration = {0xA1, 0x52};
    // All four data sets selected, plus high bits; byte 1 is not 1, as on a fresh card.
    m.transfer = {0x00, 0xAF};
    return card;
}
