// The contract's rows on the command table: the status byte of each card, reads of the sample
// cards, every command of the table with the lengths of its line, writes read back.
#include "tst_contract.h"

#include "card/bytes.h"
#include "contractcalls.h"
#include "contractcards.h"

#include <QTest>

using namespace contract;

// Runs the reader commands on each link: status byte, reads, the whole table once, and writes read
// back. A _data method pairs the names of the links with cards, calls and expected bytes, and the
// test of the same name takes one row, opens a rig, puts the card in and sends the call through
// run. openRig must come first, since it makes the rig that link() and control reach, and it
// fetches the impl column itself, so each table needs that column. Code and answer are then
// compared with the row.
void TestReaderLinkContract::statusByte_data()
{
    addImplColumn();
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("serviceMode");
    QTest::addColumn<int>("status");
    for (const QString& impl : kImplementations)
        for (const StatusRow& r : kStatusRows)
            QTest::addRow("%s %s%s", qPrintable(impl), r.card, r.serviceMode ? " service-mode" : "")
                << impl << QString::fromLatin1(r.card) << r.serviceMode << r.status;
}

void TestReaderLinkContract::statusByte()
{
    QFETCH(QString, card);
    QFETCH(bool, serviceMode);
    QFETCH(int, status);
    QVERIFY(openRig());
    QVERIFY(m_rig->control(QStringLiteral("insert ") + card));
    // The mode is switched on before the status command, whose answer carries it: the customer
    // card gives 0x43 without it and 0xC3 with it, a difference of 0x80.
    if (serviceMode)
        QVERIFY(m_rig->control(QStringLiteral("service-mode on")));
    const Result r = run(link(), call(commands::kStatus));
    QCOMPARE(r.code, KodBledu(0));
    // The answer must be exactly one byte. 0xC3 does not fit a signed char, but both sides are
    // compared as bytes, so the sign does not matter.
    QCOMPARE(r.answer, QByteArray(1, char(status)));
}

// The expected bytes are taken from the same sample cards the simulator offers, not written out
// here, so a changed sample changes the expectation with it. Fields kept as byte arrays go through
// bytesOf; numbers are laid out low byte first in the width the command answers with.
void TestReaderLinkContract::reads_data()
{
    addImplColumn();
    QTest::addColumn<QString>("card");
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("expected");
    const VirtualCard c = VirtualReader::sampleCustomerCard();
    const ServiceMemory s = VirtualReader::sampleServiceCard().service;
    for (const QString& impl : kImplementations) {
        // The parameter named call hides the function call inside this lambda only; the rows below
        // still use the function to build their argument.
        const auto row = [&](const char* name, const char* card, const Call& call,
                             const QByteArray& expected) {
            QTest::addRow("%s %s", qPrintable(impl), name)
                << impl << QString::fromLatin1(card) << call << expected;
        };
        row("2 number", "customer", call(commands::kReadCardNumber), bytesOf(c.customer.number));
        row("3 date", "customer", call(commands::kReadExpiryDate), bytesOf(c.customer.expiry));
        row("4 name", "customer", call(commands::kReadCustomerName), bytesOf(c.customer.name));
        row("20 nip", "customer", call(commands::kReadNip), bytesOf(c.customer.nip));
        // Records, gifts and rows are numbered from 1 in a command and from 0 in the arrays, so
        // record 1 is points[0] and record 8 is points[7].
        row("5 record 1", "customer", call(commands::kReadPointsRecord, rawBytes({1})),
            bytes::toLeBytes(c.customer.points[0], 4));
        row("5 record 8", "customer", call(commands::kReadPointsRecord, rawBytes({8})),
            bytes::toLeBytes(c.customer.points[7], 4));
        row("10 gift 1", "service", call(commands::kReadGift, rawBytes({1, 0})),
            bytes::toLeBytes(s.gifts[0], 3));
        row("10 gift 150", "service", call(commands::kReadGift, rawBytes({150, 0})),
            bytes::toLeBytes(s.gifts[149], 3));
        // A gift number takes two bytes, low byte first: 0x2C + 1 * 256 = 300, which is
        // gifts[299]. It is the row that needs the high byte, as 150 still fits in the low one.
        row("10 gift 300", "service", call(commands::kReadGift, rawBytes({0x2C, 1})),
            bytes::toLeBytes(s.gifts[299], 3));
        // The answer is five bytes: the row's end in four, then its percentage in one.
        row("11 row 1", "service", call(commands::kReadDiscountRow, rawBytes({1})),
            bytes::toLeBytes(s.rowEnd[0], 4) + char(s.percent[0]));
        row("11 row 10", "service", call(commands::kReadDiscountRow, rawBytes({10})),
            bytes::toLeBytes(s.rowEnd[9], 4) + char(s.percent[9]));
        row("12 point value", "service", call(commands::kReadPointValue),
            bytes::toLeBytes(s.pointValue, 2));
        row("13 configuration", "service", call(commands::kReadConfiguration),
            bytesOf(s.configuration));
        row("14 transfer", "service", call(commands::kReadTransferSelection), bytesOf(s.transfer));
    }
}

void TestReaderLinkContract::reads()
{
    QFETCH(QString, card);
    QFETCH(Call, call);
    QFETCH(QByteArray, expected);
    QVERIFY(openRig());
    QVERIFY(m_rig->control(QStringLiteral("insert ") + card));
    // Here call is the row's fetched value, not the function of that name.
    const Result r = run(link(), call);
    QCOMPARE(r.code, KodBledu(0));
    QCOMPARE(r.answer, expected);
}

// Every command of the table, with the lengths of its line, on a card of its kind: the
// link takes the reader's answer as exactly as long as the line says.
void TestReaderLinkContract::everyCommand_data()
{
    addImplColumn();
    QTest::addColumn<int>("command");
    for (const QString& impl : kImplementations) {
        // The row carries only the number, and the test looks the command up again. The cast gives
        // the int that the column was declared with.
        for (const commands::Command& c : commands::kAll)
            QTest::addRow("%s %d", qPrintable(impl), c.number) << impl << int(c.number);
    }
    // An SLE4442 holds a customer card only.
    for (const QString& impl : protectedImplementations()) {
        for (const commands::Command& c : commands::kAll) {
            if (c.card() != commands::CardKind::Service)
                QTest::addRow("%s %d", qPrintable(impl), c.number) << impl << int(c.number);
        }
    }
}

void TestReaderLinkContract::everyCommand()
{
    QFETCH(int, command);
    // The result is used without a check because the numbers in the rows come from commands::kAll.
    const commands::Command& c = *commands::find(std::uint8_t(command));
    QVERIFY(openRig());
    // A command that is not for a service card runs on the customer card. The protected PC/SC rig
    // swaps in its SLE4442 only for the exact word "customer".
    QVERIFY(m_rig->control(c.card() == commands::CardKind::Service
                               ? QStringLiteral("insert service")
                               : QStringLiteral("insert customer")));
    // The first record, gift or row; zero bytes for the rest of what a write sends.
    QByteArray sent(c.sendLen, '\0');
    // Numbers start at 1, so zero would name no record. Setting the first byte is enough for a
    // two-byte gift number too: {1, 0} is gift 1.
    if (c.layout().numberBytes > 0)
        sent[0] = 1;
    const Result r = run(link(), call(c, sent));
    QCOMPARE(r.code, KodBledu(0));
    // A command with an answer must change the reply buffers and one without must leave them
    // alone. This relies on the answers not consisting wholly of the fill pattern 0xCC, which
    // would look untouched.
    QCOMPARE(r.buffersUntouched, c.answerBytes() == 0);
}

// What a write command sends comes back, byte for byte, from its read command.
void TestReaderLinkContract::writeThenRead_data()
{
    addImplColumn();
    QTest::addColumn<QString>("card");
    QTest::addColumn<Call>("write");
    QTest::addColumn<Call>("read");
    QTest::addColumn<QByteArray>("expected");
    // Seven bytes and 25 spaces make the 32 of the name. Three of them lie above 0x7F, so a link
    // that altered non-ASCII bytes would show.
    const QByteArray name = QByteArray("ZO\xAF\xA3\xE0W ") + QByteArray(25, ' ');
    for (const QString& impl : kImplementations + protectedImplementations()) {
        const auto row = [&](const char* rowName, const char* card, const Call& write,
                             const Call& read, const QByteArray& expected) {
            QTest::addRow("%s %s", qPrintable(impl), rowName)
                << impl << QString::fromLatin1(card) << write << read << expected;
        };
        row("6 number", "customer",
            call(commands::kWriteCardNumber, rawBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF})),
            call(commands::kReadCardNumber), rawBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        row("7 date", "customer", call(commands::kWriteExpiryDate, "271231"),
            call(commands::kReadExpiryDate), "271231");
        row("8 name", "customer", call(commands::kWriteCustomerName, name),
            call(commands::kReadCustomerName), name);
        row("21 nip", "customer", call(commands::kWriteNip, "987-654-32-10"),
            call(commands::kReadNip), "987-654-32-10");
        // The write sends the record's number and then its value; the read sends the number alone
        // and answers with the value alone, so the expected bytes leave out the leading 3.
        row("9 record 3", "customer",
            call(commands::kWritePointsRecord, rawBytes({3, 0xFF, 0xFF, 0xFF, 0xFF})),
            call(commands::kReadPointsRecord, rawBytes({3})), rawBytes({0xFF, 0xFF, 0xFF, 0xFF}));
        // The customer rows must stay above this line and the service rows below it, or the
        // protected link would lose rows it can run or get ones it cannot.
        if (impl == kProtectedPcsc)
            continue; // an SLE4442 holds a customer card only
        row("15 gift 300", "service",
            call(commands::kWriteGift, rawBytes({0x2C, 1, 0x15, 0x06, 0xA5})),
            call(commands::kReadGift, rawBytes({0x2C, 1})), rawBytes({0x15, 0x06, 0xA5}));
        // FF C9 9A 3B, low byte first, is 0x3B9AC9FF = 999999999, followed by the percentage 99.
        row("16 row 10", "service",
            call(commands::kWriteDiscountRow, rawBytes({10, 0xFF, 0xC9, 0x9A, 0x3B, 99})),
            call(commands::kReadDiscountRow, rawBytes({10})),
            rawBytes({0xFF, 0xC9, 0x9A, 0x3B, 99}));
        row("17 point value", "service", call(commands::kWritePointValue, rawBytes({0x5A, 0xA5})),
            call(commands::kReadPointValue), rawBytes({0x5A, 0xA5}));
        row("18 configuration", "service",
            call(commands::kWriteConfiguration, rawBytes({0xFE, 0x07})),
            call(commands::kReadConfiguration), rawBytes({0xFE, 0x07}));
        row("19 transfer", "service", call(commands::kWriteTransferSelection, rawBytes({1, 0x0F})),
            call(commands::kReadTransferSelection), rawBytes({1, 0x0F}));
    }
}

// Both calls go to the same card through the same open port. Putting the card in again between
// them could bring back the sample contents in place of what was written.
void TestReaderLinkContract::writeThenRead()
{
    QFETCH(QString, card);
    QFETCH(Call, write);
    QFETCH(Call, read);
    QFETCH(QByteArray, expected);
    QVERIFY(openRig());
    QVERIFY(m_rig->control(QStringLiteral("insert ") + card));
    QCOMPARE(run(link(), write).code, KodBledu(0));
    const Result r = run(link(), read);
    QCOMPARE(r.code, KodBledu(0));
    QCOMPARE(r.answer, expected);
}
