// The connect command's logic without the settings page: the lines a status byte gives, and
// which port each mode tries, reports and remembers.
#include "czytniktestowy.h"
#include "reader/polaczenie.h"

#include <QTest>

#include <map>

namespace {

// These texts are compared as whole lists, so both the wording and the order of the lines count.
// The service mode line comes before the card line.
const QString kSerwisowy = QStringLiteral("Czytnik w trybie serwisowym");
const QString kBrak = QStringLiteral("Brak karty w czytniku");
const QString kKlienta = QStringLiteral("W czytniku karta klienta");
const QString kSerwis = QStringLiteral("W czytniku karta o formacie SERWIS");
const QString kMaster = QStringLiteral("W czytniku karta o formacie MASTER");
const QString kNieznany = QStringLiteral("W czytniku karta o nieznanym formacie");
// Expected after a card line when bit 0x40 of the status is clear and the card has a known format,
// as for 0x07 and 0x09. The rows 0x00 and 0x01 also have that bit clear but do not get it.
const QString kSiec = QStringLiteral("Błędny numer sieci!");

} // namespace

// Qt Test runs the slots in the order they are declared, and a slot ending in _data feeds its rows
// to its namesake, which runs once per row. Each test builds its own reader and link, but
// NumerPortu is a global that outlives them, so tests that depend on it or change it set it
// themselves.
class TestPolaczenie : public QObject
{
    Q_OBJECT

private slots:
    // A port busy through a lock file that may have been left behind says where it lies.
    void zajetyPrzezBlokade()
    {
        // The fields are the problem, the device, the group owning it and the lock file. With the
        // last one filled in, a busy port gets the long text; the Busy rows of
        // opisProblemuPortu_data leave it empty and get only "urządzenie zajęte przez inny
        // program".
        const PortFailure problem{PortProblem::Busy,
                                  QStringLiteral("/dev/pts/3"),
                                  {},
                                  QStringLiteral("/run/lock/LCK..pts_3")};
        // The leading :: is needed because this class has a slot of the same name, which would
        // hide the free function and take no arguments.
        QCOMPARE(::opisProblemuPortu(1, problem),
                 QStringLiteral("COM1 = /dev/pts/3: urządzenie zajęte przez inny program albo "
                                "przez blokadę portu, którą zostawił przerwany program (plik "
                                "/run/lock/LCK..pts_3; jeśli żaden program nie używa portu, usuń "
                                "ten plik)"));
    }

    void opisStatusu_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("linie");
        QTest::newRow("00") << 0x00 << QStringList{kBrak};
        // Bit 0x01 tells that a card is present. In 0x42 it is clear, so the customer bit 0x02 is
        // ignored and the answer is the same as for 0x00.
        QTest::newRow("42 format bez karty") << 0x42 << QStringList{kBrak};
        QTest::newRow("C0") << 0xC0 << QStringList{kSerwisowy, kBrak};
        QTest::newRow("43") << 0x43 << QStringList{kKlienta};
        QTest::newRow("73 bity 4 i 5 bez znaczenia") << 0x73 << QStringList{kKlienta};
        // The format bits are tested in the order 0x02, 0x04, 0x08 and the first one set wins.
        // 0x07 has both 0x02 and 0x04, so it is a customer card; in 0x4D, 0x04 wins over 0x08 in
        // the same way.
        QTest::newRow("07 klienta przed SERWIS") << 0x07 << QStringList{kKlienta, kSiec};
        QTest::newRow("45") << 0x45 << QStringList{kSerwis};
        QTest::newRow("4D SERWIS przed MASTER") << 0x4D << QStringList{kSerwis};
        QTest::newRow("09") << 0x09 << QStringList{kMaster, kSiec};
        // 0xC9 is 0x80 + 0x40 + 0x08 + 0x01: service mode, network number right, MASTER, card
        // present. Hence two lines and no network error.
        QTest::newRow("C9") << 0xC9 << QStringList{kSerwisowy, kMaster};
        // The unknown format line is expected for 0x01 alone. The other rows with a card but no
        // format bit (0x41, 0x81, 0x31) do not get it, even where bit 0x40 is clear as it is here.
        QTest::newRow("01") << 0x01 << QStringList{kNieznany};
        QTest::newRow("41") << 0x41 << QStringList{};
        QTest::newRow("81") << 0x81 << QStringList{kSerwisowy};
        QTest::newRow("31 bez formatu") << 0x31 << QStringList{};
    }
    void opisStatusu()
    {
        QFETCH(int, status);
        QFETCH(QStringList, linie);
        QCOMPARE(::opisStatusu(StatusCzytnika(status)), linie);
    }

    // Ports 2 and 4 exist, the reader hangs on 4 with a customer card.
    void tryby_data()
    {
        QTest::addColumn<bool>("automatycznie");
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<bool>("wlaczony");
        QTest::addColumn<QStringList>("linie");
        QTest::addColumn<int>("doWybrania");
        QTest::addColumn<int>("numerPortu");
        QTest::addColumn<QStringList>("otwarte"); // the ports the link was asked to open
        // What a successful detection on COM4 reports: the port first, then the line for the
        // card's status. The automatic and the manual rows share it.
        const QStringList wykryty4{QStringLiteral("Czytnik wykryty na porcie COM4"), kKlienta};
        // The text "COM 2" and the disabled field play no part in a search. Ports 1 and 3 do not
        // exist and are passed over without an open; 2 opens but has no reader, and the search
        // ends at 4.
        QTest::newRow("automatycznie")
            << true << "COM 2" << false << wykryty4 << 4 << 4 << QStringList{"open 2", "open 4"};
        QTest::newRow("ręcznie COM 4")
            << false << "COM 4" << true << wykryty4 << 0 << 0 << QStringList{"open 4"};
        // COM2 exists and opens, only nothing answers there, so no reason line follows. For COM3
        // below the open itself fails and the link's reason is added.
        QTest::newRow("ręcznie COM 2")
            << false << "COM 2" << true << QStringList{"NA PORCIE COM 2 BRAK PODŁACZONEGO CZYTNIKA"}
            << 0 << 0 << QStringList{"open 2"};
        // The port is the single character at index 4 of the text: "COM 42" gives '4', so port 4
        // is tried and the '2' is ignored. In "COM x4" that character is no digit, so nothing is
        // opened.
        QTest::newRow("ręcznie, tylko piąty znak")
            << false << "COM 42" << true << wykryty4 << 0 << 0 << QStringList{"open 4"};
        QTest::newRow("ręcznie COM 3, portu nie ma")
            << false << "COM 3" << true
            << QStringList{"NA PORCIE COM 3 BRAK PODŁACZONEGO CZYTNIKA",
                           "COM3: nie ma takiego urządzenia"}
            << 0 << 0 << QStringList{"open 3"};
        // A disabled field stops the attempt before any open, though COM4 has the reader; the
        // message still quotes the field's text.
        QTest::newRow("ręcznie, pole wyłączone")
            << false << "COM 4" << false
            << QStringList{"NA PORCIE COM 4 BRAK PODŁACZONEGO CZYTNIKA"} << 0 << 0 << QStringList{};
        QTest::newRow("ręcznie, puste pole")
            << false << "" << true << QStringList{"BRAK WOLNYCH COM-ÓW W SYSTEMIE"} << 0 << 0
            << QStringList{};
        QTest::newRow("ręcznie, bez cyfry")
            << false << "COM x4" << true
            << QStringList{"NA PORCIE COM x4 BRAK PODŁACZONEGO CZYTNIKA"} << 0 << 0
            << QStringList{};
    }
    void tryby()
    {
        QFETCH(bool, automatycznie);
        QFETCH(QString, tekst);
        QFETCH(bool, wlaczony);
        QFETCH(int, doWybrania);
        QFETCH(int, numerPortu);
        QFETCH(QStringList, otwarte);
        CzytnikTestowy t(VirtualReader::sampleCustomerCard());
        t.link.setPorts({2, 4});
        t.link.setReaderPort(4);
        // A value no row expects, so that a run which left the old number in place would fail.
        // Manual mode ends with 0 even when it finds the reader; only the automatic search stores
        // the port.
        NumerPortu = 7; // forgotten first
        const WynikPolaczenia wynik = polaczZCzytnikiem(t.link, automatycznie, tekst, wlaczony);
        // QTEST takes the expected value from the column of that name, which is why "linie" is not
        // fetched above.
        QTEST(wynik.linie, "linie");
        QCOMPARE(int(wynik.portDoWybrania), doWybrania);
        QCOMPARE(int(NumerPortu), numerPortu);
        QStringList proby;
        for (const std::string& wywolanie : t.link.calls) {
            // rfind with position 0 can match only at the start, so this is a prefix test that
            // keeps the opens, in order, out of all calls the link logged.
            if (wywolanie.rfind("open ", 0) == 0)
                proby << QString::fromStdString(wywolanie);
        }
        QCOMPARE(proby, otwarte);
    }

    // The reason in plain words, after the port and its device.
    void opisProblemuPortu_data()
    {
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("urzadzenie");
        QTest::addColumn<QString>("grupa");
        QTest::addColumn<QString>("linia");
        // No problem gives an empty text even though the device is known, so a caller can tell
        // from the text whether there is anything to say.
        QTest::newRow("brak") << int(PortProblem::None) << "/dev/ttyS0"
                              << ""
                              << "";
        QTest::newRow("nie ma") << int(PortProblem::NoDevice) << "/dev/ttyUSB0"
                                << ""
                                << "COM3 = /dev/ttyUSB0: nie ma takiego urządzenia";
        QTest::newRow("uprawnienia")
            << int(PortProblem::PermissionDenied) << "/dev/ttyUSB0"
            << "dialout"
            << "COM3 = /dev/ttyUSB0: brak uprawnień do urządzenia – dołącz do grupy dialout "
               "(sudo usermod -aG dialout $USER) i zaloguj się ponownie";
        // Without a group name no usermod command can be given, so the advice stays general.
        QTest::newRow("uprawnienia, grupa nieznana")
            << int(PortProblem::PermissionDenied) << "/dev/ttyUSB0"
            << ""
            << "COM3 = /dev/ttyUSB0: brak uprawnień do urządzenia – dołącz do grupy, do której "
               "należy urządzenie, i zaloguj się ponownie";
        QTest::newRow("zajęty") << int(PortProblem::Busy) << "/dev/ttyACM0"
                                << ""
                                << "COM3 = /dev/ttyACM0: urządzenie zajęte przez inny program";
        QTest::newRow("nie port") << int(PortProblem::NotSerial) << "/dev/null"
                                  << ""
                                  << "COM3 = /dev/null: to nie jest port szeregowy";
        QTest::newRow("inny") << int(PortProblem::Other) << "/dev/ttyS2"
                              << ""
                              << "COM3 = /dev/ttyS2: nie można otworzyć urządzenia";
        QTest::newRow("pcscd nie działa")
            << int(PortProblem::NoService) << "czytnik PC/SC"
            << ""
            << "COM3 = czytnik PC/SC: usługa kart PC/SC (pcscd) nie działa – uruchom ją: sudo "
               "systemctl start pcscd (jeśli jej nie ma, zainstaluj ją ze sterownikiem czytnika: "
               "sudo apt install pcscd libacsccid1; do ACR39U i starszego ACR38U tylko ten "
               "sterownik producenta, do innych czytników CCID tej rodziny także libccid)";
        QTest::newRow("brak czytnika PC/SC")
            << int(PortProblem::NoReader) << "czytnik PC/SC ACS"
            << ""
            << "COM3 = czytnik PC/SC ACS: nie ma takiego czytnika PC/SC – podłącz czytnik "
               "(pcsc_scan z pakietu pcsc-tools pokazuje czytniki)";
        // With no device name the " = " part goes too, leaving "COM3:".
        QTest::newRow("bez urządzenia") << int(PortProblem::Busy) << ""
                                        << ""
                                        << "COM3: urządzenie zajęte przez inny program";
    }
    void opisProblemuPortu()
    {
        QFETCH(int, problem);
        QFETCH(QString, urzadzenie);
        QFETCH(QString, grupa);
        QTEST(::opisProblemuPortu(3, {PortProblem(problem), urzadzenie, grupa, {}}), "linia");
    }

    // After a search the first port that exists but could not be used speaks; ports that are
    // simply not there say nothing.
    void przyczynaPoSzukaniu()
    {
        // A simulated link whose failure reason can be set per port. Ports not in the map keep the
        // answer of SimulatedLink.
        struct Lacze : SimulatedLink
        {
            using SimulatedLink::SimulatedLink;
            std::map<std::uint8_t, PortFailure> problemy;
            [[nodiscard]] PortFailure portFailure(std::uint8_t port) const override
            {
                const auto it = problemy.find(port);
                return it != problemy.end() ? it->second : SimulatedLink::portFailure(port);
            }
        };
        VirtualReader czytnik;
        // No ports at all, so each search fails; only the reasons given for the ports change
        // between the steps below.
        Lacze lacze(czytnik, {}, 0);
        const QStringList bezCzytnika{QStringLiteral("Przeszukano porty COM1 - COM9"),
                                      QStringLiteral("BRAK PODŁACZONEGO CZYTNIKA")};
        QCOMPARE(polaczZCzytnikiem(lacze, true, "COM 1", true).linie, bezCzytnika);

        lacze.problemy[4] = {PortProblem::Busy, QStringLiteral("/dev/ttyS3"), {}, {}};
        // Two ports now have a reason, but just COM4's is expected below, as it comes first in
        // port order.
        lacze.problemy[6] = {PortProblem::PermissionDenied,
                             QStringLiteral("/dev/ttyS5"),
                             QStringLiteral("dialout"),
                             {}};
        QCOMPARE(polaczZCzytnikiem(lacze, true, "COM 1", true).linie,
                 bezCzytnika + QStringList{"COM4 = /dev/ttyS3: urządzenie zajęte przez inny "
                                           "program"});
        // The PC/SC readers without a port come last, after a search only.
        const auto podpowiedz = [] { return QStringLiteral("Czytnik PC/SC bez portu COM: …"); };
        // The list stands in round brackets because the preprocessor does not treat braces as
        // grouping: a bare comma between them would split the macro's arguments.
        QCOMPARE(polaczZCzytnikiem(lacze, true, "COM 1", true, podpowiedz).linie,
                 bezCzytnika + QStringList({"COM4 = /dev/ttyS3: urządzenie zajęte przez inny "
                                            "program",
                                            "Czytnik PC/SC bez portu COM: …"}));
        // The same hint is passed in manual mode, where it must not show up.
        QVERIFY(!polaczZCzytnikiem(lacze, false, "COM 2", true, podpowiedz)
                     .linie.contains("Czytnik PC/SC bez portu COM: …"));
        // An empty hint must add no line, not a blank one.
        QCOMPARE(polaczZCzytnikiem(lacze, true, "COM 1", true, [] { return QString(); }).linie,
                 bezCzytnika + QStringList{"COM4 = /dev/ttyS3: urządzenie zajęte przez inny "
                                           "program"});
        // Clears the shared number so that nothing carries over into a later test.
        NumerPortu = 0;
    }

    // A reader with a name of its own (a PC/SC reader) is named after the detection line,
    // with the station's network number; the card line follows as for any reader.
    void czytnikPcsc()
    {
        struct Lacze : SimulatedLink
        {
            using SimulatedLink::SimulatedLink;
            [[nodiscard]] Capabilities capabilities(std::uint8_t port) const override
            {
                // ReaderName is added to what the simulated link already offers, so the rest of
                // port 2's behaviour is unchanged.
                const Capabilities moze = SimulatedLink::capabilities(port);
                return port == 2 ? moze.with(Capability::ReaderName) : moze;
            }
            [[nodiscard]] QString readerName(std::uint8_t port) const override
            {
                return port == 2 ? QStringLiteral("ACS ACR39U ICC Reader 00 00") : QString();
            }
        };
        VirtualReader czytnik;
        czytnik.setNetwork(7);
        czytnik.insertCard(VirtualReader::sampleCustomerCard());
        Lacze lacze(czytnik, {2}, 2);
        // The expected order is the detection line, the card line, then the reader's name with the
        // network number 7 set above.
        QCOMPARE(polaczZCzytnikiem(lacze, false, "COM 2", true).linie,
                 (QStringList{"Czytnik wykryty na porcie COM2", kKlienta,
                              "Czytnik PC/SC: ACS ACR39U ICC Reader 00 00, numer sieci "
                              "stanowiska: 7"}));
        NumerPortu = 0;
    }
};

// Guiless means a QCoreApplication, so the test runs without a display. The moc file is included
// below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestPolaczenie)
#include "tst_polaczenie.moc"
