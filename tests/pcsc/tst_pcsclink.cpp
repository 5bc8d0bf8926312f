// The PC/SC link over two kinds of pcscd: the scripted one in the process (fakepcsc.h), which
// runs anywhere, as any user, and inside a PC/SC rig (tests/support/pcsc-rig.sh, as root) a
// real pcscd with the virtual reader driver, mervo-sim --pcsc playing the card. Every case runs
// over the scripted pcscd; those a real pcscd can show run over it too (rows "rig: ...", only
// inside a rig): the card followed on an open port, the APDUs it takes, cards of unknown
// format, a reader that refuses or stays mute, a card pulled out between and during writes,
// two programs at one reader, and the trace of every APDU. Over the scripted pcscd alone: what
// each result of a PC/SC call becomes (codes, port problems, the port closed or not), how a
// card's family is told, and the tests' second family of cards (codedfamily.h), which the link
// takes as it stands.
#include "card/bytes.h"
#include "card/cardlayout.h"
#include "card/commands.h"
#include "codedfamily.h"
#include "linkrig.h"
#include "simulator/virtualreader.h"
#include "testsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

using Call = FakePcsc::Call;

const char* callName(Call call)
{
    switch (call) {
    case Call::Connect:
        return "SCardConnect";
    case Call::Status:
        return "SCardStatus";
    case Call::Transmit:
        return "SCardTransmit";
    case Call::GetStatusChange:
        return "SCardGetStatusChange";
    case Call::EstablishContext:
    case Call::ReleaseContext:
    case Call::IsValidContext:
    case Call::ListReaders:
    case Call::Reconnect:
    case Call::Disconnect:
        break;
    }
    return nullptr; // the link's own calls: no line in the trace
}

} // namespace

class TestPcscLink : public QObject
{
    Q_OBJECT

private slots:
    void ports_data() { backendRows(); }
    void ports()
    {
        QFETCH(QString, backend);
        Rig r(backend);
        QVERIFY(r.backend->ready());
        QVERIFY(r.link->SerialPortPresent(kCom));
        QCOMPARE(r.link->portDevice(kCom), kReader);
        QVERIFY(!r.link->SerialPortPresent(kNoReaderCom));
        QCOMPARE(r.link->portFailure(kNoReaderCom).problem, PortProblem::NoReader);
        QCOMPARE(r.link->portFailure(kNoReaderCom).device,
                 QStringLiteral("czytnik PC/SC No such reader"));
        QVERIFY(!r.link->SerialPortPresent(2)); // not bound
        QCOMPARE(r.link->iInitializePort(kNoReaderCom, 19200, 2, 2), kCodeReaderGone);
        QCOMPARE(r.status(), -int(kCodeReaderGone));
    }

    // The first command reads the whole card in (the card type, then 255 bytes a read); the
    // rest come from that image; a new opening reads the card again.
    void readsTheCardOnce_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("reads");
        for (const QString& b : backends()) {
            const QByteArray n = b.toLatin1();
            QTest::addRow("%s: customer", n.constData()) << b << "customer" << 2; // 255 + 1 bytes
            QTest::addRow("%s: service", n.constData()) << b << "service" << 9;   // 2048 bytes
            QTest::addRow("%s: unformatted", n.constData()) << b << "unformatted" << 9;
        }
    }
    void readsTheCardOnce()
    {
        QFETCH(QString, backend);
        QFETCH(QString, card);
        QFETCH(int, reads);
        Rig r(backend, card);
        QVERIFY(r.open());
        QVERIFY(r.status() > 0);
        for (int k = 1; k <= 30; ++k)
            (void)r.run(commands::kReadGift, bytes::toLeBytes(k, 2));
        QCOMPARE(r.link->counts().reads, reads);
        QCOMPARE(r.link->counts().apdus, 1 + reads);
        QCOMPARE(r.apdusMatching(QStringLiteral("FF A4 00 00 01 01 odebrano 90 00")).size(), 1);
        r.link->UnInitializePort();
        QVERIFY(r.open());
        QVERIFY(r.status() > 0);
        QCOMPARE(r.link->counts().reads, reads);
    }

    // Writes: the page size of 8 bytes once per card, one APDU per changed field with only the
    // bytes that change, none for an unchanged field; the written bytes on the card.
    void writesOnlyWhatChanges_data() { backendRows(); }
    void writesOnlyWhatChanges()
    {
        QFETCH(QString, backend);
        Rig r(backend);
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        const QByteArray sample = r.dump();
        const int reads = r.link->counts().apdus;
        // The same name again: nothing goes out.
        QByteArray old;
        QCOMPARE(r.run(commands::kReadCustomerName, {}, &old), KodBledu(0));
        QCOMPARE(r.run(commands::kWriteCustomerName, old), KodBledu(0));
        QCOMPARE(r.link->counts().apdus, reads);
        // "JAN KOWALSKI ŁÓDŹ" -> "JAN NOWALSKI ŁÓDŹ": one byte.
        QByteArray changed = old;
        changed[4] = 'N';
        QCOMPARE(r.run(commands::kWriteCustomerName, changed), KodBledu(0));
        QCOMPARE(r.apdusMatching(QStringLiteral("FF 01 00 00 01 03 odebrano 90 00")).size(), 1);
        QCOMPARE(r.apdusMatching(QStringLiteral("FF D0 00 24 01 4E odebrano 90 00")).size(), 1);
        QCOMPARE(r.run(commands::kWritePointsRecord, rawBytes({8, 1, 2, 3, 4})), KodBledu(0));
        QCOMPARE(r.link->counts().apdus, reads + 3);
        QCOMPARE(r.link->counts().writes, 2);
        QCOMPARE(r.link->counts().writtenBytes, 1 + 4);
        QByteArray expected = sample;
        expected[0x24] = 'N';
        expected.replace(0x50 + 7 * 4, 4, rawBytes({1, 2, 3, 4}));
        QCOMPARE(r.dump(), expected);
    }

    // The status command sees a card taken out or put in while the port stays open.
    void followsTheCard_data() { backendRows(); }
    void followsTheCard()
    {
        QFETCH(QString, backend);
        Rig r(backend);
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        QVERIFY(r.control(QStringLiteral("remove")));
        QCOMPARE(r.status(), 0x00);
        QCOMPARE(r.run(commands::kReadCardNumber), KodBledu(50));
        QVERIFY(r.control(QStringLiteral("insert service")));
        QCOMPARE(r.status(), 0x45);
        QByteArray value;
        QCOMPARE(r.run(commands::kReadPointValue, {}, &value), KodBledu(0));
        QCOMPARE(value, bytes::toLeBytes(10, 2));
        QVERIFY(r.control(QStringLiteral("insert customer")));
        QCOMPARE(r.status(), 0x43);
        QCOMPARE(r.run(commands::kReadPointValue), KodBledu(51));
        // The station's settings.
        r.link->setServiceMode(true);
        QCOMPARE(r.status(), 0xC3);
        r.link->setNetwork(1);
        QCOMPARE(r.status(), 0x83);
        QCOMPARE(r.run(commands::kReadCardNumber), KodBledu(52));
    }

    // Cards of unknown format: the card bit alone, and 51 for card commands.
    void unknownFormat_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("card");
        for (const QString& b : backends()) {
            const QByteArray n = b.toLatin1();
            QTest::addRow("%s: unformatted", n.constData()) << b << "unformatted";
            QTest::addRow("%s: header check fails", n.constData()) << b << "badheader";
            QTest::addRow("%s: service header on a 24C02", n.constData()) << b << "undersized";
        }
    }
    void unknownFormat()
    {
        QFETCH(QString, backend);
        QFETCH(QString, card);
        Rig r(backend, card);
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x01);
        QCOMPARE(r.run(commands::kReadCardNumber), KodBledu(51));
        QCOMPARE(r.run(commands::kWriteGift, rawBytes({1, 0, 1, 2, 3})), KodBledu(51));
        QVERIFY(r.apdusMatching(QStringLiteral("FF D0")).isEmpty());
    }

    // A reader that refuses an APDU: kCodeCardRejected, its words in the trace; one that
    // answers nothing: the card does not answer (kCodeCardUnresponsive); the card as it was,
    // and the next command goes through.
    void refused_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("onWrite");
        for (const QString& b : backends()) {
            const QByteArray n = b.toLatin1();
            QTest::addRow("%s: 6A 81 to the card type", n.constData())
                << b << "select 1 sw 6A81" << false;
            QTest::addRow("%s: 6A 81 to a read", n.constData()) << b << "read 1 sw 6A81" << false;
            QTest::addRow("%s: no answer to a read", n.constData())
                << b << "read 2 silent" << false;
            QTest::addRow("%s: 6A 81 to a write", n.constData()) << b << "write 1 sw 6A81" << true;
            QTest::addRow("%s: 6B 00 to a write", n.constData()) << b << "write 1 sw 6B00" << true;
            QTest::addRow("%s: no answer to a write", n.constData())
                << b << "write 1 silent" << true;
            // (A page size refused is no refusal of the write: tst_cardsizes.)
        }
    }
    void refused()
    {
        QFETCH(QString, backend);
        QFETCH(QString, fault);
        QFETCH(bool, onWrite);
        Rig r(backend);
        QVERIFY(r.open());
        if (onWrite)
            QCOMPARE(r.status(), 0x43);
        const QByteArray before = r.dump();
        QVERIFY(r.control(QStringLiteral("fault ") + fault));
        const KodBledu code =
            onWrite ? r.run(commands::kWriteCustomerName, name("ZOFIA")) : r.run(commands::kStatus);
        const bool silent = fault.contains(QLatin1String("silent"));
        QCOMPARE(code, silent ? kCodeCardUnresponsive : kCodeCardRejected);
        if (!silent)
            QVERIFY2(
                !r.apdusMatching(QStringLiteral(".* odebrano ") + fault.right(4).insert(2, ' '))
                     .isEmpty(),
                qPrintable(r.apdus.join(QLatin1Char('\n'))));
        QCOMPARE(r.dump(), before);
        QVERIFY(r.control(QStringLiteral("clear-faults")));
        QCOMPARE(r.status(), 0x43);
        QCOMPARE(r.run(commands::kWriteCustomerName, name("ZOFIA")), KodBledu(0));
        QCOMPARE(r.dump().mid(0x20, 32), name("ZOFIA"));
    }

    // A card pulled out between two writes, or in the middle of one: 50, and the card holds the
    // fields written before, the first page of a torn one, and its old bytes after them.
    void pulledOut_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("nameBytesWritten");
        for (const QString& b : backends()) {
            const QByteArray n = b.toLatin1();
            QTest::addRow("%s: between two writes", n.constData()) << b << "write 2 pull" << 0;
            QTest::addRow("%s: during a write", n.constData()) << b << "write 2 tear" << 8;
        }
    }
    void pulledOut()
    {
        QFETCH(QString, backend);
        QFETCH(QString, fault);
        QFETCH(int, nameBytesWritten);
        Rig r(backend);
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        const QByteArray before = r.dump();
        QVERIFY(r.control(QStringLiteral("fault ") + fault));
        QCOMPARE(r.run(commands::kWriteCardNumber, rawBytes({7, 0, 0, 0, 0})), KodBledu(0));
        const QByteArray newName = QByteArray("ZOFIA ZIELINSKA-NOWAKOWSKA").leftJustified(32, '.');
        QCOMPARE(r.run(commands::kWriteCustomerName, newName), KodBledu(50));
        QCOMPARE(r.status(), 0x00);
        QByteArray expected = before;
        expected[0x10] = 7;
        expected.replace(0x10 + 1, 4, QByteArray(4, '\0'));
        expected.replace(0x20, nameBytesWritten, newName.left(nameBytesWritten));
        // Only the bytes that differ went out: the name's differ from its first byte on.
        QCOMPARE(r.dump(), expected);
        // Put back in: the card reads as it now is.
        QVERIFY(r.control(QStringLiteral("insert customer")));
        QCOMPARE(r.status(), 0x43);
        QByteArray number;
        QCOMPARE(r.run(commands::kReadCardNumber, {}, &number), KodBledu(0));
        QCOMPARE(number, rawBytes({7, 0, 0, 0, 0}));
    }

    // pcscd started again under an open port, or stopped: the next write comes back on a card
    // session set up anew in a new context (SCardIsValidContext still calls the old one good),
    // and lands; with pcscd gone it says so in its own words, and nothing is written.
    void pcscdStartedAgain_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("again");
        for (const QString& b : backends()) {
            const QByteArray n = b.toLatin1();
            QTest::addRow("%s: started again", n.constData()) << b << true;
            QTest::addRow("%s: stopped", n.constData()) << b << false;
        }
    }
    void pcscdStartedAgain()
    {
        QFETCH(QString, backend);
        QFETCH(bool, again);
        Rig r(backend);
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        const QByteArray before = r.dump();
        // The rig's pcscd runs again for the cases after this one, however it ends.
        struct Running
        {
            ~Running()
            {
                if (rig)
                    (void)QProcess::execute(qEnvironmentVariable("MERVO_PCSCD_CONTROL"), {"start"});
            }
            bool rig;
        } running{r.fake == nullptr && !again};
        if (r.fake != nullptr) {
            r.fake->pcsc.setRunning(false);
            r.fake->pcsc.setRunning(again);
        } else {
            const QString control = qEnvironmentVariable("MERVO_PCSCD_CONTROL");
            QCOMPARE(QProcess::execute(control, {again ? "restart" : "stop"}), 0);
        }
        const KodBledu code = r.run(commands::kWriteCustomerName, name("ZOFIA"));
        if (!again) {
            QCOMPARE(code, kCodeServiceDown);
            QCOMPARE(r.link->portFailure(kCom).problem, PortProblem::NoService);
            QCOMPARE(r.dump(), before);
            return;
        }
        QCOMPARE(code, KodBledu(0));
        QCOMPARE(r.dump().mid(0x20, 32), name("ZOFIA"));
        QCOMPARE(r.apdusMatching(QStringLiteral("FF A4 00 00 01 01 odebrano 90 00")).size(), 2);
        QCOMPARE(r.status(), 0x43);
    }

    // Two programs at one reader: the second cannot take the card the first holds.
    void twoPrograms_data() { backendRows(); }
    void twoPrograms()
    {
        QFETCH(QString, backend);
        Rig r(backend);
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x43);
        const std::unique_ptr<PcscLink> other =
            r.backend->link({{1, QStringLiteral("Virtual PCD")}});
        QVERIFY(other->SerialPortPresent(1)); // there, but busy
        QCOMPARE(other->iInitializePort(1, 19200, 2, 2), kCodeReaderBusy);
        QCOMPARE(other->portFailure(1).problem, PortProblem::Busy);
        QCOMPARE(commands::run(*other, commands::kStatus), kCodeReaderBusy);
        QCOMPARE(r.run(commands::kWriteCardNumber, rawBytes({9, 0, 0, 0, 0})), KodBledu(0));
        r.link->UnInitializePort();
        QCOMPARE(other->iInitializePort(1, 19200, 2, 2), KodBledu(0));
        QByteArray number;
        QCOMPARE(commands::run(*other, commands::kReadCardNumber, {}, &number), KodBledu(0));
        QCOMPARE(number, rawBytes({9, 0, 0, 0, 0}));
        QCOMPARE(r.openPort(), kCodeReaderBusy);
        QCOMPARE(r.link->portFailure(kCom).problem, PortProblem::Busy);
    }

    // A reader without a card opens; the card is taken when it comes.
    void openWithoutCard_data() { backendRows(); }
    void openWithoutCard()
    {
        QFETCH(QString, backend);
        Rig r(backend, QStringLiteral("none"));
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x00);
        QVERIFY(r.control(QStringLiteral("insert customer")));
        QCOMPARE(r.status(), 0x43);
    }

    // Formatting: an unformatted card becomes a fresh service card.
    void format_data() { backendRows(); }
    void format()
    {
        QFETCH(QString, backend);
        Rig r(backend, QStringLiteral("unformatted"));
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x01);
        cardlayout::Found found;
        QCOMPARE(r.link->formatCard(cardlayout::Format::Service, cardlayout::Overwrite::BlankOnly,
                                    found),
                 KodBledu(0));
        QCOMPARE(r.status(), 0x45);
        const QByteArray card = r.dump();
        QCOMPARE(card.left(cardlayout::kServiceBytes),
                 cardlayout::formattedImage({cardlayout::Format::Service, 0}));
        r.link->UnInitializePort();
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x45);
    }

    // What each result of a PC/SC call becomes, in opening the port or in the first card
    // command after it. Once: a card reset or powered down, a context or handle pcscd forgot
    // (started again), a failure nothing more is known of, are come back from before anything
    // is said (0). Every time: the link's code (never a serial line's 20), why the port cannot
    // be used, whether it stays open, the failing call in the trace. The port then works again:
    // at once where it stayed open, after a new opening where it closed.
    void results_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<qlonglong>("rv");
        QTest::addColumn<bool>("atOpen");
        QTest::addColumn<int>("once");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("problem");
        QTest::addColumn<bool>("stillOpen");
        const auto row = [](const char* name, Call call, LONG rv, bool atOpen, int once, int code,
                            PortProblem problem, bool stillOpen) {
            QTest::newRow(name) << int(call) << qlonglong(rv) << atOpen << once << code
                                << int(problem) << stillOpen;
        };
        using P = PortProblem;
        constexpr bool kOpen = true;
        constexpr bool kCommand = false;
        constexpr int kSame = -1; // once as every time
        constexpr int kDown = kCodeServiceDown;
        constexpr int kGone = kCodeReaderGone;
        constexpr int kMute = kCodeCardUnresponsive;
        constexpr int kComm = kCodeCommunicationError;
        row("no service", Call::EstablishContext, SCARD_E_NO_SERVICE, kOpen, 0, kDown, P::NoService,
            false);
        row("service stopped", Call::ListReaders, SCARD_E_SERVICE_STOPPED, kOpen, 0, kDown,
            P::NoService, false);
        row("no readers", Call::ListReaders, SCARD_E_NO_READERS_AVAILABLE, kOpen, kSame, kGone,
            P::NoReader, false);
        row("reader gone at connect", Call::Connect, SCARD_E_UNKNOWN_READER, kOpen, kSame, kGone,
            P::NoReader, false);
        row("sharing violation", Call::Connect, SCARD_E_SHARING_VIOLATION, kOpen, kSame,
            kCodeReaderBusy, P::Busy, false);
        row("no card at connect", Call::Connect, SCARD_E_NO_SMARTCARD, kOpen, kSame, 0, P::None,
            true);
        row("unresponsive card at connect", Call::Connect, SCARD_W_UNRESPONSIVE_CARD, kOpen, kSame,
            kMute, P::None, false);
        row("unknown result at open", Call::EstablishContext, SCARD_F_INTERNAL_ERROR, kOpen, 0,
            kComm, P::Other, false);
        row("reader removed", Call::Transmit, SCARD_E_READER_UNAVAILABLE, kCommand, kSame, kGone,
            P::NoReader, false);
        row("reader gone at status", Call::Status, SCARD_E_READER_UNAVAILABLE, kCommand, kSame,
            kGone, P::NoReader, false);
        row("pcscd gone", Call::Transmit, SCARD_E_NO_SERVICE, kCommand, 0, kDown, P::NoService,
            false);
        row("stale handle", Call::Status, SCARD_E_INVALID_HANDLE, kCommand, 0, kGone, P::NoReader,
            false);
        row("no card", Call::Transmit, SCARD_E_NO_SMARTCARD, kCommand, kSame, 50, P::None, true);
        row("card removed", Call::Transmit, SCARD_W_REMOVED_CARD, kCommand, kSame, 50, P::None,
            true);
        row("card reset", Call::Transmit, SCARD_W_RESET_CARD, kCommand, 0, kMute, P::None, true);
        row("card reset at status", Call::Status, SCARD_W_RESET_CARD, kCommand, 0, kMute, P::None,
            true);
        row("card unpowered", Call::Transmit, SCARD_W_UNPOWERED_CARD, kCommand, 0, kMute, P::None,
            true);
        // A real CCID driver's own timeout or communication error: the reader or its card went
        // mute (the text says the reader is gone and how to start pcscd again).
        row("timeout", Call::Transmit, SCARD_E_TIMEOUT, kCommand, kSame, kComm, P::None, true);
        row("unresponsive card", Call::Transmit, SCARD_W_UNRESPONSIVE_CARD, kCommand, kSame, kMute,
            P::None, true);
        row("communication error", Call::Transmit, SCARD_F_COMM_ERROR, kCommand, kSame, kComm,
            P::None, true);
        row("not transacted", Call::Transmit, SCARD_E_NOT_TRANSACTED, kCommand, kSame, kComm,
            P::None, true);
        row("unknown result", Call::Transmit, SCARD_F_INTERNAL_ERROR, kCommand, 0, kComm, P::Other,
            false);
    }
    void results()
    {
        QFETCH(int, call);
        QFETCH(qlonglong, rv);
        QFETCH(bool, atOpen);
        QFETCH(int, once);
        QFETCH(int, code);
        QFETCH(int, problem);
        QFETCH(bool, stillOpen);
        const auto attempt = [&](Rig& r, int nth) {
            if (!atOpen && !r.open())
                return -1;
            r.fake->pcsc.fail(Call(call), LONG(rv), nth);
            return int(atOpen ? r.openPort() : r.run(commands::kReadCardNumber));
        };
        {
            Rig r(QStringLiteral("fake"));
            QCOMPARE(attempt(r, 1), once == -1 ? code : once);
        }
        Rig r(QStringLiteral("fake"));
        QCOMPARE(attempt(r, 0), code);
        QCOMPARE(int(r.link->portFailure(kCom).problem), problem);
        if (const char* traced = callName(Call(call)); traced != nullptr && code != 0) {
            const QString line = QStringLiteral("%1: .* \\(0x%2\\)$")
                                     .arg(QLatin1String(traced))
                                     .arg(quint32(rv), 8, 16, QLatin1Char('0'));
            QVERIFY2(!r.apdus.filter(QRegularExpression(line)).isEmpty(),
                     qPrintable(r.apdus.join(QLatin1Char('\n'))));
        }
        r.fake->pcsc.clearFailures();
        const int status = r.status();
        QCOMPARE(status >= 0, stillOpen);
        if (!stillOpen) {
            QCOMPARE(-status, code); // why the port closed, till it opens again
            QCOMPARE(r.openPort(), KodBledu(0));
        }
        QByteArray number;
        QCOMPARE(r.run(commands::kReadCardNumber, {}, &number), KodBledu(0));
        QCOMPARE(number, QByteArray(reinterpret_cast<const char*>(
                                        VirtualReader::sampleCustomerCard().customer.number.data()),
                                    5));
    }

    // A card's family: the one its ATR names; a card of no known ATR is probed for the
    // families that may be probed (the I²C one), and a card that takes none of their card
    // types is refused, nothing written to it.
    void familyFromAtr_data()
    {
        QTest::addColumn<bool>("coded");
        QTest::addColumn<QByteArray>("atr");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("select");
        QTest::newRow("I2C, its ATR")
            << false << QByteArray("\x3B\x04I2C.", 6) << 0x43 << "FF A4 00 00 01 01";
        QTest::newRow("I2C, no known ATR")
            << false << QByteArray("\x3B\x00", 2) << 0x43 << "FF A4 00 00 01 01";
        QTest::newRow("coded, its ATR") << true << kCodedAtr << 0x01 << "FF A4 00 00 01 06";
        QTest::newRow("coded, no known ATR")
            << true << QByteArray("\x3B\x00", 2) << -int(kCodeCardRejected) << "FF A4 00 00 01 01";
    }
    void familyFromAtr()
    {
        QFETCH(bool, coded);
        QFETCH(QByteArray, atr);
        QFETCH(int, status);
        QFETCH(QString, select);
        Rig r(QStringLiteral("fake"), QStringLiteral("customer"),
              coded ? static_cast<const FamilyCommands&>(kCoded) : cardfamilies::first());
        r.fake->families = kBothFamilies;
        r.link = r.fake->link({{kCom, kReader}});
        r.link->setApduObserver([&r](const QString& line) { r.apdus << line; });
        if (coded)
            (void)insertCodedCard(r.fake->reader.slot);
        r.fake->reader.atr = atr;
        QVERIFY(r.open());
        QCOMPARE(r.status(), status);
        QCOMPARE(r.apdusMatching(select).size(), 1);
        QVERIFY(r.apdusMatching(QStringLiteral("FF D0")).isEmpty());
        QVERIFY(r.apdusMatching(QStringLiteral("FF 20")).isEmpty());
    }

    // The second family, taken by the link as it stands: formatted, its layout from byte 4 and
    // the chip's bytes 0 to 3 untouched; the code presented once a card session, before the
    // first write, and never shown; a write the card refused silently (to a locked byte) is
    // told by reading it back at the first read of its bytes, and the card then reads as it is.
    void secondFamily_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("writes taken") << false;
        QTest::newRow("a write refused silently") << true;
    }
    void secondFamily()
    {
        QFETCH(bool, locked);
        Rig r(QStringLiteral("fake"), QStringLiteral("none"), kCoded);
        r.fake->families = kBothFamilies;
        r.link = r.fake->link({{kCom, kReader}});
        r.link->setApduObserver([&r](const QString& line) { r.apdus << line; });
        CodedState& card = insertCodedCard(r.fake->reader.slot);
        QVERIFY(r.open());
        QCOMPARE(r.status(), 0x01);
        cardlayout::Found found;
        QCOMPARE(r.link->formatCard(cardlayout::Format::Customer, cardlayout::Overwrite::BlankOnly,
                                    found),
                 KodBledu(0));
        QCOMPARE(card.presented, 1);
        const QStringList shown = r.apdusMatching(QStringLiteral("FF 20"));
        QCOMPARE(shown, QStringList{"APDU wysłano FF 20 00 00 03 ** ** ** odebrano 90 07"});
        const QStringList writes = r.apdusMatching(QStringLiteral("FF D0"));
        QVERIFY(!writes.isEmpty());
        QVERIFY(r.apdus.indexOf(shown.first()) < r.apdus.indexOf(writes.first()));
        QVERIFY(!r.apdus.join(QLatin1Char('\n')).contains(bytes::hex(kCode)));
        QCOMPARE(r.dump().left(4), kFactoryBytes);
        QCOMPARE(r.dump().mid(4, 256),
                 cardlayout::formattedImage({cardlayout::Format::Customer, 0}));
        QCOMPARE(r.status(), 0x43);

        card.numberLocked = locked;
        const QByteArray before = r.dump();
        const QByteArray number = rawBytes({3, 2, 1, 0, 0});
        // Answered 90 00 whether the card took it or not: the read after it reads the bytes
        // written back from the card.
        QCOMPARE(r.run(commands::kWriteCardNumber, number), KodBledu(0));
        const qsizetype reads = r.apdusMatching(QStringLiteral("FF B0")).size();
        QByteArray read;
        QCOMPARE(r.run(commands::kReadCardNumber, {}, &read), KodBledu(0));
        QCOMPARE(r.apdusMatching(QStringLiteral("FF B0")).size(), reads + 1);
        QCOMPARE(read, locked ? QByteArray(5, '\0') : number);
        QCOMPARE(r.dump().mid(4 + 0x10, 5), read);
        QCOMPARE(r.dump().left(4 + 0x10), before.left(4 + 0x10));
        QCOMPARE(card.presented, 1); // once a card session
    }
};

QTEST_GUILESS_MAIN(TestPcscLink)
#include "tst_pcsclink.moc"
