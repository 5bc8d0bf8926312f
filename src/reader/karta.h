#pragma once

#include "card/status.h"
#include "link/readerlink.h"

#include <QString>

#include <cstdint>

class Prompts;

// Kind of card derived from the status byte; 128 added for a wrong network number.
enum TRodzajKarty : std::uint8_t
{
    rkBrakKarty = 0,
    rkKlienta = 1,
    rkSerwisowa = 2,
    rkMaster = 3,
    rkNierozpoznana = 4,
    rkBlednaSiec = 128,
};

// Port on which the reader was last found; 0 = none known yet.
extern std::uint8_t NumerPortu;

// Code OtworzPort returns when the status command fails by raising a fault.
inline constexpr KodBledu kKodWyjatkuStatusu = kCodeBadAnswer;

[[nodiscard]] KodBledu OtworzPort(ReaderLink& link, std::uint8_t port, StatusCzytnika& status);
void SzukajCzytnika(ReaderLink& link, bool& znaleziony, StatusCzytnika& status);
[[nodiscard]] KodBledu BadajKarte(ReaderLink& link, TRodzajKarty& rodzaj);
// The kind of card a status byte tells.
[[nodiscard]] TRodzajKarty rodzajKarty(StatusCzytnika status);
// The status command on the port already open, without closing and opening it again: what a
// reader polled many times in a row needs. A failure (no port open, the reader gone) is the
// caller's cue to open the port afresh with BadajKarte.
[[nodiscard]] KodBledu badajKarteNaOtwartymPorcie(ReaderLink& link, TRodzajKarty& rodzaj);
void OpisBledu(int kod, QString& tekst);
[[nodiscard]] QString OpisBledu(int kod);
// The second line of a reader error box: the port and what stands for it, "COM1 =
// /dev/ttyUSB0"; empty for port 0 or when the link cannot name the device.
[[nodiscard]] QString opisPortu(const ReaderLink& link, std::uint8_t port);
// The outcome of a card check: ok when the awaited kind of card, of the right network, lies
// in the reader; otherwise the text of the check's box ("BŁĄD", error icon), empty when the
// check shows no box (kind 128). After a search that found no reader, a PC/SC port that failed
// adds its reason as the box's second line (przyczynaPcsc).
struct WynikSprawdzenia
{
    bool ok = false;
    QString komunikat;
};
[[nodiscard]] WynikSprawdzenia sprawdzKarte(ReaderLink& link, TRodzajKarty oczekiwany);
// Why the first port bound to a PC/SC reader that failed could not be used
// (opisProblemuPortu); empty when none did.
[[nodiscard]] QString przyczynaPcsc(const ReaderLink& link);
// The box of a check that refused the card with the text given; none for an empty text.
void pokazOdmowe(Prompts& prompts, const QString& komunikat);
// A refusal in words where there are no boxes (the card tool): the text of the check's box,
// or for a check that shows none (kind 128) "karta odrzucona (błędny numer sieci)".
[[nodiscard]] QString opisOdmowy(const QString& komunikat);

// The two checks at the start of every card operation: sprawdzKarte with its box shown.
[[nodiscard]] bool SprawdzKarteKlienta(ReaderLink& link, Prompts& prompts);
[[nodiscard]] bool SprawdzKarteSerwisowa(ReaderLink& link, Prompts& prompts);
