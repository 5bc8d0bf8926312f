#include "cardfile.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace cardfile {

namespace {

constexpr const char* kMagic = "MERVO-SIM CARD 1";

template <std::size_t N> QByteArray hex(const std::array<std::uint8_t, N>& a)
{
    return QByteArray(reinterpret_cast<const char*>(a.data()), int(N)).toHex();
}

template <std::size_t N> bool fromHex(const QByteArray& text, std::array<std::uint8_t, N>& a)
{
    const QByteArray bytes = QByteArray::fromHex(text);
    if (bytes.size() != int(N))
        return false;
    std::copy(bytes.begin(), bytes.end(), a.begin());
    return true;
}

template <typename T, std::size_t N> QByteArray list(const std::array<T, N>& a)
{
    QByteArrayList parts;
    for (const T v : a)
        parts << QByteArray::number(qulonglong(v));
    return parts.join(',');
}

template <typename T, std::size_t N> bool fromList(const QByteArray& text, std::array<T, N>& a)
{
    const QByteArrayList parts = text.split(',');
    if (parts.size() != int(N))
        return false;
    std::array<T, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        bool ok = false;
        out[i] = T(parts[int(i)].trimmed().toULongLong(&ok));
        if (!ok)
            return false;
    }
    a = out;
    return true;
}

} // namespace

bool load(const QString& path, VirtualCard& card)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArrayList lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != kMagic)
        return false;
    QHash<QByteArray, QByteArray> values;
    for (const QByteArray& line : lines) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }

    VirtualCard c = card;
    std::array<std::uint16_t, 1> pointValue{};
    const bool ok = fromHex(values.value("numer"), c.customer.number) &&
                    fromHex(values.value("data"), c.customer.expiry) &&
                    fromHex(values.value("nazwa"), c.customer.name) &&
                    fromHex(values.value("nip"), c.customer.nip) &&
                    fromList(values.value("punkty"), c.customer.points) &&
                    fromList(values.value("prezenty"), c.service.gifts) &&
                    fromList(values.value("prog"), c.service.rowEnd) &&
                    fromList(values.value("procent"), c.service.percent) &&
                    fromList(values.value("przelicznik"), pointValue) &&
                    fromHex(values.value("konfiguracja"), c.service.configuration) &&
                    fromHex(values.value("rozkaz"), c.service.transfer);
    if (!ok)
        return false;
    c.service.pointValue = pointValue[0];
    card = c;
    return true;
}

bool save(const QString& path, const VirtualCard& card)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = QByteArray(kMagic) + '\n';
    const auto line = [&text](const char* key, const QByteArray& value) {
        text += QByteArray(key) + '=' + value + '\n';
    };
    line("numer", hex(card.customer.number));
    line("data", hex(card.customer.expiry));
    line("nazwa", hex(card.customer.name));
    line("nip", hex(card.customer.nip));
    line("punkty", list(card.customer.points));
    line("prezenty", list(card.service.gifts));
    line("prog", list(card.service.rowEnd));
    line("procent", list(card.service.percent));
    line("przelicznik", QByteArray::number(card.service.pointValue));
    line("konfiguracja", hex(card.service.configuration));
    line("rozkaz", hex(card.service.transfer));
    file.write(text);
    return file.commit();
}

bool startCards(SimulatorControl& control, const QString& path, const QString& insert,
                QString& error)
{
    if (!path.isEmpty() && QFile::exists(path) && !load(path, control.wallet()))
        std::fprintf(stderr, "mervo-sim: %s to nie jest plik kart; start od kart przykładowych\n",
                     qPrintable(path));
    // After a write, and whenever a card leaves the reader, the wallet goes to the card file.
    control.setOnCardKept([&control, path] {
        if (!path.isEmpty() && !save(path, control.wallet()))
            std::fprintf(stderr, "mervo-sim: nie można zapisać %s\n", qPrintable(path));
    });
    if (!control.insert(insert)) {
        error = QStringLiteral("nieznany rodzaj karty: ") + insert;
        return false;
    }
    return true;
}

} // namespace cardfile
