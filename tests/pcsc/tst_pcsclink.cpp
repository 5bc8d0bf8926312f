// The PC/SC link against a real pcscd with the virtual reader driver, mervo-sim --pcsc playing
// the card (run inside tests/support/pcsc-rig.sh): the card followed on an open port, the APDUs
// it takes, cards of unknown format, a reader that refuses or stays mute, a card pulled out
// between and during writes, two programs at one reader, and the trace of every APDU.
#include "pcsc/systempcsc.h"

#include "card/bytes.h"
#include "card/cardlayout.h"
#include "card/commands.h"
#include "pcsccardsim.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

constexpr std::uint8_t kCom = 4;
constexpr std::uint8_t kNoReaderCom = 6;

struct Rig
{
    explicit Rig(const QStringList& options = {})
        : sim(QStringLiteral(MERVO_SIM_PATH), options),
          link({{kCom, QStringLiteral("Virtual PCD")},
                {kNoReaderCom, QStringLiteral("No such reader")}})
    {
        link.setApduObserver([this](const QString& line) { apdus << line; });
    }
    [[nodiscard]] bool open()
    {
        return sim.ready() && link.iInitializePort(kCom, 19200, 2, 2) == 0;
    }
    // One command with the lengths of its line; the answer's data when `answer` is given.
    KodBledu run(const commands::Command& c, const QByteArray& sent = {},
                 QByteArray* answer = nullptr)
    {
        return commands::run(link, c, sent, answer);
    }
    [[nodiscard]] int status()
    {
        QByteArray s;
        const KodBledu code = run(commands::kStatus, {}, &s);
        return code == 0 ? std::uint8_t(s.at(0)) : -int(code);
    }
    [[nodiscard]] QStringList apdusMatching(const QString& start) const
    {
        return apdus.filter(QRegularExpression(QStringLiteral("^APDU wysłano ") + start));
    }

    PcscCardSim sim;
    SystemPcscLink link;
    QStringList apdus;
};

QByteArray name(const char* text)
{
    return QByteArray(text).leftJustified(32, ' ');
}

} // namespace

class TestPcscLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!PcscCardSim::whyNoRig().isEmpty())
            QSKIP(qPrintable(PcscCardSim::whyNoRig()));
    }

    void ports()
    {
        Rig r;
        QVERIFY(r.sim.ready());
        QVERIFY(r.link.SerialPortPresent(kCom));
        QCOMPARE(r.link.portDevice(kCom), QStringLiteral("Virtual PCD 00 00"));
        QVERIFY(!r.link.SerialPortPresent(kNoReaderCom));
        QCOMPARE(r.link.portFailure(kNoReaderCom).problem, PortProblem::NoReader);
        QCOMPARE(r.link.portFailure(kNoReaderCom).device,
                 QStringLiteral("czytnik PC/SC No such reader"));
        QVERIFY(!r.link.SerialPortPresent(2)); // not bound
        QCOMPARE(r.link.iInitializePort(kNoReaderCom, 19200, 2, 2), KodBledu(20));
        QCOMPARE(r.status(), -20);
    }

    // The first command reads the whole card in (the card type, then 255 bytes a read); the
    // rest come from that image; a new opening reads the card again.
    void readsTheCardOnce_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("reads");
        QTest::newRow("customer") << "customer" << 2; // 255 + 1 bytes
        QTest::newRow("service") << "service" << 9;   // 2048 bytes
        QTest::newRow("unformatted") << "unformatted" << 9;
    }
    void readsTheCardOnce()
    {
        QFETCH(QString, card);
        QFETCH(int, reads);
        Rig r({QStringLiteral("--insert"), card});
        QVERIFY(r.open());
        QVERIFY(r.status() > 0);
        for (int k = 1; k <= 30; ++k)
            (void)r.run(commands::kReadGift, bytes::toLeBytes(k, 2));
        QCOMPARE(r.link.counts().reads, reads);
        QCOMPARE(r.link.counts().apdus, 1 + reads);
        QCOMPARE(r.apdusMatching(QStringLiteral("FF A4 00 00 01 01 odebrano 90 00")).size(), 1);
        r.link.UnInitializePort();
        QVERIFY(r.open());
        QVERIFY(r.status() > 0);
        QCOMPARE(r.link.counts().reads, reads);
    }

    // Writes: the page size of 8 bytes once per card, one APDU per changed field with only the
    // bytes that change, none for an unchanged field; the written bytes on the card.
    void writesOnlyWhatChanges()
    {
        Rig r;
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        const QByteArray sample = r.sim.dump();
        const int reads = r.link.counts().apdus;
        // The same name again: nothing goes out.
        QByteArray old;
        QCOMPARE(r.run(commands::kReadCustomerName, {}, &old), KodBledu(0));
        QCOMPARE(r.run(commands::kWriteCustomerName, old), KodBledu(0));
        QCOMPARE(r.link.counts().apdus, reads);
        // "JAN KOWALSKI ŁÓDŹ" -> "JAN NOWALSKI ŁÓDŹ": one byte.
        QByteArray changed = old;
        changed[4] = 'N';
        QCOMPARE(r.run(commands::kWriteCustomerName, changed), KodBledu(0));
        QCOMPARE(r.apdusMatching(QStringLiteral("FF 01 00 00 01 03 odebrano 90 00")).size(), 1);
        QCOMPARE(r.apdusMatching(QStringLiteral("FF D0 00 24 01 4E odebrano 90 00")).size(), 1);
        QCOMPARE(r.run(commands::kWritePointsRecord, rawBytes({8, 1, 2, 3, 4})), KodBledu(0));
        QCOMPARE(r.link.counts().apdus, reads + 3);
        QCOMPARE(r.link.counts().writes, 2);
        QCOMPARE(r.link.counts().writtenBytes, 1 + 4);
        QByteArray expected = sample;
        expected[0x24] = 'N';
        expected.replace(0x50 + 7 * 4, 4, rawBytes({1, 2, 3, 4}));
        QCOMPARE(r.sim.dump(), expected);
    }

    // The status command sees a card taken out or put in while the port stays open.
    void followsTheCard()
    {
        Rig r;
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        QVERIFY(r.sim.control(QStringLiteral("remove")));
        QCOMPARE(r.status(), 0x00);
        QCOMPARE(r.run(commands::kReadCardNumber), KodBledu(50));
        QVERIFY(r.sim.control(QStringLiteral("insert service")));
        QCOMPARE(r.status(), 0x45);
        QByteArray value;
        QCOMPARE(r.run(commands::kReadPointValue, {}, &value), KodBledu(0));
        QCOMPARE(value, bytes::toLeBytes(10, 2));
        QVERIFY(r.sim.control(QStringLiteral("insert customer")));
        QCOMPARE(r.run(commands::kReadPointValue), KodBledu(51));
        // The station's settings.
        r.link.setServiceMode(true);
        QCOMPARE(r.status(), 0xC3);
        r.link.setNetwork(1);
        QCOMPARE(r.status(), 0x83);
        QCOMPARE(r.run(commands::kReadCardNumber), KodBledu(52));
    }

    // Cards of unknown format: the card bit alone, and 51 for card commands.
    void unknownFormat_data()
    {
        QTest::addColumn<QString>("card");
        QTest::newRow("unformatted") << "unformatted";
        QTest::newRow("header check fails") << "badheader";
        QTest::newRow("service header on a 24C02") << "undersized";
    }
    void unknownFormat()
    {
        QFETCH(QString, card);
        Rig r({QStringLiteral("--insert"), card});
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x01);
        QCOMPARE(r.run(commands::kReadCardNumber), KodBledu(51));
        QCOMPARE(r.run(commands::kWriteGift, rawBytes({1, 0, 1, 2, 3})), KodBledu(51));
        QVERIFY(r.apdusMatching(QStringLiteral("FF D0")).isEmpty());
    }

    // A reader that refuses an APDU or answers nothing: kCodeCardRejected, its words in the
    // trace, the card as it was; the next command goes through.
    void refused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("onWrite");
        QTest::newRow("6A 81 to the card type") << "select 1 sw 6A81" << false;
        QTest::newRow("6A 81 to a read") << "read 1 sw 6A81" << false;
        QTest::newRow("no answer to a read") << "read 2 silent" << false;
        QTest::newRow("6A 81 to a write") << "write 1 sw 6A81" << true;
        QTest::newRow("6B 00 to a write") << "write 1 sw 6B00" << true;
        QTest::newRow("no answer to a write") << "write 1 silent" << true;
        QTest::newRow("6A 81 to the page size") << "page 1 sw 6A81" << true;
    }
    void refused()
    {
        QFETCH(QString, fault);
        QFETCH(bool, onWrite);
        Rig r;
        QVERIFY(r.open());
        if (onWrite)
            QCOMPARE(r.status(), 0x43);
        const QByteArray before = r.sim.dump();
        QVERIFY(r.sim.control(QStringLiteral("fault ") + fault));
        const KodBledu code =
            onWrite ? r.run(commands::kWriteCustomerName, name("ZOFIA")) : r.run(commands::kStatus);
        QCOMPARE(code, kCodeCardRejected);
        if (!fault.contains(QLatin1String("silent")))
            QVERIFY2(
                !r.apdusMatching(QStringLiteral(".* odebrano ") + fault.right(4).insert(2, ' '))
                     .isEmpty(),
                qPrintable(r.apdus.join(QLatin1Char('\n'))));
        QCOMPARE(r.sim.dump(), before);
        QVERIFY(r.sim.control(QStringLiteral("clear-faults")));
        QCOMPARE(r.status(), 0x43);
        QCOMPARE(r.run(commands::kWriteCustomerName, name("ZOFIA")), KodBledu(0));
        QCOMPARE(r.sim.dump().mid(0x20, 32), name("ZOFIA"));
    }

    // A card pulled out between two writes, or in the middle of one: 50, and the card holds the
    // fields written before, the first page of a torn one, and its old bytes after them.
    void pulledOut_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("nameBytesWritten");
        QTest::newRow("between two writes") << "write 2 pull" << 0;
        QTest::newRow("during a write") << "write 2 tear" << 8;
    }
    void pulledOut()
    {
        QFETCH(QString, fault);
        QFETCH(int, nameBytesWritten);
        Rig r;
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        const QByteArray before = r.sim.dump();
        QVERIFY(r.sim.control(QStringLiteral("fault ") + fault));
        QCOMPARE(r.run(commands::kWriteCardNumber, rawBytes({7, 0, 0, 0, 0})), KodBledu(0));
        const QByteArray newName = QByteArray("ZOFIA ZIELINSKA-NOWAKOWSKA").leftJustified(32, '.');
        QCOMPARE(r.run(commands::kWriteCustomerName, newName), KodBledu(50));
        QCOMPARE(r.status(), 0x00);
        QByteArray expected = before;
        expected[0x10] = 7;
        expected.replace(0x10 + 1, 4, QByteArray(4, '\0'));
        expected.replace(0x20, nameBytesWritten, newName.left(nameBytesWritten));
        // Only the bytes that differ went out: the name's differ from its first byte on.
        QCOMPARE(r.sim.dump(), expected);
        // Put back in: the card reads as it now is.
        QVERIFY(r.sim.control(QStringLiteral("insert customer")));
        QByteArray number;
        QCOMPARE(r.run(commands::kReadCardNumber, {}, &number), KodBledu(0));
        QCOMPARE(number, rawBytes({7, 0, 0, 0, 0}));
    }

    // Two programs at one reader: the second cannot take the card the first holds.
    void twoPrograms()
    {
        Rig r;
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        SystemPcscLink other({{1, QStringLiteral("Virtual PCD")}});
        QVERIFY(other.SerialPortPresent(1)); // there, but busy
        QCOMPARE(other.iInitializePort(1, 19200, 2, 2), KodBledu(20));
        QCOMPARE(other.portFailure(1).problem, PortProblem::Busy);
        QCOMPARE(commands::run(other, commands::kStatus), KodBledu(20));
        QCOMPARE(r.run(commands::kWriteCardNumber, rawBytes({9, 0, 0, 0, 0})), KodBledu(0));
        r.link.UnInitializePort();
        QCOMPARE(other.iInitializePort(1, 19200, 2, 2), KodBledu(0));
        QByteArray number;
        QCOMPARE(commands::run(other, commands::kReadCardNumber, {}, &number), KodBledu(0));
        QCOMPARE(number, rawBytes({9, 0, 0, 0, 0}));
        QCOMPARE(r.link.iInitializePort(kCom, 19200, 2, 2), KodBledu(20));
        QCOMPARE(r.link.portFailure(kCom).problem, PortProblem::Busy);
    }

    // A reader without a card opens; the card is taken when it comes.
    void openWithoutCard()
    {
        Rig r({QStringLiteral("--insert"), QStringLiteral("none")});
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x00);
        QVERIFY(r.sim.control(QStringLiteral("insert customer")));
        QCOMPARE(r.status(), 0x43);
    }

    // Formatting through the engine: an unformatted card becomes a fresh service card.
    void format()
    {
        Rig r({QStringLiteral("--insert"), QStringLiteral("unformatted")});
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x01);
        QCOMPARE(r.link.formatCard(cardlayout::Format::Service), KodBledu(0));
        QCOMPARE(r.status(), 0x45);
        const QByteArray card = r.sim.dump();
        QCOMPARE(card.left(cardlayout::kServiceBytes),
                 cardlayout::formattedImage({cardlayout::Format::Service, 0}));
        r.link.UnInitializePort();
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x45);
    }
};

QTEST_GUILESS_MAIN(TestPcscLink)
#include "tst_pcsclink.moc"
