#include "cardfile.h"

#include "card/commands.h"
#include "simulator/protectedwords.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace cardfile {

namespace {

// load compares the whole trimmed first line with this, so changing it makes existing card files
// unreadable.
constexpr const char* kMagic = "MERVO-SIM CARD 1";

template <std::size_t N> QByteArray hex(const std::array<std::uint8_t, N>& a)
{
    return QByteArray(reinterpret_cast<const char*>(a.data()), int(N)).toHex();
}

template <std::size_t N> bool fromHex(const QByteArray& text, std::array<std::uint8_t, N>& a)
{
    // QByteArray::fromHex skips characters that are not hex digits, so the length check is what
    // catches a damaged value: for two bytes "0a1f" passes and "0a" fails. A missing key arrives
    // as empty text and fails the same way.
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
    // Filled apart from the argument, so a bad element halfway leaves the caller's array as it
    // was.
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

// The keys of one kind of data in the file, each with the field of the card's memories it
// holds: visit.hex (bytes in hex), visit.list (numbers, comma-separated) or visit.number. The
// file walks the command table's kinds of data through here, so every kind a card holds, read
// only or not, has its keys (a kind this switch does not name stops the build).
template <typename Visit> void visitKind(commands::Data data, VirtualCard& card, Visit& visit)
{
    CustomerMemory& c = card.customer;
    ServiceMemory& s = card.service;
    switch (data) {
    case commands::Data::StatusByte: // the reader's own: on no card
        break;
    case commands::Data::CardNumber:
        visit.hex("numer", c.number);
        break;
    case commands::Data::ExpiryDate:
        visit.hex("data", c.expiry);
        break;
    case commands::Data::CustomerName:
        visit.hex("nazwa", c.name);
        break;
    case commands::Data::Nip:
        visit.hex("nip", c.nip);
        break;
    case commands::Data::PointsRecord:
        visit.list("punkty", c.points);
        break;
    case commands::Data::Gift:
        visit.list("prezenty", s.gifts);
        break;
    case commands::Data::DiscountRow:
        visit.list("prog", s.rowEnd);
        visit.list("procent", s.percent);
        break;
    case commands::Data::PointValue:
        visit.number("przelicznik", s.pointValue);
        break;
    case commands::Data::Configuration:
        visit.hex("konfiguracja", s.configuration);
        break;
    case commands::Data::TransferSelection:
        visit.hex("rozkaz", s.transfer);
        break;
    }
}

template <typename Visit> void visitAll(VirtualCard& card, Visit& visit)
{
    for (const commands::Layout& l : commands::kLayouts)
        visitKind(l.data, card, visit);
}

// Reads every key of the file into the fields; ok stays true while each is there and well formed.
struct Reader
{
    const QHash<QByteArray, QByteArray>& values;
    bool ok = true;

    template <std::size_t N> void hex(const char* key, std::array<std::uint8_t, N>& field)
    {
        ok = ok && fromHex(values.value(key), field);
    }
    template <typename T, std::size_t N> void list(const char* key, std::array<T, N>& field)
    {
        ok = ok && fromList(values.value(key), field);
    }
    void number(const char* key, std::uint16_t& field)
    {
        std::array<std::uint16_t, 1> one{};
        ok = ok && fromList(values.value(key), one);
        if (ok)
            field = one[0];
    }
};

// Writes every field as its key's line.
struct Writer
{
    QByteArray& text;

    void line(const char* key, const QByteArray& value)
    {
        text += QByteArray(key) + '=' + value + '\n';
    }
    template <std::size_t N> void hex(const char* key, const std::array<std::uint8_t, N>& field)
    {
        line(key, cardfile::hex(field));
    }
    template <typename T, std::size_t N> void list(const char* key, const std::array<T, N>& field)
    {
        line(key, cardfile::list(field));
    }
    void number(const char* key, std::uint16_t field) { line(key, QByteArray::number(field)); }
};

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
    Reader reader{values};
    visitAll(c, reader);
    if (!reader.ok)
        return false;
    card = c;
    return true;
}

bool save(const QString& path, const VirtualCard& card)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = QByteArray(kMagic) + '\n';
    Writer writer{text};
    VirtualCard values = card;
    visitAll(values, writer);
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
        // The words again, the values of a code or key left out.
        const QStringList words = insert.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool sle =
            !words.isEmpty() && words.first() == QLatin1String(protectedwords::kCardWord);
        error = (sle ? QStringLiteral("błędne słowa karty SLE4442 albo brak --pcsc: ")
                     : QStringLiteral("nieznany rodzaj karty: ")) +
                protectedwords::shown(words);
        return false;
    }
    return true;
}

} // namespace cardfile
