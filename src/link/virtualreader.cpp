#include "virtualreader.h"

#include "bytes.h"

#include <QDate>

#include <algorithm>

namespace {

using commands::Data;
using commands::Layout;

template <std::size_t N> void store(std::array<std::uint8_t, N>& a, const QByteArray& data)
{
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
    return bytes::toLeBytes(field, width);
}

VirtualReader::Answer codeAnswer(KodBledu code)
{
    VirtualReader::Answer a;
    a.code = code;
    return a;
}

VirtualReader::Answer dataAnswer(QByteArray data)
{
    VirtualReader::Answer a;
    a.data = std::move(data);
    return a;
}

// Item `index` (from 0) of one kind of data in the bytes the commands carry: a write gives
// them in `written` (what follows the item number), a read takes the bytes returned.
QByteArray item(VirtualCard& card, const Layout& l, int index, const QByteArray* written)
{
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
    return {};
}

} // namespace

void VirtualReader::insertCard(const VirtualCard& card)
{
    m_card = card;
}

void VirtualReader::removeCard()
{
    m_card.reset();
}

StatusCzytnika VirtualReader::status() const
{
    if (statusOverride)
        return *statusOverride;
    StatusCzytnika s = m_serviceMode ? statusbyte::kServiceMode : 0;
    if (!m_card)
        return s;
    s |= statusbyte::kCard;
    switch (m_card->format) {
    case VirtualCard::Format::Customer:
        s |= statusbyte::kCustomerFormat;
        break;
    case VirtualCard::Format::Service:
        s |= statusbyte::kServiceFormat;
        break;
    case VirtualCard::Format::Master:
        s |= statusbyte::kMasterFormat;
        break;
    case VirtualCard::Format::Unrecognised:
        break;
    }
    if (m_card->networkCorrect)
        s |= statusbyte::kNetworkCorrect;
    return s;
}

VirtualReader::Answer VirtualReader::execute(std::uint8_t command, const QByteArray& sent)
{
    log.push_back({command, sent});

    // Every armed fault that matches counts the call; the first one due decides.
    std::optional<Fault> due;
    for (ArmedFault& armed : m_faults) {
        if (armed.fault.command != 0 && armed.fault.command != command)
            continue;
        ++armed.seen;
        if (!due && (armed.fault.nthCall == 0 || armed.fault.nthCall == armed.seen))
            due = armed.fault;
    }
    const bool corrupt = due && due->kind == Fault::Kind::Corrupt;
    if (due && !corrupt) {
        if (due->kind == Fault::Kind::Code)
            return codeAnswer(due->code);
        Answer a;
        a.transportFault = due->kind;
        return a;
    }

    const commands::Command* c = commands::find(command);
    if (c == nullptr || sent.size() != c->sendLen)
        return codeAnswer(kCodeOutOfRange);
    if (c->card == commands::CardKind::Status)
        return dataAnswer(QByteArray(1, static_cast<char>(status())));

    if (!m_card)
        return codeAnswer(kCodeNoCard);
    const auto wanted = c->card == commands::CardKind::Customer ? VirtualCard::Format::Customer
                                                                : VirtualCard::Format::Service;
    if (m_card->format != wanted)
        return codeAnswer(kCodeWrongCardKind);
    if (!m_card->networkCorrect)
        return codeAnswer(kCodeWrongNetwork);

    const Layout& l = c->layout();
    int index = 0;
    if (l.numberBytes > 0) {
        const std::uint64_t n = bytes::getLe(sent, 0, l.numberBytes);
        if (n < 1 || n > l.items)
            return codeAnswer(kCodeOutOfRange);
        index = int(n - 1);
    }
    // A corrupting fault spoils the first byte of the item's data on its way.
    const auto spoil = [corrupt](QByteArray data) {
        if (corrupt && !data.isEmpty())
            data[0] = char(data.at(0) ^ 0x01);
        return data;
    };
    if (c->access == commands::Access::Read)
        return dataAnswer(spoil(item(*m_card, l, index, nullptr)));
    const QByteArray written = spoil(sent.mid(l.numberBytes));
    (void)item(*m_card, l, index, &written);
    return dataAnswer({});
}

void VirtualReader::injectFault(const Fault& f)
{
    m_faults.push_back({f, 0});
}

void VirtualReader::clearFaults()
{
    m_faults.clear();
}

VirtualCard VirtualReader::sampleCustomerCard()
{
    VirtualCard card;
    card.format = VirtualCard::Format::Customer;
    CustomerMemory& m = card.customer;

    m.number = bytes::toLe<5>(123456789012ULL);

    // About a year ahead, but never past the end of this century (the card keeps yy only).
    const QDate today = QDate::currentDate();
    QDate expiry = today.addYears(1);
    if (expiry.year() / 100 != today.year() / 100)
        expiry = QDate(today.year(), 12, 31);
    store(m.expiry, expiry.toString(QStringLiteral("yyMMdd")).toLatin1());

    // "JAN KOWALSKI ŁÓDŹ" in code page 852.
    m.name.fill(' ');
    const QByteArray name = QByteArray("JAN KOWALSKI ") + "\x9D\xE0\x44\x8D";
    std::copy(name.begin(), name.end(), m.name.begin());

    store(m.nip, QByteArray("123-456-78-90"));
    m.points = {100, 2500, 0, 7, 123456, 0, 42, 999999999};
    return card;
}

VirtualCard VirtualReader::blankCustomerCard()
{
    VirtualCard card;
    card.format = VirtualCard::Format::Customer;
    CustomerMemory& m = card.customer;
    m.expiry.fill('0');
    m.name.fill(' ');
    m.nip.fill(' ');
    return card;
}

VirtualCard VirtualReader::sampleServiceCard()
{
    VirtualCard card;
    card.format = VirtualCard::Format::Service;
    ServiceMemory& m = card.service;
    m.rowEnd[0] = 100;
    m.percent[0] = 5;
    m.rowEnd[1] = 500;
    m.percent[1] = 10;
    m.rowEnd[2] = 999999999;
    m.percent[2] = 15;
    m.gifts[0] = 50;
    m.gifts[1] = 120;
    m.gifts[9] = 2500;
    m.gifts[149] = 16777215;
    m.gifts[299] = 999999;
    m.pointValue = 10;
    // Discount on, active record 2; the high bits belong to the till and must survive writes.
    m.configuration = {0xA1, 0x52};
    // All four data sets selected, plus high bits; byte 1 is not 1, as on a fresh card.
    m.transfer = {0x00, 0xAF};
    return card;
}
