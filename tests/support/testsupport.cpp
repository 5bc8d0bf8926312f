#include "testsupport.h"

#include <algorithm>

QByteArray bajty(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

Bufor buforZ(const QByteArray& data)
{
    Bufor b{};
    std::copy_n(data.begin(), std::min<qsizetype>(data.size(), qsizetype(b.size())), b.begin());
    return b;
}

QByteArray poczatek(const Bufor& buffer, int n)
{
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), n);
}
