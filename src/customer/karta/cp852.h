#pragma once

#include <QByteArray>

// The card keeps the customer's name in code page 852, the program works in Windows-1250.
// Only the eighteen Polish letters are converted; every other byte is copied unchanged.
// Each byte is looked up once in the text passed in, so a replaced byte is never replaced
// again.
[[nodiscard]] QByteArray DoCP852(const QByteArray& cp1250);
[[nodiscard]] QByteArray ZCP852(const QByteArray& cp852);
