#include "cardfile.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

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
    std::array<std::uint16_t, 1> przelicznik{};
    const bool ok = fromHex(values.value("numer"), c.klient.numer) &&
                    fromHex(values.value("data"), c.klient.data) &&
                    fromHex(values.value("nazwa"), c.klient.nazwa) &&
                    fromHex(values.value("nip"), c.klient.nip) &&
                    fromList(values.value("punkty"), c.klient.punkty) &&
                    fromList(values.value("prezenty"), c.serwis.prezenty) &&
                    fromList(values.value("prog"), c.serwis.prog) &&
                    fromList(values.value("procent"), c.serwis.procent) &&
                    fromList(values.value("przelicznik"), przelicznik) &&
                    fromHex(values.value("konfiguracja"), c.serwis.konfiguracja) &&
                    fromHex(values.value("rozkaz"), c.serwis.rozkaz);
    if (!ok)
        return false;
    c.serwis.przelicznik = przelicznik[0];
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
    line("numer", hex(card.klient.numer));
    line("data", hex(card.klient.data));
    line("nazwa", hex(card.klient.nazwa));
    line("nip", hex(card.klient.nip));
    line("punkty", list(card.klient.punkty));
    line("prezenty", list(card.serwis.prezenty));
    line("prog", list(card.serwis.prog));
    line("procent", list(card.serwis.procent));
    line("przelicznik", QByteArray::number(card.serwis.przelicznik));
    line("konfiguracja", hex(card.serwis.konfiguracja));
    line("rozkaz", hex(card.serwis.rozkaz));
    file.write(text);
    return file.commit();
}

} // namespace cardfile
