/*
 * Drives a VirtualReader directly, handing it a command number and payload bytes and comparing the
 * answer's code, data and transport fault with literal values. Table-driven slots cover the status
 * byte, the refusal codes and injected faults, while the layout slots write through one command,
 * read back through another and then look into the card's memory. Readers are built inside the
 * slot or lambda that uses them, so card contents, fault counts and the log do not carry over.
 * Within a slot the order of calls matters, since writes persist and faults count calls.
 */
#include "card/commands.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QTest>

// addColumn and QFETCH pass values through Qt's metatype system, so the enum is declared to it at
// global scope, before its first use as a column.
Q_DECLARE_METATYPE(VirtualCard::Format)

namespace {

// Only Service starts from the service sample; Master and Unrecognised get the customer sample's
// contents with the format overwritten. That is enough for the rows below, which ask such cards
// for their status bits or a refusal.
VirtualCard cardOf(VirtualCard::Format format, bool networkOk = true)
{
    VirtualCard c = format == VirtualCard::Format::Service ? VirtualReader::sampleServiceCard()
                                                           : VirtualReader::sampleCustomerCard();
    c.format = format;
    c.networkCorrect = networkOk;
    return c;
}

} // namespace

// Qt Test runs the private slots as tests, calling one once per row when a slot of the same name
// ending in _data exists. A failing QCOMPARE or QVERIFY leaves the current function at once, so
// later checks in that slot may rely on earlier ones.
class TestVirtualReader : public QObject
{
    Q_OBJECT

private slots:
    void statusBits_data()
    {
        QTest::addColumn<bool>("card");
        QTest::addColumn<VirtualCard::Format>("format");
        QTest::addColumn<bool>("networkOk");
        QTest::addColumn<bool>("serviceMode");
        QTest::addColumn<int>("status");
        using F = VirtualCard::Format;
        // The bits add up: 0x01 card present, 0x02 customer, 0x04 service, 0x08 master, 0x40
        // network correct, 0x80 service mode. A customer card on the right network in service mode
        // gives 0x01 + 0x02 + 0x40 + 0x80 = 0xC3. Service mode belongs to the reader, so it shows
        // with an empty slot too.
        QTest::newRow("no card") << false << F::Customer << true << false << 0x00;
        QTest::newRow("no card, service mode") << false << F::Customer << true << true << 0x80;
        QTest::newRow("customer") << true << F::Customer << true << false << 0x43;
        QTest::newRow("customer, wrong net") << true << F::Customer << false << false << 0x03;
        QTest::newRow("customer, service mode") << true << F::Customer << true << true << 0xC3;
        QTest::newRow("service") << true << F::Service << true << false << 0x45;
        QTest::newRow("master, wrong net") << true << F::Master << false << false << 0x09;
        QTest::newRow("unrecognised") << true << F::Unrecognised << false << false << 0x01;
        // A card of unknown format carries no network number the reader could find correct.
        QTest::newRow("unrecognised, net ok") << true << F::Unrecognised << true << false << 0x01;
    }
    void statusBits()
    {
        QFETCH(bool, card);
        QFETCH(VirtualCard::Format, format);
        QFETCH(bool, networkOk);
        QFETCH(bool, serviceMode);
        QFETCH(int, status);
        VirtualReader r;
        if (card)
            r.insertCard(cardOf(format, networkOk));
        r.setServiceMode(serviceMode);
        QCOMPARE(int(r.status()), status);
        // Command 1 must deliver the very byte that status() returns, as one data byte with code
        // 0.
        const auto a = r.execute(1, {});
        QCOMPARE(a.code, KodBledu(0));
        QCOMPARE(a.data, QByteArray(1, char(status)));

        // The override replaces the whole byte whatever the slot holds: 0x42 has the customer and
        // network bits without the card-present bit, which no row above yields.
        r.statusOverride = 0x42;
        QCOMPARE(r.execute(1, {}).data, rawBytes({0x42}));
    }

    // The reader's own codes: what is in the slot decides before the command is looked at.
    void readerCodes_data()
    {
        QTest::addColumn<int>("slot"); // -1 no card, else a VirtualCard::Format
        QTest::addColumn<bool>("networkOk");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("code");
        const int K = int(VirtualCard::Format::Customer), S = int(VirtualCard::Format::Service),
                  M = int(VirtualCard::Format::Master), N = int(VirtualCard::Format::Unrecognised);
        // Codes expected here: 50 empty slot, 51 wrong kind of card, 52 wrong network, 1 bad
        // payload, number or command. The payloads in the rows for 50 to 52 are well formed, so
        // the slot alone decides them.
        QTest::newRow("no card, customer read") << -1 << true << 2 << QByteArray() << 50;
        QTest::newRow("no card, service write") << -1 << true << 17 << rawBytes({1, 0}) << 50;
        QTest::newRow("service cmd on customer") << K << true << 12 << QByteArray() << 51;
        QTest::newRow("customer cmd on service") << S << true << 2 << QByteArray() << 51;
        QTest::newRow("customer cmd on master") << M << true << 4 << QByteArray() << 51;
        QTest::newRow("service cmd on master") << M << true << 13 << QByteArray() << 51;
        QTest::newRow("customer cmd on unrecognised") << N << true << 20 << QByteArray() << 51;
        QTest::newRow("wrong net customer") << K << false << 2 << QByteArray() << 52;
        QTest::newRow("wrong net service") << S << false << 11 << rawBytes({1}) << 52;
        // Command 1 is exempt from the network check, so the wrong network can still be read from
        // the status byte.
        QTest::newRow("status on wrong net") << K << false << 1 << QByteArray() << 0;
        QTest::newRow("record 0") << K << true << 5 << rawBytes({0}) << 1;
        QTest::newRow("record 9") << K << true << 5 << rawBytes({9}) << 1;
        QTest::newRow("write record 9") << K << true << 9 << rawBytes({9, 1, 0, 0, 0}) << 1;
        QTest::newRow("gift 0") << S << true << 10 << rawBytes({0, 0}) << 1;
        // Gift numbers take two bytes, low byte first: 0x2D, 0x01 is 45 + 256 = 301, one past the
        // end. The closing row sends 0x2C, 0x01, which is 300 and must pass, so the limit is
        // pinned from both sides.
        QTest::newRow("gift 301") << S << true << 10 << rawBytes({0x2D, 0x01}) << 1;
        QTest::newRow("write gift 301") << S << true << 15 << rawBytes({0x2D, 1, 1, 0, 0}) << 1;
        QTest::newRow("row 11") << S << true << 11 << rawBytes({11}) << 1;
        QTest::newRow("write row 0") << S << true << 16 << rawBytes({0, 1, 0, 0, 0, 5}) << 1;
        // A name is exactly 32 bytes; 31 is refused, not padded.
        QTest::newRow("short name") << K << true << 8 << QByteArray(31, ' ') << 1;
        QTest::newRow("bytes with a read") << K << true << 2 << rawBytes({1}) << 1;
        QTest::newRow("unknown command 0") << K << true << 0 << QByteArray() << 1;
        QTest::newRow("unknown command") << S << true << int(kUnknownCommand) << QByteArray() << 1;
        QTest::newRow("gift 300") << S << true << 10 << rawBytes({0x2C, 0x01}) << 0;
    }
    void readerCodes()
    {
        QFETCH(int, slot);
        QFETCH(bool, networkOk);
        QFETCH(int, command);
        QFETCH(QByteArray, sent);
        QFETCH(int, code);
        VirtualReader r;
        if (slot >= 0)
            r.insertCard(cardOf(VirtualCard::Format(slot), networkOk));
        // Taken before the call, so that a write slipping through cannot alter the value it is
        // compared with. The default card only fills the variable when the slot is empty.
        const VirtualCard before = r.hasCard() ? r.card() : VirtualCard{};
        const auto a = r.execute(std::uint8_t(command), sent);
        QCOMPARE(int(a.code), code);
        QVERIFY(!a.transportFault);
        if (code != 0) {
            QVERIFY(a.data.isEmpty());
            if (r.hasCard()) // a refused write leaves the card alone
                QCOMPARE(r.card().customer.points, before.customer.points);
        }
        // Refused calls are logged too, with the number and bytes as sent, even for numbers the
        // reader does not know.
        QCOMPARE(r.log.size(), std::size_t(1));
        QCOMPARE(int(r.log[0].command), command);
        QCOMPARE(r.log[0].sent, sent);
    }

    // Every command of the table: the card kind it needs and the bytes it takes and gives.
    void everyCommand_data()
    {
        QTest::addColumn<int>("command");
        // The rows come from kAll itself, so a command added to the table is tested without a
        // change here.
        for (const commands::Command& c : commands::kAll)
            QTest::addRow("%d", c.number) << int(c.number);
    }
    void everyCommand()
    {
        QFETCH(int, command);
        // Dereferenced without a check because the number was taken from kAll.
        const commands::Command& c = *commands::find(std::uint8_t(command));
        const bool forService = c.card() == commands::CardKind::Service;
        QByteArray sent(c.sendLen, '\0');
        // Zeros do for a value but not for an item number: items count from 1, and 0 would be
        // answered with code 1. One byte is enough even for a two-byte gift number, as {1, 0}
        // means 1.
        if (c.layout().numberBytes > 0)
            sent[0] = 1; // the first record, gift or row
        // A new reader for each run keeps a write in one run from changing what the next one sees.
        const auto run = [&](const std::optional<VirtualCard>& card, const QByteArray& bytes) {
            VirtualReader r;
            if (card)
                r.insertCard(*card);
            return r.execute(c.number, bytes);
        };
        const VirtualCard own =
            forService ? VirtualReader::sampleServiceCard() : VirtualReader::sampleCustomerCard();
        const VirtualCard other =
            forService ? VirtualReader::sampleCustomerCard() : VirtualReader::sampleServiceCard();

        const VirtualReader::Answer a = run(own, sent);
        QCOMPARE(a.code, KodBledu(0));
        QCOMPARE(int(a.data.size()), c.answerBytes());
        // The length must match exactly: one byte too many gives code 1, and so does one too few.
        // The second case needs a payload to shorten.
        QCOMPARE(run(own, sent + '\0').code, KodBledu(1));
        if (c.sendLen > 0)
            QCOMPARE(run(own, sent.chopped(1)).code, KodBledu(1));
        // The status command has no card kind of its own, so it succeeds with an empty slot and
        // with either sample; other commands must tell the two cases apart as 50 and 51.
        if (c.card() == commands::CardKind::Status) {
            QCOMPARE(run(std::nullopt, sent).code, KodBledu(0));
            QCOMPARE(run(other, sent).code, KodBledu(0));
        } else {
            QCOMPARE(run(std::nullopt, sent).code, KodBledu(50));
            QCOMPARE(run(other, sent).code, KodBledu(51));
        }
    }

    void customerLayouts()
    {
        VirtualReader r;
        // The card number travels low byte first: the sample's 0x14, 0x1A, 0x99, 0xBE, 0x1C is
        // 0x1CBE991A14, or 123456789012.
        r.insertCard(VirtualReader::sampleCustomerCard());
        // Sample card as the reads deliver it.
        QCOMPARE(r.execute(2, {}).data, rawBytes({0x14, 0x1A, 0x99, 0xBE, 0x1C}));
        const QByteArray name = r.execute(4, {}).data;
        QCOMPARE(name.size(), 32);
        // 13 characters up to and including the second space plus 4 raw bytes make 17; the other
        // 15 of the 32 are padding spaces.
        QCOMPARE(name.left(17), QByteArray("JAN KOWALSKI \x9D\xE0\x44\x8D"));
        QCOMPARE(name.mid(17), QByteArray(15, ' '));
        QCOMPARE(r.execute(20, {}).data, QByteArray("123-456-78-90"));
        // Only the length is compared, because the sample's expiry moves with the current date;
        // sampleCardsAreConsistent checks its value.
        QCOMPARE(r.execute(3, {}).data.size(), 6);
        // Record 2 holds 0x09C4 = 2500, low byte first in four bytes.
        QCOMPARE(r.execute(5, rawBytes({2})).data, rawBytes({0xC4, 0x09, 0, 0}));

        // Writes answer with no data and land where the reads find them.
        const QByteArray writtenName = QByteArray("\x9D\xE0\x44\x8D") + QByteArray(28, ' ');
        // Extreme values show that no byte is cut or sign-extended: five 0xFF for the card number,
        // and 0x3B9AC9FF = 999999999 points for record 8, the last one.
        const struct
        {
            int cmd;
            QByteArray sent;
        } writes[] = {
            {6, rawBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
            {7, QByteArray("260514")},
            {8, writtenName},
            {21, QByteArray("1234567890   ")},
            {9, rawBytes({8, 0xFF, 0xC9, 0x9A, 0x3B})},
        };
        for (const auto& w : writes) {
            const auto a = r.execute(std::uint8_t(w.cmd), w.sent);
            QCOMPARE(a.code, KodBledu(0));
            QVERIFY(a.data.isEmpty());
        }
        // Reading starts only after the last write, so a write that spilled into another item
        // would show up here.
        QCOMPARE(r.execute(2, {}).data, rawBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        QCOMPARE(r.execute(3, {}).data, QByteArray("260514"));
        QCOMPARE(r.execute(4, {}).data, writtenName);
        QCOMPARE(r.execute(20, {}).data, QByteArray("1234567890   "));
        QCOMPARE(r.execute(5, rawBytes({8})).data, rawBytes({0xFF, 0xC9, 0x9A, 0x3B}));
        // Records count from 1 on the wire and from 0 in memory, so record 8 is points[7].
        QCOMPARE(r.card().customer.points[7], 999999999u);
        QCOMPARE(r.card().customer.points[0], 100u); // other records untouched
    }

    void serviceLayouts()
    {
        VirtualReader r;
        r.insertCard(VirtualReader::sampleServiceCard());
        // A row is a four-byte end, low byte first, and one percent byte: row 2 ends at 0x01F4 =
        // 500 with 10 percent.
        QCOMPARE(r.execute(11, rawBytes({2})).data, rawBytes({0xF4, 0x01, 0, 0, 10}));
        QCOMPARE(r.execute(10, rawBytes({150, 0})).data, rawBytes({0xFF, 0xFF, 0xFF}));
        QCOMPARE(r.execute(12, {}).data, rawBytes({10, 0}));
        QCOMPARE(r.execute(13, {}).data, rawBytes({0xA1, 0x52}));
        QCOMPARE(r.execute(14, {}).data, rawBytes({0x00, 0xAF}));

        // The highest gift and row numbers are written, so an index off by one would miss or leave
        // the array. Gift 300 gets the three bytes 0x56, 0x34, 0x12, checked below as 0x123456 in
        // gifts[299].
        const struct
        {
            int cmd;
            QByteArray sent;
        } writes[] = {
            {15, rawBytes({0x2C, 0x01, 0x56, 0x34, 0x12})},    // gift 300
            {16, rawBytes({10, 0xFF, 0xC9, 0x9A, 0x3B, 150})}, // row 10
            {17, rawBytes({0x34, 0x12})},
            {18, rawBytes({0xFE, 0x07})},
            {19, rawBytes({0x01, 0xF0})},
        };
        for (const auto& w : writes) {
            const auto a = r.execute(std::uint8_t(w.cmd), w.sent);
            QCOMPARE(a.code, KodBledu(0));
            QVERIFY(a.data.isEmpty());
        }
        const ServiceMemory& m = r.card().service;
        QCOMPARE(m.gifts[299], 0x123456u);
        QCOMPARE(m.rowEnd[9], 999999999u);
        QCOMPARE(int(m.percent[9]), 150);
        QCOMPARE(int(m.pointValue), 0x1234);
        QCOMPARE(r.execute(10, rawBytes({0x2C, 0x01})).data, rawBytes({0x56, 0x34, 0x12}));
        QCOMPARE(r.execute(11, rawBytes({10})).data, rawBytes({0xFF, 0xC9, 0x9A, 0x3B, 150}));
        QCOMPARE(r.execute(12, {}).data, rawBytes({0x34, 0x12}));
        QCOMPARE(r.execute(13, {}).data, rawBytes({0xFE, 0x07}));
        QCOMPARE(r.execute(14, {}).data, rawBytes({0x01, 0xF0}));
        QCOMPARE(m.rowEnd[0], 100u); // other rows untouched
    }

    void sampleCardsAreConsistent()
    {
        const VirtualCard k = VirtualReader::sampleCustomerCard();
        const QDate today = QDate::currentDate();
        // The length is given explicitly because the six expiry digits are not taken to end in a
        // null byte.
        const QByteArray digits(reinterpret_cast<const char*>(k.customer.expiry.data()), 6);
        // The card stores a two-digit year, so the century comes from today's date: in 2026 the
        // digits 260514 become 20260514.
        const QDate d = QDate::fromString(QString::number(today.year() / 100) + digits,
                                          QStringLiteral("yyyyMMdd"));
        QVERIFY2(d.isValid() && d > today, digits.constData());
        QVERIFY(d <= today.addDays(366));

        const ServiceMemory& s = VirtualReader::sampleServiceCard().service;
        // Ascending ends up to one open-ended row, zero rows after it.
        int n = 0;
        // The first end of 999999998 or more counts as open-ended and stops the scan, so the
        // sample must contain such a row.
        for (; s.rowEnd[n] < 999999998; ++n)
            QVERIFY(s.rowEnd[n] < s.rowEnd[n + 1]);
        for (int i = n + 1; i < 10; ++i)
            QVERIFY(s.rowEnd[i] == 0 && s.percent[i] == 0);
        QCOMPARE(s.transfer[1] & 0x0F, 0x0F);
        QVERIFY(s.configuration[0] & 0xFE);
    }

    void faults_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("nth");
        QTest::addColumn<QList<bool>>("hit"); // for the calls 1, 2, 1, 2, 2
        // Command 0 matches any command and nth 0 any call; otherwise nth counts matching calls
        // only. With calls 1, 2, 1, 2, 2, the third call of command 2 is the fifth overall.
        QTest::newRow("any, every call") << 0 << 0 << QList<bool>{1, 1, 1, 1, 1};
        QTest::newRow("any, 2nd call") << 0 << 2 << QList<bool>{0, 1, 0, 0, 0};
        QTest::newRow("cmd 2, every") << 2 << 0 << QList<bool>{0, 1, 0, 1, 1};
        QTest::newRow("cmd 2, 3rd") << 2 << 3 << QList<bool>{0, 0, 0, 0, 1};
        QTest::newRow("cmd 1, 1st") << 1 << 1 << QList<bool>{1, 0, 0, 0, 0};
    }
    void faults()
    {
        QFETCH(int, command);
        QFETCH(int, nth);
        QFETCH(QList<bool>, hit);
        VirtualReader r;
        r.insertCard(VirtualReader::sampleCustomerCard());
        r.injectFault({Fault::Kind::Code, command, nth, 24});
        const std::uint8_t calls[] = {1, 2, 1, 2, 2};
        for (int i = 0; i < 5; ++i) {
            const auto a = r.execute(calls[i], {});
            QCOMPARE(a.code, KodBledu(hit[i] ? 24 : 0));
            // A faulted call must bring no data, while commands 1 and 2 do return some when they
            // succeed, so emptiness mirrors the hit list.
            QCOMPARE(a.data.isEmpty(), hit[i]);
        }
        // Calls answered by a fault are logged like the others.
        QCOMPARE(r.log.size(), std::size_t(5));

        r.clearFaults();
        QCOMPARE(r.execute(2, {}).code, KodBledu(0));
    }

    void transportFaultsCarryNoCode()
    {
        VirtualReader r;
        r.insertCard(VirtualReader::sampleCustomerCard());
        for (Fault::Kind k : {Fault::Kind::Silent, Fault::Kind::Garbage, Fault::Kind::PortGone}) {
            // Without clearing, the fault of the previous round would still be set when the next
            // kind is tried.
            r.clearFaults();
            r.injectFault({k, 6, 1, 0});
            const auto a = r.execute(6, rawBytes({1, 0, 0, 0, 0}));
            QCOMPARE(a.transportFault, std::optional<Fault::Kind>(k));
            // The faulty call never reached the card.
            QCOMPARE(int(r.card().customer.number[0]), 0x14);
        }
    }

    // A corrupting fault lets the command through with the lowest bit of the item's first
    // data byte flipped: what a write stores, what a read answers; the next call is clean.
    void corruptFault_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("readBack"); // the command that reads the item back
        QTest::addColumn<QByteArray>("readSent");
        QTest::addColumn<QByteArray>("stored");
        // The flip hits the data, not the item number in front of it: for points record 3 the 3
        // stays and 120 becomes 121. In the name, J (0x4A) becomes K (0x4B).
        QTest::newRow("card number") << 6 << rawBytes({0xD2, 0x04, 0, 0, 0}) << 2 << QByteArray()
                                     << rawBytes({0xD3, 0x04, 0, 0, 0});
        QTest::newRow("points record 3")
            << 9 << rawBytes({3, 120, 0, 0, 0}) << 5 << rawBytes({3}) << rawBytes({121, 0, 0, 0});
        QTest::newRow("name") << 8 << QByteArray("JAN").leftJustified(32, ' ') << 4 << QByteArray()
                              << QByteArray("KAN").leftJustified(32, ' ');
    }
    void corruptFault()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, sent);
        QFETCH(int, readBack);
        QFETCH(QByteArray, readSent);
        QFETCH(QByteArray, stored);
        VirtualReader r;
        r.insertCard(VirtualReader::sampleCustomerCard());
        r.injectFault({Fault::Kind::Corrupt, command, 1, 0});
        const auto written = r.execute(std::uint8_t(command), sent);
        // The write still reports success, so only reading back reveals the damage.
        QCOMPARE(written.code, KodBledu(0));
        QVERIFY(!written.transportFault);
        QCOMPARE(r.execute(std::uint8_t(readBack), readSent).data, stored);

        // The fault was set for the first matching call, so this repeat stores the bytes as sent.
        // They differ from the corrupted ones in the lowest bit only.
        QCOMPARE(r.execute(std::uint8_t(command), sent).code, KodBledu(0));
        const QByteArray clean = r.execute(std::uint8_t(readBack), readSent).data;
        QCOMPARE(clean.size(), stored.size());
        QCOMPARE(clean.at(0), char(stored.at(0) ^ 0x01));
    }

    void corruptRead()
    {
        VirtualReader r;
        r.insertCard(VirtualReader::sampleServiceCard());
        // On a read the flip touches the answer alone: 120 arrives as 121 once, while the card
        // keeps 120.
        r.injectFault({Fault::Kind::Corrupt, 10, 1, 0});
        QCOMPARE(r.execute(10, rawBytes({2, 0})).data, rawBytes({121, 0, 0})); // gift 2 holds 120
        QCOMPARE(r.execute(10, rawBytes({2, 0})).data, rawBytes({120, 0, 0}));
        QCOMPARE(r.card().service.gifts[1], 120u);
    }

    void blankCustomerCard()
    {
        VirtualReader r;
        r.insertCard(VirtualReader::blankCustomerCard());
        // A blank card is still a customer card on the right network, so it takes customer
        // commands.
        QCOMPARE(int(r.status()), 0x43);
        QCOMPARE(r.execute(2, {}).data, QByteArray(5, '\0'));
        QCOMPARE(r.execute(3, {}).data, QByteArray("000101"));
        QCOMPARE(r.execute(4, {}).data, QByteArray(32, ' '));
        QCOMPARE(r.execute(20, {}).data, QByteArray(13, ' '));
        for (int n = 1; n <= commands::kPointsRecords; ++n)
            QCOMPARE(r.execute(5, rawBytes({n})).data, QByteArray(4, '\0'));
    }
};

// Needs no display, as nothing here uses widgets; the generated moc file is included because the
// Q_OBJECT class lives in this source file.
QTEST_GUILESS_MAIN(TestVirtualReader)
#include "tst_virtualreader.moc"
