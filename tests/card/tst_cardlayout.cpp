// The walk over a card's items: every kind of data with a place on the card, whatever commands
// read or write it, reaches a fresh card's image; the status byte has no place; the layout
// checks refuse tables that break those rules.
#include "card/cardlayout.h"
#include "card/commands.h"

#include <QTest>

#include <algorithm>
#include <set>
#include <utility>

namespace {

using cardlayout::Format;
using cardlayout::Place;
using commands::CardKind;
using commands::Data;
using commands::Layout;

// A kind of data the program does not have: one 4-byte item of the customer card at 070h, in
// the free bytes. No command of the table writes it (none carries it at all): a read-only item.
constexpr auto kNewKind = Data(commands::kLayouts.size());
constexpr int kNewAt = 0x070;

template <typename T, std::size_t N>
constexpr std::array<T, N + 1> withOneMore(const std::array<T, N>& table, const T& more)
{
    std::array<T, N + 1> out{};
    std::copy(table.begin(), table.end(), out.begin());
    out.back() = more;
    return out;
}

constexpr auto kLayoutsWithNew =
    withOneMore(commands::kLayouts, {kNewKind, CardKind::Customer, 0, 1, 4});
constexpr auto kPlacesWithNew = withOneMore(cardlayout::kPlaces, Place{kNewKind, kNewAt});
constexpr cardlayout::Tables kWithNew{kLayoutsWithNew, kPlacesWithNew};
static_assert(cardlayout::check::itemsFit(kWithNew));

// The items a walk visits, as (kind, index).
std::set<std::pair<int, int>> walked(CardKind kind, const cardlayout::Tables& tables = {})
{
    std::set<std::pair<int, int>> items;
    cardlayout::forEachItem(
        kind,
        [&items](const Layout& l, int i) {
            items.insert({int(l.data), i});
        },
        tables);
    return items;
}

} // namespace

class TestCardLayout : public QObject
{
    Q_OBJECT

private slots:
    // A card of each kind holds every item of every kind of data its layout names, read or
    // written by any command or by none; the status byte lies on no card.
    void everyKindOfItsCard_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("customer") << int(CardKind::Customer);
        QTest::newRow("service") << int(CardKind::Service);
        QTest::newRow("status: none") << int(CardKind::Status);
    }
    void everyKindOfItsCard()
    {
        QFETCH(int, kind);
        std::set<std::pair<int, int>> expected;
        for (const Layout& l : commands::kLayouts) {
            if (int(l.card) == kind && l.card != CardKind::Status) {
                for (int i = 0; i < l.items; ++i)
                    expected.insert({int(l.data), i});
            }
        }
        QCOMPARE(walked(CardKind(kind)), expected);
        QVERIFY(!cardlayout::kPlaces[std::size_t(Data::StatusByte)].address);
    }

    // The kind the program does not have yet reaches a fresh card's image, though no command
    // writes it; every other byte stays as it was.
    void readOnlyItemReachesTheImage()
    {
        QVERIFY(walked(CardKind::Customer, kWithNew).count({int(kNewKind), 0}) == 1);
        QVERIFY(walked(CardKind::Service, kWithNew) == walked(CardKind::Service));
        QCOMPARE(cardlayout::addressOf(kNewKind, 0, kWithNew), kNewAt);

        const cardlayout::Header header{Format::Customer, 7};
        const QByteArray before = cardlayout::formattedImage(header);
        const QByteArray after = cardlayout::formattedImage(header, kWithNew);
        QCOMPARE(before.mid(kNewAt, 4), QByteArray(4, '\xFF'));
        QCOMPARE(after.mid(kNewAt, 4), QByteArray(4, '\0'));
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.left(kNewAt) + after.mid(kNewAt + 4),
                 before.left(kNewAt) + before.mid(kNewAt + 4));
    }

    // The checks refuse a place for the reader's own status byte, a kind of a card without a
    // place, one inside the header or past its card, and overlapping items.
    void badTablesAreRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("address"); // -1: no place
        QTest::newRow("status byte at 070h") << int(Data::StatusByte) << kNewAt;
        QTest::newRow("card number without a place") << int(Data::CardNumber) << -1;
        QTest::newRow("name inside the header") << int(Data::CustomerName) << 0x008;
        QTest::newRow("record past the customer card") << int(Data::PointsRecord) << 0x0F0;
        QTest::newRow("NIP over the name") << int(Data::Nip) << 0x030;
        QTest::newRow("point value over row 1") << int(Data::PointValue) << 0x020;
    }
    void badTablesAreRefused()
    {
        QFETCH(int, kind);
        QFETCH(int, address);
        std::array places = cardlayout::kPlaces;
        places[std::size_t(kind)].address =
            address < 0 ? std::nullopt : std::optional(std::uint16_t(address));
        QVERIFY(cardlayout::check::itemsFit({commands::kLayouts, cardlayout::kPlaces}));
        QVERIFY(!cardlayout::check::itemsFit({commands::kLayouts, places}));
    }
};

QTEST_GUILESS_MAIN(TestCardLayout)
#include "tst_cardlayout.moc"
