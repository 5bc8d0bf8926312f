// The card-family profiles: the I²C family's sizes and pages, the checks every profile passes,
// and the reader engine placing the card layout where a family says, past the bytes the chip
// keeps for itself.
#include "card/cardfamily.h"
#include "card/cardlayout.h"
#include "card/cardmemory.h"
#include "card/commands.h"
#include "card/readerengine.h"
#include "testsupport.h"

#include <QTest>

#include <array>

namespace {

using cardfamily::Profile;
using cardfamily::Size;

constexpr std::array kPaged{Size{"S256", 256, 8}, Size{"S1K", 1024, 16}};
constexpr std::array kUnpaged{Size{"U512", 512, 0}};
constexpr std::array kShrinking{Size{"S1K", 1024, 16}, Size{"S256", 256, 8}};
constexpr std::array kOddPage{Size{"S256", 256, 12}};
constexpr std::array kTiny{Size{"S8", 8, 8}};

constexpr Profile profile(std::span<const Size> sizes, int writePage = 8, int reserved = 0,
                          int start = 0)
{
    return {"TEST", sizes, writePage, reserved, start, false, false};
}

// A family whose chip keeps bytes 0 to 3 and whose layout starts at byte 4.
constexpr Profile kOffset = profile(kUnpaged, 0, 4, 4);

} // namespace

class TestCardFamily : public QObject
{
    Q_OBJECT

private slots:
    // 24C01 to 24C16: 128 to 2048 bytes, 8-byte pages to 256 bytes and 16 above; writes in
    // 8-byte pages; nothing reserved, the layout from 0, no code.
    void i2c()
    {
        const Profile& p = cardfamily::kI2c;
        QCOMPARE(p.smallest(), 128);
        QCOMPARE(p.largest(), 2048);
        QCOMPARE(p.writePageBytes, 8);
        QCOMPARE(p.reservedBytes, 0);
        QCOMPARE(p.layoutStart, 0);
        QVERIFY(!p.writesNeedCode);
        QVERIFY(!p.refusesWritesSilently);
        QCOMPARE(p.bytesOf("24C02"), 256);
        QCOMPARE(p.bytesOf("24C32"), 0);
        QCOMPARE(p.sizeFor(100).name, "24C01");
        QCOMPARE(p.sizeFor(256).pageBytes, 8);
        QCOMPARE(p.sizeFor(300).name, "24C04");
        QCOMPARE(p.sizeFor(300).pageBytes, 16);
        QCOMPARE(p.sizeFor(4096).name, "24C16");
    }

    void checks_data()
    {
        QTest::addColumn<bool>("consistent");
        QTest::addColumn<int>("which");
        QTest::newRow("paged") << true << 0;
        QTest::newRow("unpaged, reserved bytes before the layout") << true << 1;
        QTest::newRow("sizes shrink") << false << 2;
        QTest::newRow("a page not a multiple of the write page") << false << 3;
        QTest::newRow("reserved bytes past the layout's start") << false << 4;
        QTest::newRow("no room for the header") << false << 5;
        QTest::newRow("paged sizes, unpaged writes") << false << 6;
        QTest::newRow("no sizes") << false << 7;
    }
    void checks()
    {
        QFETCH(bool, consistent);
        QFETCH(int, which);
        const std::array<Profile, 8> profiles{
            profile(kPaged),          kOffset,        profile(kShrinking), profile(kOddPage),
            profile(kPaged, 8, 8, 4), profile(kTiny), profile(kPaged, 0),  profile({}),
        };
        QCOMPARE(cardfamily::check::consistent(profiles.at(std::size_t(which))), consistent);
    }

    // The engine over a family whose layout starts at byte 4: the chip's bytes untouched by
    // formatting, the header and the items 4 bytes on; the memory refuses a write into them.
    void layoutStart()
    {
        ImageMemory memory(kOffset);
        const QByteArray chip("\xA2\x13\x10\x91", 4);
        memory.insert(chip + QByteArray(508, '\xFF'));
        ReaderEngine engine(memory);
        StatusCzytnika status = 0;
        QCOMPARE(engine.status(status), KodBledu(0));
        QCOMPARE(status, StatusCzytnika(0x01));
        cardlayout::Found found;
        QCOMPARE(
            engine.format(cardlayout::Format::Customer, cardlayout::Overwrite::BlankOnly, found),
            KodBledu(0));
        QCOMPARE(found.cardBytes, 512);
        QCOMPARE(found.neededBytes, 4 + 256);
        QCOMPARE(memory.image()->left(4), chip);
        QCOMPARE(memory.image()->mid(4, 256),
                 cardlayout::formattedImage({cardlayout::Format::Customer, 0}));
        QCOMPARE(engine.status(status), KodBledu(0));
        QCOMPARE(status, StatusCzytnika(0x43));
        QCOMPARE(engine.execute(commands::kWriteCardNumber.number, rawBytes({9, 8, 7, 6, 5})).code,
                 KodBledu(0));
        QCOMPARE(memory.image()->mid(4 + 0x10, 5), rawBytes({9, 8, 7, 6, 5}));
        QCOMPARE(memory.write(3, "x"), kCodeOutOfRange);
        QCOMPARE(memory.image()->left(4), chip);
        // A service card needs 2048 bytes after the start: refused before anything is written.
        QCOMPARE(engine.format(cardlayout::Format::Service, cardlayout::Overwrite::Anything, found),
                 kCodeOutOfRange);
        QCOMPARE(found.neededBytes, 4 + 2048);
        QCOMPARE(engine.status(status), KodBledu(0));
        QCOMPARE(status, StatusCzytnika(0x43));
    }
};

QTEST_GUILESS_MAIN(TestCardFamily)
#include "tst_cardfamily.moc"
