#pragma once

#include "link/readerlink.h"

#include <QByteArray>

#include <initializer_list>

// Helpers shared by the test programs.

// Bytes written as numbers: bajty({0xD2, 0x04, 0, 0, 0}).
[[nodiscard]] QByteArray bajty(std::initializer_list<int> values);

// A send buffer whose front holds `data`, the rest zero.
[[nodiscard]] Bufor buforZ(const QByteArray& data);

// The first n bytes of a buffer.
[[nodiscard]] QByteArray poczatek(const Bufor& buffer, int n);
