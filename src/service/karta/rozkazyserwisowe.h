#pragma once

#include "link/readerlink.h"

#include <cstdint>

// The service card's step routines: one reader command each (commands 10 to 19 of the command
// table), returning the command's code unchanged. A read delivers nothing unless the code is 0:
// its outputs keep what they held.

// Command 10: the points of gift `numer` (1..300).
[[nodiscard]] KodBledu CzytajPrezent(ReaderLink& czytnik, int numer, std::uint32_t& punkty);
// Command 11: end and percent of discount row `numer` (1..10).
[[nodiscard]] KodBledu CzytajPozycjeRabatu(ReaderLink& czytnik, int numer, std::uint32_t& prog,
                                           std::uint8_t& procent);
// Command 12: the point value.
[[nodiscard]] KodBledu CzytajPrzelicznik(ReaderLink& czytnik, std::uint16_t& przelicznik);
// Command 13: the two configuration bytes.
[[nodiscard]] KodBledu CzytajKonfiguracje(ReaderLink& czytnik, std::uint8_t& bajt1,
                                          std::uint8_t& bajt2);
// Command 14: the two transfer bytes.
[[nodiscard]] KodBledu CzytajRozkaz(ReaderLink& czytnik, std::uint8_t& bajt1, std::uint8_t& bajt2);

// Command 15: gift `numer`; only the low 24 bits of the points reach the card.
[[nodiscard]] KodBledu ZapiszPrezent(ReaderLink& czytnik, int numer, std::uint32_t punkty);
// Command 16: discount row `numer`.
[[nodiscard]] KodBledu ZapiszPozycjeRabatu(ReaderLink& czytnik, int numer, std::uint32_t prog,
                                           std::uint8_t procent);
// Command 17: the point value.
[[nodiscard]] KodBledu ZapiszPrzelicznik(ReaderLink& czytnik, std::uint16_t przelicznik);
// Command 18: the two configuration bytes.
[[nodiscard]] KodBledu ZapiszKonfiguracje(ReaderLink& czytnik, std::uint8_t bajt1,
                                          std::uint8_t bajt2);
// Command 19: the two transfer bytes.
[[nodiscard]] KodBledu ZapiszRozkaz(ReaderLink& czytnik, std::uint8_t bajt1, std::uint8_t bajt2);
