#include "virtualreader.h"

#include <QDate>

#include <algorithm>

namespace {

enum class Rodzaj
{
    Status,
    Klienta,
    Serwisowa,
    Nieznana
};

Rodzaj rodzajRozkazu(std::uint8_t command)
{
    switch (command) {
    case 1:
        return Rodzaj::Status;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 20:
    case 21:
        return Rodzaj::Klienta;
    default:
        return command >= 10 && command <= 19 ? Rodzaj::Serwisowa : Rodzaj::Nieznana;
    }
}

// Bytes the reader expects with each command; the rest carry nothing.
int dlugoscNadawania(std::uint8_t command)
{
    switch (command) {
    case 5:
    case 11:
        return 1;
    case 6:
    case 9:
    case 15:
        return 5;
    case 7:
    case 16:
        return 6;
    case 8:
        return 32;
    case 21:
        return 13;
    case 10:
    case 17:
    case 18:
    case 19:
        return 2;
    default:
        return 0;
    }
}

QByteArray le(std::uint64_t value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::uint64_t zLe(const QByteArray& data, int from, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(static_cast<std::uint8_t>(data[from + i])) << (8 * i);
    return value;
}

template <std::size_t N> QByteArray bajty(const std::array<std::uint8_t, N>& a)
{
    return QByteArray(reinterpret_cast<const char*>(a.data()), int(N));
}

template <std::size_t N> void wpisz(std::array<std::uint8_t, N>& a, const QByteArray& data)
{
    std::copy_n(reinterpret_cast<const std::uint8_t*>(data.constData()), N, a.begin());
}

VirtualReader::Answer kod(KodBledu code)
{
    VirtualReader::Answer a;
    a.code = code;
    return a;
}

VirtualReader::Answer dane(QByteArray data)
{
    VirtualReader::Answer a;
    a.data = std::move(data);
    return a;
}

bool wZakresie(std::uint64_t n, std::uint64_t max)
{
    return n >= 1 && n <= max;
}

VirtualReader::Answer kartaKlienta(PamiecKartyKlienta& m, std::uint8_t command,
                                   const QByteArray& sent)
{
    switch (command) {
    case 2:
        return dane(bajty(m.numer));
    case 3:
        return dane(bajty(m.data));
    case 4:
        return dane(bajty(m.nazwa));
    case 20:
        return dane(bajty(m.nip));
    case 5: {
        const auto n = static_cast<std::uint8_t>(sent[0]);
        if (!wZakresie(n, 8))
            return kod(Kody::PozaZakresem);
        return dane(le(m.punkty[n - 1], 4));
    }
    case 6:
        wpisz(m.numer, sent);
        return dane({});
    case 7:
        wpisz(m.data, sent);
        return dane({});
    case 8:
        wpisz(m.nazwa, sent);
        return dane({});
    case 21:
        wpisz(m.nip, sent);
        return dane({});
    case 9: {
        const auto n = static_cast<std::uint8_t>(sent[0]);
        if (!wZakresie(n, 8))
            return kod(Kody::PozaZakresem);
        m.punkty[n - 1] = static_cast<std::uint32_t>(zLe(sent, 1, 4));
        return dane({});
    }
    default:
        return kod(Kody::PozaZakresem);
    }
}

VirtualReader::Answer kartaSerwisowa(PamiecKartySerwisowej& m, std::uint8_t command,
                                     const QByteArray& sent)
{
    switch (command) {
    case 10: {
        const auto k = zLe(sent, 0, 2);
        if (!wZakresie(k, 300))
            return kod(Kody::PozaZakresem);
        return dane(le(m.prezenty[k - 1], 3));
    }
    case 11: {
        const auto n = static_cast<std::uint8_t>(sent[0]);
        if (!wZakresie(n, 10))
            return kod(Kody::PozaZakresem);
        return dane(le(m.prog[n - 1], 4) + char(m.procent[n - 1]));
    }
    case 12:
        return dane(le(m.przelicznik, 2));
    case 13:
        return dane(bajty(m.konfiguracja));
    case 14:
        return dane(bajty(m.rozkaz));
    case 15: {
        const auto k = zLe(sent, 0, 2);
        if (!wZakresie(k, 300))
            return kod(Kody::PozaZakresem);
        m.prezenty[k - 1] = static_cast<std::uint32_t>(zLe(sent, 2, 3));
        return dane({});
    }
    case 16: {
        const auto n = static_cast<std::uint8_t>(sent[0]);
        if (!wZakresie(n, 10))
            return kod(Kody::PozaZakresem);
        m.prog[n - 1] = static_cast<std::uint32_t>(zLe(sent, 1, 4));
        m.procent[n - 1] = static_cast<std::uint8_t>(sent[5]);
        return dane({});
    }
    case 17:
        m.przelicznik = static_cast<std::uint16_t>(zLe(sent, 0, 2));
        return dane({});
    case 18:
        wpisz(m.konfiguracja, sent);
        return dane({});
    case 19:
        wpisz(m.rozkaz, sent);
        return dane({});
    default:
        return kod(Kody::PozaZakresem);
    }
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

std::uint8_t VirtualReader::status() const
{
    if (statusOverride)
        return *statusOverride;
    std::uint8_t s = m_serviceMode ? 0x80 : 0;
    if (!m_card)
        return s;
    s |= 0x01;
    switch (m_card->format) {
    case VirtualCard::Format::Klienta:
        s |= 0x02;
        break;
    case VirtualCard::Format::Serwis:
        s |= 0x04;
        break;
    case VirtualCard::Format::Master:
        s |= 0x08;
        break;
    case VirtualCard::Format::Nierozpoznany:
        break;
    }
    if (m_card->siecPoprawna)
        s |= 0x40;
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
    if (due) {
        if (due->kind == Fault::Kind::Code)
            return kod(due->code);
        Answer a;
        a.transportFault = due->kind;
        return a;
    }

    const Rodzaj rodzaj = rodzajRozkazu(command);
    if (rodzaj == Rodzaj::Nieznana)
        return kod(Kody::PozaZakresem);
    if (sent.size() != dlugoscNadawania(command))
        return kod(Kody::PozaZakresem);
    if (rodzaj == Rodzaj::Status)
        return dane(QByteArray(1, static_cast<char>(status())));

    if (!m_card)
        return kod(Kody::BrakKarty);
    const auto wymagany =
        rodzaj == Rodzaj::Klienta ? VirtualCard::Format::Klienta : VirtualCard::Format::Serwis;
    if (m_card->format != wymagany)
        return kod(Kody::InnyTypKarty);
    if (!m_card->siecPoprawna)
        return kod(Kody::BlednaSiec);

    return rodzaj == Rodzaj::Klienta ? kartaKlienta(m_card->klient, command, sent)
                                     : kartaSerwisowa(m_card->serwis, command, sent);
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
    card.format = VirtualCard::Format::Klienta;
    PamiecKartyKlienta& m = card.klient;

    const std::uint64_t numer = 123456789012ULL;
    for (std::size_t i = 0; i < m.numer.size(); ++i)
        m.numer[i] = static_cast<std::uint8_t>(numer >> (8 * i));

    // About a year ahead, but never past the end of this century (the card keeps yy only).
    const QDate dzis = QDate::currentDate();
    QDate waznosc = dzis.addYears(1);
    if (waznosc.year() / 100 != dzis.year() / 100)
        waznosc = QDate(dzis.year(), 12, 31);
    wpisz(m.data, waznosc.toString(QStringLiteral("yyMMdd")).toLatin1());

    // "JAN KOWALSKI ŁÓDŹ" in code page 852.
    m.nazwa.fill(' ');
    const QByteArray nazwa = QByteArray("JAN KOWALSKI ") + "\x9D\xE0\x44\x8D";
    std::copy(nazwa.begin(), nazwa.end(), m.nazwa.begin());

    wpisz(m.nip, QByteArray("123-456-78-90"));
    m.punkty = {100, 2500, 0, 7, 123456, 0, 42, 999999999};
    return card;
}

VirtualCard VirtualReader::sampleServiceCard()
{
    VirtualCard card;
    card.format = VirtualCard::Format::Serwis;
    PamiecKartySerwisowej& m = card.serwis;
    m.prog[0] = 100;
    m.procent[0] = 5;
    m.prog[1] = 500;
    m.procent[1] = 10;
    m.prog[2] = 999999999;
    m.procent[2] = 15;
    m.prezenty[0] = 50;
    m.prezenty[1] = 120;
    m.prezenty[9] = 2500;
    m.prezenty[149] = 16777215;
    m.prezenty[299] = 999999;
    m.przelicznik = 10;
    // Rabat on, active record 2; the high bits belong to the till and must survive writes.
    m.konfiguracja = {0xA1, 0x52};
    // All four data sets selected, plus high bits; byte 1 is not 1, as on a fresh card.
    m.rozkaz = {0x00, 0xAF};
    return card;
}
