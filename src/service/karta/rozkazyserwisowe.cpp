// The service card's reader commands 10 to 19, one sequence each. Numbers go out and come
// back little-endian; each reply length is one more than the data bytes taken.

#include "service/stronaserwisowa.h"

#include "link/readerlink.h"

namespace {

// Service commands of the reader.
constexpr std::uint8_t RozkazCzytajPrezent = 10;
constexpr std::uint8_t RozkazCzytajPozycje = 11;
constexpr std::uint8_t RozkazCzytajPrzelicznik = 12;
constexpr std::uint8_t RozkazCzytajKonfiguracje = 13;
constexpr std::uint8_t RozkazCzytajRozkaz = 14;
constexpr std::uint8_t RozkazZapiszPrezent = 15;
constexpr std::uint8_t RozkazZapiszPozycje = 16;
constexpr std::uint8_t RozkazZapiszPrzelicznik = 17;
constexpr std::uint8_t RozkazZapiszKonfiguracje = 18;
constexpr std::uint8_t RozkazZapiszRozkaz = 19;

// Exchange form of a sequence: the bytes go out, nothing but the code is wanted back.
std::uint8_t wyslij(ReaderLink& czytnik, std::uint8_t rozkaz, const Buffer& wysylka,
                    std::uint8_t dlugosc)
{
    Buffer odpowiedz{};
    Buffer odpowiedz2{};
    return czytnik.RSSequenceMervo(rozkaz, 0, dlugosc, 1, odpowiedz, odpowiedz2, wysylka);
}

// Plain read of two data bytes (commands 12 to 14).
std::uint8_t czytajDwaBajty(ReaderLink& czytnik, std::uint8_t rozkaz, std::uint8_t& bajt0,
                            std::uint8_t& bajt1)
{
    Buffer odpowiedz{};
    Buffer odpowiedz2{};
    const Buffer wysylka{};
    const std::uint8_t kod =
        czytnik.RSSequenceMervo(rozkaz, 3, 0, 0, odpowiedz, odpowiedz2, wysylka);
    if (kod == 0) {
        bajt0 = odpowiedz[0];
        bajt1 = odpowiedz[1];
    }
    return kod;
}

} // namespace

std::uint8_t StronaSerwisowa::CzytajPrezent(int numer, std::uint32_t& punkty)
{
    Buffer odpowiedz{};
    Buffer odpowiedz2{};
    Buffer wysylka{};
    wysylka[0] = static_cast<std::uint8_t>(numer & 0xFF);
    wysylka[1] = static_cast<std::uint8_t>((numer >> 8) & 0xFF);
    const std::uint8_t kod =
        m_czytnik.RSSequenceMervo(RozkazCzytajPrezent, 0, 2, 4, odpowiedz, odpowiedz2, wysylka);
    if (kod == 0) {
        punkty = std::uint32_t{odpowiedz2[0]} | (std::uint32_t{odpowiedz2[1]} << 8) |
                 (std::uint32_t{odpowiedz2[2]} << 16);
    }
    return kod;
}

std::uint8_t StronaSerwisowa::CzytajPozycjeRabatu(int numer, std::uint32_t& prog,
                                                  std::uint8_t& procent)
{
    Buffer odpowiedz{};
    Buffer odpowiedz2{};
    Buffer wysylka{};
    wysylka[0] = static_cast<std::uint8_t>(numer);
    const std::uint8_t kod =
        m_czytnik.RSSequenceMervo(RozkazCzytajPozycje, 0, 1, 6, odpowiedz, odpowiedz2, wysylka);
    if (kod == 0) {
        prog = std::uint32_t{odpowiedz2[0]} | (std::uint32_t{odpowiedz2[1]} << 8) |
               (std::uint32_t{odpowiedz2[2]} << 16) | (std::uint32_t{odpowiedz2[3]} << 24);
        procent = odpowiedz2[4];
    }
    return kod;
}

std::uint8_t StronaSerwisowa::CzytajPrzelicznik(std::uint16_t& przelicznik)
{
    std::uint8_t niski = 0;
    std::uint8_t wysoki = 0;
    const std::uint8_t kod = czytajDwaBajty(m_czytnik, RozkazCzytajPrzelicznik, niski, wysoki);
    if (kod == 0) {
        przelicznik = static_cast<std::uint16_t>(niski | (wysoki << 8));
    }
    return kod;
}

std::uint8_t StronaSerwisowa::CzytajKonfiguracje(std::uint8_t& bajt1, std::uint8_t& bajt2)
{
    return czytajDwaBajty(m_czytnik, RozkazCzytajKonfiguracje, bajt1, bajt2);
}

std::uint8_t StronaSerwisowa::CzytajRozkaz(std::uint8_t& bajt1, std::uint8_t& bajt2)
{
    return czytajDwaBajty(m_czytnik, RozkazCzytajRozkaz, bajt1, bajt2);
}

std::uint8_t StronaSerwisowa::ZapiszPrezent(int numer, std::uint32_t punkty)
{
    // Only 24 bits of points fit on the card; the rest is dropped.
    Buffer wysylka{};
    wysylka[0] = static_cast<std::uint8_t>(numer & 0xFF);
    wysylka[1] = static_cast<std::uint8_t>((numer >> 8) & 0xFF);
    wysylka[2] = static_cast<std::uint8_t>(punkty & 0xFF);
    wysylka[3] = static_cast<std::uint8_t>((punkty >> 8) & 0xFF);
    wysylka[4] = static_cast<std::uint8_t>((punkty >> 16) & 0xFF);
    return wyslij(m_czytnik, RozkazZapiszPrezent, wysylka, 5);
}

std::uint8_t StronaSerwisowa::ZapiszPozycjeRabatu(int numer, std::uint32_t prog,
                                                  std::uint8_t procent)
{
    Buffer wysylka{};
    wysylka[0] = static_cast<std::uint8_t>(numer);
    wysylka[1] = static_cast<std::uint8_t>(prog & 0xFF);
    wysylka[2] = static_cast<std::uint8_t>((prog >> 8) & 0xFF);
    wysylka[3] = static_cast<std::uint8_t>((prog >> 16) & 0xFF);
    wysylka[4] = static_cast<std::uint8_t>((prog >> 24) & 0xFF);
    wysylka[5] = procent;
    return wyslij(m_czytnik, RozkazZapiszPozycje, wysylka, 6);
}

std::uint8_t StronaSerwisowa::ZapiszPrzelicznik(std::uint16_t przelicznik)
{
    Buffer wysylka{};
    wysylka[0] = static_cast<std::uint8_t>(przelicznik & 0xFF);
    wysylka[1] = static_cast<std::uint8_t>(przelicznik >> 8);
    return wyslij(m_czytnik, RozkazZapiszPrzelicznik, wysylka, 2);
}

std::uint8_t StronaSerwisowa::ZapiszKonfiguracje(std::uint8_t bajt1, std::uint8_t bajt2)
{
    Buffer wysylka{};
    wysylka[0] = bajt1;
    wysylka[1] = bajt2;
    return wyslij(m_czytnik, RozkazZapiszKonfiguracje, wysylka, 2);
}

std::uint8_t StronaSerwisowa::ZapiszRozkaz(std::uint8_t bajt1, std::uint8_t bajt2)
{
    Buffer wysylka{};
    wysylka[0] = bajt1;
    wysylka[1] = bajt2;
    return wyslij(m_czytnik, RozkazZapiszRozkaz, wysylka, 2);
}
