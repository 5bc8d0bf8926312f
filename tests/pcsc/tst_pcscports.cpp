// Which PC/SC reader a COM port bound to "pcsc" or "pcsc:NAME" takes: the rule alone (a table of
// readers, cards and bindings), then the link over the scripted pcscd holding it as readers
// come and cards move, a bound port that is the program's whether pcscd runs or not, and the
// protocols the link asks for.
#include "pcsc/families/cardfamilies.h"
#include "pcsc/families/pcscport.h"
#include "pcsc/pcsclink.h"

#include "card/commands.h"
#include "fakepcsc.h"

#include <QTest>

#include <memory>

namespace {

using Assigned = std::map<std::uint8_t, QString>;

const QString kAcs = QStringLiteral("ACS ACR39U 00 00");
const QString kVirtual0 = QStringLiteral("Virtual PCD 00 00");
const QString kVirtual1 = QStringLiteral("Virtual PCD 00 01");

// A PC/SC link over `pcsc` as the programs make it.
std::unique_ptr<PcscLink> linkOver(FakePcsc& pcsc, PcscLink::Bindings bindings)
{
    return std::make_unique<PcscLink>(
        pcsc, std::make_unique<PcscCardMemory>(pcsc, cardfamilies::all()), std::move(bindings));
}

} // namespace

class TestPcscPorts : public QObject
{
    Q_OBJECT

private slots:
    void words_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("family");
        QTest::newRow("pcsc") << "pcsc" << true << ""
                              << "";
        QTest::newRow("pcsc:NAME") << "pcsc:ACS ACR" << true << "ACS ACR"
                                   << "";
        QTest::newRow("pcsc: alone") << "pcsc:" << true << ""
                                     << "";
        QTest::newRow("a device") << "/dev/ttyUSB0" << false << ""
                                  << "";
        QTest::newRow("upper case word") << "PCSC" << false << ""
                                         << "";
        QTest::newRow("pcscx") << "pcscx" << false << ""
                               << "";
        // The card family named after "@", in any case; a word that names none, none.
        QTest::newRow("pcsc@sle4442") << "pcsc@sle4442" << true << ""
                                      << "SLE4442";
        QTest::newRow("pcsc:NAME@FAMILY") << "pcsc:ACS ACR@I2C" << true << "ACS ACR"
                                          << "I2C";
        QTest::newRow("pcsc@unknown") << "pcsc@sle5555" << true << ""
                                      << "";
        QTest::newRow("a device with @") << "/dev/tty@sle4442" << false << ""
                                         << "";
    }
    void words()
    {
        QFETCH(QString, device);
        QFETCH(bool, bound);
        const std::optional<QString> prefix = pcscReaderPrefix(device);
        QCOMPARE(prefix.has_value(), bound);
        if (bound)
            QTEST(*prefix, "prefix");
        const FamilyCommands* family = pcscNamedFamily(device);
        QTEST(family == nullptr ? QString() : QString::fromLatin1(family->profile().name),
              "family");
    }

    // The rule: ports bound by name first, each the first reader of that name's beginning (in
    // any case) no other port took; then the ports bound to "pcsc" in the order of their
    // numbers, each the reader with a card when exactly one of those left has one, else the
    // first left.
    void assignment_data()
    {
        QTest::addColumn<PcscLink::Bindings>("bindings");
        QTest::addColumn<QStringList>("readers");
        QTest::addColumn<QStringList>("withCard");
        QTest::addColumn<Assigned>("assigned");
        const QStringList two{kVirtual0, kVirtual1};
        const QStringList three{kAcs, kVirtual0, kVirtual1};
        QTest::newRow("one port, no card: the first")
            << PcscLink::Bindings{{1, ""}} << two << QStringList{} << Assigned{{1, kVirtual0}};
        QTest::newRow("one port, the card in the second reader")
            << PcscLink::Bindings{{1, ""}} << two << QStringList{kVirtual1}
            << Assigned{{1, kVirtual1}};
        QTest::newRow("one port, cards in both: the first")
            << PcscLink::Bindings{{1, ""}} << two << two << Assigned{{1, kVirtual0}};
        QTest::newRow("two ports, two readers: one each")
            << PcscLink::Bindings{{1, ""}, {2, ""}} << two << QStringList{}
            << Assigned{{1, kVirtual0}, {2, kVirtual1}};
        QTest::newRow("two ports, the card in the second reader")
            << PcscLink::Bindings{{1, ""}, {2, ""}} << two << QStringList{kVirtual1}
            << Assigned{{1, kVirtual1}, {2, kVirtual0}};
        QTest::newRow("two ports, one reader: the second has none")
            << PcscLink::Bindings{{1, ""}, {2, ""}} << QStringList{kVirtual0} << QStringList{}
            << Assigned{{1, kVirtual0}};
        QTest::newRow("a name in another case") << PcscLink::Bindings{{3, "virtual"}} << three
                                                << QStringList{} << Assigned{{3, kVirtual0}};
        QTest::newRow("the same name twice: the next reader of it")
            << PcscLink::Bindings{{1, "VIRTUAL PCD"}, {2, "Virtual PCD"}} << three << QStringList{}
            << Assigned{{1, kVirtual0}, {2, kVirtual1}};
        QTest::newRow("a name no reader has")
            << PcscLink::Bindings{{1, "Gemalto"}} << three << three << Assigned{};
        QTest::newRow("a name takes its reader before a lower port bound to pcsc")
            << PcscLink::Bindings{{1, ""}, {2, "acs"}} << three << QStringList{kAcs}
            << Assigned{{1, kVirtual0}, {2, kAcs}};
        QTest::newRow("pcsc after names: the card among the readers left")
            << PcscLink::Bindings{{1, ""}, {4, "Virtual PCD 00 00"}} << three
            << QStringList{kVirtual0, kVirtual1} << Assigned{{1, kVirtual1}, {4, kVirtual0}};
        QTest::newRow("no readers")
            << PcscLink::Bindings{{1, ""}} << QStringList{} << QStringList{} << Assigned{};
    }
    void assignment()
    {
        QFETCH(PcscLink::Bindings, bindings);
        QFETCH(QStringList, readers);
        QFETCH(QStringList, withCard);
        QStringList asked;
        const Assigned assigned = assignPcscReaders(bindings, readers, [&](const QString& reader) {
            asked << reader;
            return withCard.contains(reader);
        });
        QTEST(assigned, "assigned");
        // Each reader is asked about its card once at most.
        QCOMPARE(QSet<QString>(asked.begin(), asked.end()).size(), asked.size());
    }

    // Over the scripted pcscd: "--port 1=pcsc --port 2=pcsc" never binds both ports to one
    // reader, a lone "pcsc" port follows the card to the reader that has it, the open port
    // keeps its reader, and "pcsc:virtual" finds "Virtual PCD 00 00".
    void link()
    {
        FakePcsc pcsc;
        FakePcsc::Reader& first = pcsc.addReader(kVirtual0);
        FakePcsc::Reader& second = pcsc.addReader(kVirtual1);
        QVERIFY(second.control.insert(QStringLiteral("customer")));

        const std::unique_ptr<PcscLink> two = linkOver(pcsc, {{1, ""}, {2, ""}});
        QVERIFY(two->SerialPortPresent(1));
        QVERIFY(two->SerialPortPresent(2));
        QCOMPARE(two->readerName(1), kVirtual1);
        QCOMPARE(two->readerName(2), kVirtual0);
        QCOMPARE(two->iInitializePort(1, 19200, 2, 2), KodBledu(0));
        QCOMPARE(commands::run(*two, commands::kStatus), KodBledu(0));
        // The card moves to the other reader: the open port keeps its own, the other port
        // takes what is left.
        QVERIFY(second.control.insert(QStringLiteral("none")));
        QVERIFY(first.control.insert(QStringLiteral("service")));
        QVERIFY(two->SerialPortPresent(2));
        QCOMPARE(two->readerName(2), kVirtual0);
        QCOMPARE(two->portDevice(1), kVirtual1);
        two->UnInitializePort();

        const std::unique_ptr<PcscLink> one = linkOver(pcsc, {{1, ""}});
        QCOMPARE(one->iInitializePort(1, 19200, 2, 2), KodBledu(0));
        QCOMPARE(one->readerName(1), kVirtual0);
        one->UnInitializePort();

        const std::unique_ptr<PcscLink> named = linkOver(pcsc, {{5, "virtual pcd 00 01"}});
        QVERIFY(named->SerialPortPresent(5));
        QCOMPARE(named->readerName(5), kVirtual1);
    }

    // The link asks for both protocols when it takes the card (a reader reports a memory
    // card's as T=0, a driver may offer T=1 too).
    void protocols()
    {
        FakePcsc pcsc;
        QVERIFY(pcsc.addReader(kVirtual0).control.insert(QStringLiteral("customer")));
        const std::unique_ptr<PcscLink> link = linkOver(pcsc, {{1, ""}});
        QCOMPARE(link->iInitializePort(1, 19200, 2, 2), KodBledu(0));
        QCOMPARE(commands::run(*link, commands::kStatus), KodBledu(0));
        QCOMPARE(pcsc.protocolsAsked, DWORD(SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1));
    }

    // A bound port is the program's whether pcscd runs or not (the editor's port list holds
    // it from the start); whether its reader is there is SerialPortPresent's to say.
    void boundWhateverPcscd()
    {
        FakePcsc pcsc;
        pcsc.setRunning(false);
        const std::unique_ptr<PcscLink> link = linkOver(pcsc, {{1, ""}});
        QVERIFY(link->capabilities(1).has(Capability::BoundPort));
        QVERIFY(!link->SerialPortPresent(1));
        QCOMPARE(link->portFailure(1).problem, PortProblem::NoService);
        QVERIFY(!link->capabilities(2).has(Capability::BoundPort));
        pcsc.setRunning(true);
        FakePcsc::Reader& reader = pcsc.addReader(kVirtual0);
        QVERIFY(reader.control.insert(QStringLiteral("customer")));
        QVERIFY(link->SerialPortPresent(1));
        QCOMPARE(link->iInitializePort(1, 19200, 2, 2), KodBledu(0));
    }
};

QTEST_GUILESS_MAIN(TestPcscPorts)
#include "tst_pcscports.moc"
