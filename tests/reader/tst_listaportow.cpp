// --porty of both programs from the link's ports and the PC/SC readers there are: a line per
// COM port (its device, there or not and why, the name and network of a reader that names
// itself), then each PC/SC reader with the ports bound to it, or why there are none.
#include "reader/listaportow.h"
#include "reader/polaczenie.h"
#include "simulator/simulatedlink.h"
#include "simulator/virtualreader.h"

#include <QTest>

namespace {

constexpr const char* kNazwa = "ACS ACR39U ICC Reader 00 00";

// A reader on COM2 and COM5 that names itself on COM2 (once it was found, `znaleziony`), as a
// PC/SC reader's link does; a port it names no reader for is a demo reader's.
struct Lacze : SimulatedLink
{
    Lacze(VirtualReader& czytnik, bool znaleziony)
        : SimulatedLink(czytnik, {2, 5}, 2), m_znaleziony(znaleziony)
    {
    }
    [[nodiscard]] Capabilities capabilities(std::uint8_t port) const override
    {
        const Capabilities moze = SimulatedLink::capabilities(port);
        return port == 2 ? moze.with(Capability::ReaderName) : moze;
    }
    [[nodiscard]] QString readerName(std::uint8_t port) const override
    {
        return port == 2 && m_znaleziony ? QString::fromUtf8(kNazwa) : QString();
    }
    bool m_znaleziony;
};

} // namespace

class TestListaPortow : public QObject
{
    Q_OBJECT

private slots:
    // The nine ports: those not there with the reason, the one whose reader names itself with
    // its name and the station's network number, once the link has found it.
    void porty_data()
    {
        QTest::addColumn<bool>("znaleziony");
        QTest::addColumn<QString>("com2");
        QTest::newRow("czytnik znaleziony")
            << true
            << QStringLiteral("COM2 = czytnik demonstracyjny: jest (czytnik PC/SC „%1”, numer "
                              "sieci stanowiska 7)")
                   .arg(QString::fromUtf8(kNazwa));
        QTest::newRow("jeszcze nie znaleziony")
            << false << QStringLiteral("COM2 = czytnik demonstracyjny: jest");
    }
    void porty()
    {
        QFETCH(bool, znaleziony);
        QFETCH(QString, com2);
        VirtualReader czytnik;
        czytnik.setNetwork(7);
        Lacze lacze(czytnik, znaleziony);
        const QStringList linie =
            listaPortow(lacze, {}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(linie.size(), 10);
        const QString brak =
            QStringLiteral("COM%1 = czytnik demonstracyjny: brak (nie ma takiego urządzenia)");
        for (const int com : {1, 3, 4, 6, 7, 8, 9})
            QCOMPARE(linie[com - 1], brak.arg(com));
        QCOMPARE(linie[1], com2);
        // A port whose reader has no name of its own has no name part, whatever the network.
        QCOMPARE(linie[4], QStringLiteral("COM5 = czytnik demonstracyjny: jest"));
    }

    // The PC/SC readers: each with the COM ports named for it, or none; none at all, with why.
    void czytniki_data()
    {
        QTest::addColumn<QStringList>("nazwy");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QStringList>("koniec");
        const QString nazwa = QString::fromUtf8(kNazwa);
        QTest::newRow("związany i wolny")
            << QStringList{nazwa, "Virtual PCD 00 00"} << int(PortProblem::None)
            << QStringList{"Czytniki PC/SC:", "  " + nazwa + ": COM2",
                           "  Virtual PCD 00 00: bez portu COM (--port N=pcsc)"};
        QTest::newRow("pcscd nie działa")
            << QStringList{} << int(PortProblem::NoService)
            << QStringList{"Czytniki PC/SC: brak (" +
                           przyczynaProblemu({PortProblem::NoService, {}, {}, {}}) + ')'};
        QTest::newRow("brak czytników")
            << QStringList{} << int(PortProblem::NoReader)
            << QStringList{"Czytniki PC/SC: brak (nie ma takiego czytnika PC/SC – podłącz "
                           "czytnik (pcsc_scan z pakietu pcsc-tools pokazuje czytniki))"};
        QTest::newRow("brak, bez przyczyny")
            << QStringList{} << int(PortProblem::None) << QStringList{"Czytniki PC/SC: brak"};
    }
    void czytniki()
    {
        QFETCH(QStringList, nazwy);
        QFETCH(int, problem);
        QFETCH(QStringList, koniec);
        VirtualReader czytnik;
        Lacze lacze(czytnik, true);
        const QString tekst = listaPortow(lacze, {nazwy, PortProblem(problem)});
        QVERIFY(tekst.endsWith(QLatin1Char('\n')));
        const QStringList linie = tekst.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(linie.mid(kMaxCom), koniec);
    }

    // After a search that found nothing: the PC/SC readers no port is bound to, and how to
    // bind one; nothing when each has its port or there is none.
    void podpowiedz_data()
    {
        QTest::addColumn<QStringList>("nazwy");
        QTest::addColumn<int>("wolnyPort");
        QTest::addColumn<QString>("linia");
        const QString nazwa = QString::fromUtf8(kNazwa);
        QTest::newRow("jeden bez portu")
            << QStringList{nazwa, "Virtual PCD 00 00"} << 1
            << "Czytnik PC/SC bez portu COM: „Virtual PCD 00 00” – uruchom program z opcją "
               "--port N=pcsc (np. --port 1=pcsc)";
        QTest::newRow("dwa bez portu")
            << QStringList{"Virtual PCD 00 00", "Virtual PCD 00 01"} << 3
            << "Czytniki PC/SC bez portu COM: „Virtual PCD 00 00”, „Virtual PCD 00 01” – "
               "uruchom program z opcją --port N=pcsc (np. --port 3=pcsc)";
        QTest::newRow("każdy z portem") << QStringList{nazwa} << 1 << "";
        QTest::newRow("żadnego") << QStringList{} << 1 << "";
    }
    void podpowiedz()
    {
        QFETCH(QStringList, nazwy);
        QFETCH(int, wolnyPort);
        VirtualReader czytnik;
        Lacze lacze(czytnik, true);
        QTEST(podpowiedzPcsc(lacze, {nazwy, PortProblem::None}, std::uint8_t(wolnyPort)), "linia");
    }
};

QTEST_GUILESS_MAIN(TestListaPortow)
#include "tst_listaportow.moc"
