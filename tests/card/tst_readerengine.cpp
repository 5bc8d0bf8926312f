// The reader engine over a card memory: the card layout's header and addresses, what the
// status byte and the codes say of cards of every kind (blank, broken, too small), formatting,
// and failures of the memory passed on.
#include "card/bytes.h"
#include "card/cardlayout.h"
#include "card/cardmemory.h"
#include "card/readerengine.h"
#include "failingmemory.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QTest>

namespace {

using cardlayout::Format;

QByteArray customerImage(std::uint16_t network = 0)
{
    return VirtualReader::imageOf(VirtualReader::sampleCustomerCard(), network);
}

QByteArray serviceImage()
{
    return VirtualReader::imageOf(VirtualReader::sampleServiceCard(), 0);
}

} // namespace

class TestReaderEngine : public QObject
{
    Q_OBJECT

private slots:
    void headerRoundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("network");
        QTest::addColumn<int>("size");
        QTest::newRow("customer 0") << int(Format::Customer) << 0 << 256;
        QTest::newRow("service 65535") << int(Format::Service) << 65535 << 2048;
        QTest::newRow("master 300") << int(Format::Master) << 300 << 256;
    }
    void headerRoundTrip()
    {
        QFETCH(int, format);
        QFETCH(int, network);
        QFETCH(int, size);
        const cardlayout::Header h{Format(format), std::uint16_t(network)};
        const QByteArray bytes = cardlayout::encodeHeader(h);
        QCOMPARE(bytes.size(), 16);
        QCOMPARE(bytes.left(5), QByteArray("MERV\x01"));
        QCOMPARE(int(bytes::getLe(bytes, cardlayout::kSizeAt, 2)), size);
        QCOMPARE(cardlayout::decodeHeader(bytes), std::optional(h));
        QCOMPARE(cardlayout::formattedImage(h).size(), size);
    }

    // Anything but a whole valid header of this layout is no header.
    void notAHeader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = cardlayout::encodeHeader({Format::Customer, 0});
        const auto changed = [&good](int at, char value) {
            QByteArray b = good;
            b[at] = value;
            return b;
        };
        QTest::newRow("blank FF") << QByteArray(16, '\xFF');
        QTest::newRow("blank 00") << QByteArray(16, '\0');
        QTest::newRow("short") << good.left(15);
        QTest::newRow("check fails") << changed(cardlayout::kNetworkAt, 1);
        QTest::newRow("check byte") << changed(cardlayout::kCheckAt, char(good.at(14) ^ 0x80));
        // A header made right in every byte but one field: its check fits, the field does not.
        const auto resealed = [](QByteArray b) {
            bytes::putLe(bytes::crc16(b.constData(), 14),
                         reinterpret_cast<std::uint8_t*>(b.data()) + cardlayout::kCheckAt, 2);
            return b;
        };
        QTest::newRow("version 2") << resealed(changed(cardlayout::kVersionAt, 2));
        QTest::newRow("format 0") << resealed(changed(cardlayout::kFormatAt, 0));
        QTest::newRow("format 4") << resealed(changed(cardlayout::kFormatAt, 4));
        QTest::newRow("size 2048 for customer") << resealed(changed(cardlayout::kSizeAt + 1, 8));
        QTest::newRow("magic") << resealed(changed(0, 'X'));
    }
    void notAHeader()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!cardlayout::decodeHeader(bytes));
    }

    // Items land where the layout says, in the bytes the commands carry.
    void addresses()
    {
        const QByteArray c = customerImage();
        QCOMPARE(c.mid(0x010, 5), rawBytes({0x14, 0x1A, 0x99, 0xBE, 0x1C}));
        QCOMPARE(c.mid(0x040, 13), QByteArray("123-456-78-90"));
        QCOMPARE(c.mid(0x050 + 4, 4), bytes::toLeBytes(2500, 4)); // record 2
        QCOMPARE(c.mid(0x070, 16), QByteArray(16, '\xFF'));       // free
        const QByteArray s = serviceImage();
        QCOMPARE(s.mid(0x010, 2), bytes::toLeBytes(10, 2));
        QCOMPARE(s.mid(0x012, 4), rawBytes({0xA1, 0x52, 0x00, 0xAF}));
        QCOMPARE(s.mid(0x020 + 5, 5), rawBytes({0xF4, 0x01, 0, 0, 10}));  // row 2
        QCOMPARE(s.mid(0x060 + 3 * 299, 3), bytes::toLeBytes(999999, 3)); // gift 300
        QCOMPARE(s.size(), 2048);
    }

    void status_data()
    {
        QTest::addColumn<QByteArray>("image"); // empty: no card
        QTest::addColumn<bool>("serviceMode");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("customerRead"); // the code of command 2
        QByteArray broken = customerImage();
        broken[cardlayout::kNetworkAt] = 1; // a header written halfway
        QTest::newRow("no card") << QByteArray() << false << 0x00 << 50;
        QTest::newRow("no card, service mode") << QByteArray() << true << 0x80 << 50;
        QTest::newRow("customer") << customerImage() << false << 0x43 << 0;
        QTest::newRow("customer, service mode") << customerImage() << true << 0xC3 << 0;
        QTest::newRow("service") << serviceImage() << false << 0x45 << 51;
        QTest::newRow("other network") << customerImage(1) << false << 0x03 << 52;
        QTest::newRow("master") << cardlayout::formattedImage({Format::Master, 0}) << false << 0x49
                                << 51;
        QTest::newRow("blank FF") << QByteArray(2048, '\xFF') << false << 0x01 << 51;
        QTest::newRow("blank 00") << QByteArray(256, '\0') << false << 0x01 << 51;
        QTest::newRow("blank, service mode") << QByteArray(2048, '\xFF') << true << 0x81 << 51;
        QTest::newRow("header check fails") << broken << false << 0x01 << 51;
        QTest::newRow("service on 256 bytes") << serviceImage().left(256) << false << 0x01 << 51;
        // A card that wraps its addresses is as small as the memory says it is (the PC/SC
        // memory tells it from the card: tests/pcsc/tst_pcsclink.cpp).
        QTest::newRow("service on a 24C04") << serviceImage().left(512) << false << 0x01 << 51;
        QTest::newRow("customer on 256 bytes") << customerImage().left(256) << false << 0x43 << 0;
        QTest::newRow("8 bytes") << QByteArray(8, '\xFF') << false << 0x01 << 51;
    }
    void status()
    {
        QFETCH(QByteArray, image);
        QFETCH(bool, serviceMode);
        QFETCH(int, status);
        QFETCH(int, customerRead);
        ImageMemory memory;
        if (!image.isNull())
            memory.insert(image);
        ReaderEngine engine(memory);
        engine.setServiceMode(serviceMode);
        StatusCzytnika s = 0xEE;
        QCOMPARE(engine.status(s), KodBledu(0));
        QCOMPARE(int(s), status);
        QCOMPARE(engine.execute(1, {}).data, QByteArray(1, char(status)));
        QCOMPARE(int(engine.execute(2, {}).code), customerRead);
    }

    // The station's network number decides which cards are of the right network.
    void stationNetwork()
    {
        ImageMemory memory;
        memory.insert(customerImage(7));
        ReaderEngine engine(memory);
        QCOMPARE(engine.execute(2, {}).code, KodBledu(52));
        engine.setNetwork(7);
        QCOMPARE(engine.execute(2, {}).code, KodBledu(0));
        QCOMPARE(engine.execute(1, {}).data, rawBytes({0x43}));
    }

    // Formatting: the old header marked as being formatted first, the items next, the header
    // last and its version byte last of all; the card then reads as a fresh card of the new
    // format.
    void format()
    {
        FailingMemory memory;
        memory.insert(customerImage());
        ReaderEngine engine(memory);
        cardlayout::Found found;
        QCOMPARE(engine.format(Format::Service, cardlayout::Overwrite::Anything, found),
                 KodBledu(0));
        QCOMPARE(int(found.held), int(cardlayout::Found::Held::Header));
        QCOMPARE(found.header, (cardlayout::Header{Format::Customer, 0}));
        QCOMPARE(found.cardBytes, 2048);
        const QByteArray header = cardlayout::encodeHeader({Format::Service, 0});
        QCOMPARE(memory.writes.size(), std::size_t(4));
        QCOMPARE(memory.writes[0], std::pair(0, cardlayout::formattingHeader()));
        QCOMPARE(memory.writes[1].first, 16);
        QCOMPARE(memory.writes[2], std::pair(5, header.mid(5)));
        QCOMPARE(memory.writes[3], std::pair(0, header.left(5)));
        QCOMPARE(engine.execute(1, {}).data, rawBytes({0x45}));
        QCOMPARE(engine.execute(10, rawBytes({0x2C, 1})).data, QByteArray(3, '\0'));
    }

    // What formatting finds before it writes anything, and what it then does: a blank card, or
    // one a formatting left halfway, formats; with Overwrite::BlankOnly a card that holds a
    // header, a broken header or data is refused (51), nothing written, and with
    // Overwrite::Anything formatted; a card too small for the format is refused (1) either way,
    // nothing written.
    void formatFinds_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("dataAt");
        QTest::addColumn<int>("blankOnly"); // the code with Overwrite::BlankOnly
        QTest::addColumn<int>("anything");  // with Overwrite::Anything
        using Held = cardlayout::Found::Held;
        using Fault = cardlayout::HeaderFault;
        QByteArray halfway = customerImage();
        halfway.replace(0, 16, cardlayout::formattingHeader());
        QByteArray brokenCheck = customerImage();
        brokenCheck[cardlayout::kNetworkAt] = 1;
        QByteArray version2 = customerImage(); // its check made to fit
        version2[cardlayout::kVersionAt] = 2;
        bytes::putLe(bytes::crc16(version2.constData(), 14),
                     reinterpret_cast<std::uint8_t*>(version2.data()) + cardlayout::kCheckAt, 2);
        QByteArray data(2048, '\xFF');
        data[0x31] = 'J';
        QByteArray oldWipe = customerImage(); // the header wiped with FFh, the items left
        oldWipe.replace(0, 16, QByteArray(16, '\xFF'));
        const int c = int(Format::Customer);
        const int s = int(Format::Service);
        const int none = int(Fault::None);
        QTest::newRow("blank FF") << QByteArray(2048, '\xFF') << s << int(Held::Nothing) << none
                                  << 0 << 0 << 0;
        QTest::newRow("blank 00") << QByteArray(256, '\0') << c << int(Held::Nothing) << none << 0
                                  << 0 << 0;
        QTest::newRow("left halfway, items still there")
            << halfway << s << int(Held::Nothing) << none << 0 << 0 << 0;
        QTest::newRow("customer") << customerImage() << s << int(Held::Header) << none << 0 << 51
                                  << 0;
        QTest::newRow("check fails")
            << brokenCheck << c << int(Held::BrokenHeader) << int(Fault::Check) << 0 << 51 << 0;
        QTest::newRow("another layout version")
            << version2 << c << int(Held::BrokenHeader) << int(Fault::Version) << 0 << 51 << 0;
        QTest::newRow("data, no header") << data << c << int(Held::Data) << none << 0x31 << 51 << 0;
        QTest::newRow("header wiped with FF, the items left")
            << oldWipe << c << int(Held::Data) << none << 0x10 << 51 << 0;
        QTest::newRow("blank, too small")
            << QByteArray(256, '\xFF') << s << int(Held::Nothing) << none << 0 << 1 << 1;
        QTest::newRow("customer on 128 bytes")
            << customerImage().left(128) << c << int(Held::Header) << none << 0 << 51 << 1;
        QTest::newRow("service on 256 bytes")
            << serviceImage().left(256) << c << int(Held::Header) << none << 0 << 51 << 0;
    }
    void formatFinds()
    {
        QFETCH(QByteArray, image);
        QFETCH(int, format);
        QFETCH(int, held);
        QFETCH(int, fault);
        QFETCH(int, dataAt);
        QFETCH(int, blankOnly);
        QFETCH(int, anything);
        for (const auto overwrite :
             {cardlayout::Overwrite::BlankOnly, cardlayout::Overwrite::Anything}) {
            FailingMemory memory;
            memory.insert(image);
            ReaderEngine engine(memory);
            cardlayout::Found found;
            const int code = engine.format(Format(format), overwrite, found);
            QCOMPARE(code, overwrite == cardlayout::Overwrite::BlankOnly ? blankOnly : anything);
            QCOMPARE(int(found.held), held);
            QCOMPARE(int(found.fault), fault);
            QCOMPARE(found.dataAt, dataAt);
            QCOMPARE(found.cardBytes, int(image.size()));
            QCOMPARE(found.neededBytes, cardlayout::sizeOf(Format(format)));
            QCOMPARE(memory.writes.empty(), code != 0);
        }
    }

    // A card pulled out while it is formatted never has a valid header, and is known for one a
    // formatting left halfway once its header was marked.
    void formatTorn_data()
    {
        QTest::addColumn<int>("failingWrite");
        QTest::newRow("marking the header") << 1;
        QTest::newRow("writing the items") << 2;
        QTest::newRow("writing the header") << 3;
        QTest::newRow("writing its version") << 4;
    }
    void formatTorn()
    {
        QFETCH(int, failingWrite);
        FailingMemory memory;
        memory.insert(customerImage());
        ReaderEngine engine(memory);
        // cardPresent, measure, the header read, measure, then one access per write.
        memory.failFrom(4 + failingWrite, kCodeNoCard);
        cardlayout::Found found;
        QCOMPARE(engine.format(Format::Service, cardlayout::Overwrite::Anything, found),
                 KodBledu(50));
        QVERIFY(found.written);
        const QByteArray header = memory.image()->left(16);
        const bool untouched = header == customerImage().left(16);
        QVERIFY(failingWrite == 1 ? untouched : !cardlayout::decodeHeader(header));
        if (failingWrite > 1)
            QCOMPARE(int(cardlayout::examine(*memory.image()).held),
                     int(cardlayout::Found::Held::Nothing));
    }

    // A failure before formatting's first write leaves the card as it was, and says so.
    void formatFailsBeforeWrites_data()
    {
        QTest::addColumn<int>("failFrom");
        QTest::newRow("looking for the card") << 1;
        QTest::newRow("measuring by reading") << 2;
        QTest::newRow("reading what the format goes over") << 3;
        QTest::newRow("measuring with the marker") << 4;
    }
    void formatFailsBeforeWrites()
    {
        QFETCH(int, failFrom);
        FailingMemory memory;
        memory.insert(customerImage());
        ReaderEngine engine(memory);
        memory.failFrom(failFrom, kCodeNoCard);
        cardlayout::Found found;
        QCOMPARE(engine.format(Format::Service, cardlayout::Overwrite::Anything, found),
                 KodBledu(50));
        QVERIFY(!found.written);
        QVERIFY(memory.writes.empty());
        QCOMPARE(*memory.image(), customerImage());
    }

    // A failure of the memory is the command's code; nothing of the answer is given.
    void memoryFailures_data()
    {
        QTest::addColumn<int>("failFrom");
        QTest::addColumn<int>("code");
        QTest::newRow("reader gone at once") << 1 << 20;
        QTest::newRow("header read refused") << 2 << int(kCodeCardRejected);
        QTest::newRow("item read, card gone") << 3 << 50;
    }
    void memoryFailures()
    {
        QFETCH(int, failFrom);
        QFETCH(int, code);
        FailingMemory memory;
        memory.insert(customerImage());
        ReaderEngine engine(memory);
        memory.failFrom(failFrom, KodBledu(code));
        const ReaderEngine::Answer a = engine.execute(4, {});
        QCOMPARE(int(a.code), code);
        QVERIFY(a.data.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReaderEngine)
#include "tst_readerengine.moc"
