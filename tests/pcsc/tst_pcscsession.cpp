// The PC/SC link's card session over the scripted pcscd (fakepcsc.h), counting every PC/SC
// call: one look at the card an operation, the card held from one opening to the next and read
// in again after writes, a removed card shown by the APDU that meets it; a card reset, powered
// down or a pcscd started again come back from once an operation, on the card read before
// only; the link's context kept while the open port's card stands in it.
#include "card/bytes.h"
#include "card/cardlayout.h"
#include "card/commands.h"
#include "linkrig.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QTest>

namespace {

using Call = FakePcsc::Call;

const QString kPageSize = QStringLiteral("FF 01 00 00 01 03 odebrano 90 00");
const QString kCardType = QStringLiteral("FF A4 00 00 01 01 odebrano 90 00");

// The calls of a service card's full read after its status command: configuration, transfer
// selection, 300 gifts, 10 discount rows, the point value.
int serviceRead(Rig& r)
{
    int failed = 0;
    failed += r.run(commands::kReadConfiguration) != 0;
    failed += r.run(commands::kReadTransferSelection) != 0;
    for (int k = 1; k <= commands::kGifts; ++k)
        failed += r.run(commands::kReadGift, bytes::toLeBytes(k, 2)) != 0;
    for (int n = 1; n <= commands::kDiscountRows; ++n)
        failed += r.run(commands::kReadDiscountRow, bytes::toLeBytes(n, 1)) != 0;
    failed += r.run(commands::kReadPointValue) != 0;
    return failed;
}

// A customer card like the sample, with another number.
QByteArray otherCustomerCard()
{
    VirtualCard card = VirtualReader::sampleCustomerCard();
    card.customer.number = {9, 9, 9, 0, 0};
    return VirtualReader::imageOf(card, 0);
}

} // namespace

class TestPcscSession : public QObject
{
    Q_OBJECT

private slots:
    // A full service read: its status command looks at the card once (SCardStatus) and reads
    // it in (the card type and 9 reads: 10 APDUs); the 313 reads after it ask pcscd nothing.
    // The next operation on the open port: one look, no APDU.
    void oneLookAnOperation()
    {
        Rig r(QStringLiteral("fake"), QStringLiteral("service"));
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x45);
        QCOMPARE(serviceRead(r), 0);
        FakePcsc& pcsc = r.fake->pcsc;
        QCOMPARE(pcsc.count(Call::Transmit), 10);
        QCOMPARE(pcsc.count(Call::Status), 1);
        QCOMPARE(pcsc.count(Call::Connect), 1);
        QCOMPARE(pcsc.count(Call::GetStatusChange), 0);
        QCOMPARE(r.status(), 0x45);
        QCOMPARE(serviceRead(r), 0);
        QCOMPARE(pcsc.count(Call::Transmit), 10);
        QCOMPARE(pcsc.count(Call::Status), 2);
    }

    // Held, the card session goes on from one opening of the port to the next: no new
    // connection, one look, the image as it was read in; after writes the next operation reads
    // the card in once more (its check reads the card, not the image held). Not held, every
    // opening takes the card afresh.
    void heldAcrossOpenings_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("held") << true;
        QTest::newRow("not held") << false;
    }
    void heldAcrossOpenings()
    {
        QFETCH(bool, held);
        Rig r(QStringLiteral("fake"));
        r.link->setHoldCard(held);
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        FakePcsc& pcsc = r.fake->pcsc;
        r.link->UnInitializePort();
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        QCOMPARE(pcsc.count(Call::Connect), held ? 1 : 2);
        QCOMPARE(r.apdusMatching(kCardType).size(), held ? 1 : 2);
        QCOMPARE(r.run(commands::kWriteCustomerName, name("ZOFIA")), KodBledu(0));
        const int reads = int(r.apdusMatching(QStringLiteral("FF B0")).size());
        r.link->UnInitializePort();
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        QCOMPARE(r.apdusMatching(QStringLiteral("FF B0")).size(), reads + 2);
        QByteArray read;
        QCOMPARE(r.run(commands::kReadCustomerName, {}, &read), KodBledu(0));
        QCOMPARE(read, name("ZOFIA"));
    }

    // A card taken out after the operation's look shows in the result of the write that meets
    // it, with no look of its own.
    void removedShowsInTheApdu()
    {
        Rig r(QStringLiteral("fake"));
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        QVERIFY(r.control(QStringLiteral("remove")));
        const int looks = r.fake->pcsc.count(Call::Status);
        QCOMPARE(r.run(commands::kWriteCustomerName, name("ZOFIA")), kCodeNoCard);
        QCOMPARE(r.fake->pcsc.count(Call::Status), looks);
        QCOMPARE(r.status(), 0x00);
    }

    // A card reset or powered down in the middle of an operation, a pcscd started again before
    // a write or before an operation's look: the card session is set up anew once (a new
    // context where pcscd forgot the old one, the card type and the page size again), the card
    // read in again is the one read before, and the command goes through as if nothing
    // happened. Said in the trace, not to the operator.
    void comesBack_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("atLook");
        QTest::addColumn<int>("contexts"); // contexts established in all
        QTest::newRow("card reset") << "reset" << false << 1;
        QTest::newRow("card powered down") << "unpowered" << false << 1;
        QTest::newRow("pcscd started again") << "restart" << false << 2;
        QTest::newRow("pcscd started again before the look") << "restart" << true << 2;
        QTest::newRow("card reset before the look") << "reset" << true << 1;
    }
    void comesBack()
    {
        QFETCH(QString, what);
        QFETCH(bool, atLook);
        QFETCH(int, contexts);
        Rig r(QStringLiteral("fake"));
        r.link->setHoldCard(true);
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        QCOMPARE(r.run(commands::kWriteCardNumber, rawBytes({7, 0, 0, 0, 0})), KodBledu(0));
        FakePcsc& pcsc = r.fake->pcsc;
        if (what == QLatin1String("restart")) {
            pcsc.setRunning(false);
            pcsc.setRunning(true);
        } else {
            r.fake->reader.slot.reset(); // the card type and the page size gone with it
            pcsc.fail(atLook ? Call::Status : Call::Transmit,
                      what == QLatin1String("reset") ? SCARD_W_RESET_CARD : SCARD_W_UNPOWERED_CARD);
        }
        if (atLook)
            QCOMPARE(r.status(), 0x43);
        QCOMPARE(r.run(commands::kWriteCustomerName, name("ZOFIA")), KodBledu(0));
        QCOMPARE(pcsc.count(Call::EstablishContext), contexts);
        QCOMPARE(pcsc.count(Call::ReleaseContext), contexts - 1);
        QCOMPARE(r.apdusMatching(kCardType).size(), 2);
        QCOMPARE(r.apdusMatching(kPageSize).size(), 2);
        QCOMPARE(r.dump().mid(0x20, 32), name("ZOFIA"));
        QCOMPARE(r.dump().at(0x10), char(7));
        QCOMPARE(r.apdus.filter(QStringLiteral("nawiązywana ponownie")).size(), 1);
    }

    // The card read again after pcscd started again is another (the same kind, another number,
    // put in meanwhile): the command fails as for a card taken out, and nothing computed for
    // the card before is written on it.
    void anotherCardAfterwards()
    {
        Rig r(QStringLiteral("fake"));
        r.link->setHoldCard(true);
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        FakePcsc& pcsc = r.fake->pcsc;
        pcsc.setRunning(false);
        const QByteArray other = otherCustomerCard();
        r.fake->reader.slot.insertImage(other);
        pcsc.setRunning(true);
        QCOMPARE(r.run(commands::kWriteCustomerName, name("ZOFIA")), kCodeNoCard);
        QCOMPARE(r.dump(), other);
        QVERIFY(r.apdusMatching(QStringLiteral("FF D0")).isEmpty());
        // The next operation takes the card as the new one it is.
        QCOMPARE(r.status(), 0x43);
        QByteArray number;
        QCOMPARE(r.run(commands::kReadCardNumber, {}, &number), KodBledu(0));
        QCOMPARE(number, rawBytes({9, 9, 9, 0, 0}));
    }

    // Only a second failure in one operation reaches the operator: the card reset again while
    // it is read in anew, pcscd gone for good.
    void secondFailure_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<int>("code");
        QTest::newRow("reset twice") << false << int(kCodeCardUnresponsive);
        QTest::newRow("pcscd gone") << true << int(kCodeServiceDown);
    }
    void secondFailure()
    {
        QFETCH(bool, restart);
        QFETCH(int, code);
        Rig r(QStringLiteral("fake"));
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        FakePcsc& pcsc = r.fake->pcsc;
        if (restart) {
            pcsc.setRunning(false);
        } else {
            pcsc.fail(Call::Transmit, SCARD_W_RESET_CARD, 1);
            pcsc.fail(Call::Transmit, SCARD_W_RESET_CARD, 2);
        }
        const QByteArray before = r.dump();
        QCOMPARE(int(r.run(commands::kWriteCustomerName, name("ZOFIA"))), code);
        QCOMPARE(r.dump(), before);
        QVERIFY(r.apdusMatching(QStringLiteral("FF D0")).isEmpty());
        // The next operation may come back again.
        pcsc.setRunning(true);
        if (restart)
            QCOMPARE(r.openPort(), KodBledu(0));
        QCOMPARE(r.status(), 0x43);
        QCOMPARE(r.run(commands::kWriteCustomerName, name("ZOFIA")), KodBledu(0));
    }

    // Asking whether another port's reader is there while SCardListReaders fails does not
    // release the context the open port's card stands in: its next command goes through on the
    // same connection.
    void contextKeptWhileThePortUsesIt_data()
    {
        QTest::addColumn<qlonglong>("rv");
        QTest::newRow("unknown result") << qlonglong(SCARD_F_INTERNAL_ERROR);
        QTest::newRow("no service") << qlonglong(SCARD_E_NO_SERVICE);
        QTest::newRow("stale handle") << qlonglong(SCARD_E_INVALID_HANDLE);
    }
    void contextKeptWhileThePortUsesIt()
    {
        QFETCH(qlonglong, rv);
        Rig r(QStringLiteral("fake"));
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        FakePcsc& pcsc = r.fake->pcsc;
        pcsc.fail(Call::ListReaders, LONG(rv));
        QVERIFY(!r.link->SerialPortPresent(kNoReaderCom));
        QCOMPARE(pcsc.count(Call::ReleaseContext), 0);
        QCOMPARE(r.run(commands::kWriteCustomerName, name("ZOFIA")), KodBledu(0));
        QCOMPARE(pcsc.count(Call::Connect), 1);
        QCOMPARE(pcsc.count(Call::EstablishContext), 1);
    }

    // pcscd started again while no port is open: the stale context is made anew at the first
    // call that meets it (SCardIsValidContext would have called it good), and the port opens.
    void staleContextAtOpening()
    {
        Rig r(QStringLiteral("fake"));
        QVERIFY(r.open());
        r.link->UnInitializePort();
        r.fake->pcsc.setRunning(false);
        r.fake->pcsc.setRunning(true);
        QVERIFY(r.link->SerialPortPresent(kCom));
        QCOMPARE(r.openPort(), KodBledu(0));
        QCOMPARE(r.status(), 0x43);
        QCOMPARE(r.fake->pcsc.count(Call::EstablishContext), 2);
    }

    // A command that got no answer asks pcscd whether the card left; when pcscd is gone for
    // good, the port closes with why.
    void noAnswerThenPcscdGone()
    {
        Rig r(QStringLiteral("fake"));
        QVERIFY(r.open());
        r.fake->pcsc.fail(Call::Transmit, SCARD_E_TIMEOUT);
        r.fake->pcsc.fail(Call::GetStatusChange, SCARD_E_NO_SERVICE, 0);
        r.fake->pcsc.fail(Call::EstablishContext, SCARD_E_NO_SERVICE, 0);
        QCOMPARE(r.run(commands::kReadCardNumber), kCodeServiceDown);
        QCOMPARE(r.link->portFailure(kCom).problem, PortProblem::NoService);
        QCOMPARE(r.status(), -int(kCodeServiceDown));
    }

    // The reader list, as --porty shows it: the names, or none with why.
    void readers()
    {
        Rig r(QStringLiteral("fake"));
        r.fake->pcsc.addReader(QStringLiteral("ACS ACR39U 00 00"));
        PortProblem problem = PortProblem::Other;
        QCOMPARE(r.link->readers(problem), QStringList({kReader, "ACS ACR39U 00 00"}));
        QCOMPARE(problem, PortProblem::None);
        r.fake->pcsc.setRunning(false);
        QCOMPARE(r.link->readers(problem), QStringList());
        QCOMPARE(problem, PortProblem::NoService);
        r.fake->pcsc.setRunning(true);
        r.fake->pcsc.removeReader(kReader);
        r.fake->pcsc.removeReader(QStringLiteral("ACS ACR39U 00 00"));
        QCOMPARE(r.link->readers(problem), QStringList());
        QCOMPARE(problem, PortProblem::NoReader);
    }
};

QTEST_GUILESS_MAIN(TestPcscSession)
#include "tst_pcscsession.moc"
