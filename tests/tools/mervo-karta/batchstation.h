#pragma once

// What the tests of seria share: a station with the reader, the list, and an operator with a
// stack of cards; the report's lines without their times; an issued card, a blank one with
// data put in.
#include "toolrun.h"

#include "czytniktestowy.h"

#include "card/bytes.h"
#include "environment.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <deque>

namespace batchtest {

using cardtool::Waiting;

const QByteArray kList = "numer;nazwa;nip;data_wazn\r\n"
                         "1001;ANNA NOWAK;526-000-12-46;2040-01-31\r\n"
                         "1002;JAN KOWALSKI;;2040-02-28\r\n"
                         "1003;ŁUCJA ŻAK;777-000-00-05;2040-03-31\r\n";
// One row: the list of the tests that put cards of their own in.
const QByteArray kOneRow = "numer;nazwa;nip;data_wazn\r\n"
                           "1003;ŁUCJA ŻAK;777-000-00-05;2040-03-31\r\n";
const QString kHeader =
    QStringLiteral("wiersz;numer;nazwa;wynik;roznice;poprzedni_numer;poprzednia_nazwa;czas");

// An issued customer card: a blank card with this number and name.
inline VirtualCard issuedCard(std::uint64_t number, const QByteArray& name852)
{
    VirtualCard card = VirtualReader::blankCustomerCard();
    bytes::putLe(number, card.customer.number.data(), 5);
    card.customer.name.fill(' ');
    std::copy(name852.begin(), name852.end(), card.customer.name.begin());
    return card;
}

// `card` (a blank one unless given) with `nip` (blank-filled), `expiry` (six bytes, unless
// empty) and `points` put in.
inline VirtualCard blankWith(const QByteArray& nip, const QByteArray& expiry,
                             const std::array<std::uint32_t, commands::kPointsRecords>& points = {},
                             VirtualCard card = VirtualReader::blankCustomerCard())
{
    card.customer.nip.fill(' ');
    std::copy(nip.begin(), nip.end(), card.customer.nip.begin());
    if (!expiry.isEmpty())
        std::copy(expiry.begin(), expiry.end(), card.customer.expiry.begin());
    card.customer.points = points;
    return card;
}

// The report's lines without their times, which must be there.
inline QStringList reportLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("no report")};
    static const QRegularExpression kTime(
        QStringLiteral(";\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    QStringList out;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.isEmpty())
            continue;
        if (i > 0) {
            const QRegularExpressionMatch m = kTime.match(line);
            if (!m.hasMatch())
                return {QStringLiteral("no time: ") + line};
            line.chop(m.capturedLength());
        }
        out << line;
    }
    return out;
}

inline std::uint64_t numberOf(const VirtualCard& card)
{
    return bytes::getLe(card.customer.number.data(), 5);
}

// The reader, the list, and an operator with a stack of cards: when a card is awaited the
// next one goes in (a blank card once the stack is empty); when asked, the card comes out and
// is kept.
struct Station
{
    explicit Station(const QByteArray& text = kList)
    {
        list = folder.filePath("karty.csv");
        report = folder.filePath("karty-raport.csv");
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the list");
        f.write(text);
        tool.onWait = [this](Waiting what) { act(what); };
    }

    void act(Waiting what)
    {
        if (what == Waiting::ForCard && !reader.reader.hasCard()) {
            reader.reader.insertCard(stack.empty() ? VirtualReader::blankCustomerCard()
                                                   : stack.front());
            if (!stack.empty())
                stack.pop_front();
        } else if (what == Waiting::ForRemoval && reader.reader.hasCard()) {
            issued.push_back(reader.reader.card());
            reader.reader.removeCard();
        }
    }

    int run(QStringList arguments)
    {
        tool.out.clear();
        tool.err.clear();
        arguments.prepend(list);
        arguments.prepend(QStringLiteral("seria"));
        return tool.run(arguments, reader.link);
    }

    // Card numbers sent by the writes, in order.
    [[nodiscard]] QList<std::uint64_t> numbersWritten() const
    {
        QList<std::uint64_t> out;
        for (const VirtualReader::Call& c : reader.reader.log)
            if (c.command == 6)
                out << bytes::getLe(c.sent, 0, 5);
        return out;
    }

    CzytnikTestowy reader;
    QTemporaryDir folder;
    QString list;
    QString report;
    ToolRun tool;
    std::deque<VirtualCard> stack;
    std::vector<VirtualCard> issued; // cards taken out, in order
};

} // namespace batchtest
