/*
 * Drives the card checks against a simulated reader and compares kinds, error codes, box texts and
 * the exact order of link calls. A status byte travels from the link through OtworzPort into
 * BadajKarte, which turns it into a card kind; SprawdzKarteKlienta and SprawdzKarteSerwisowa then
 * accept the card or report through Prompts, here a recorder. The tests share the global
 * NumerPortu: at 0 a check searches the ports, otherwise it goes straight to the remembered one. A
 * test that depends on either path therefore has to set that number, or know it, before its first
 * call.
 */
#include "czytniktestowy.h"
#include "reader/polaczenie.h"
#include "stublink.h"

#include <QTest>

#include <stdexcept>

namespace {

using Wywolania = std::vector<std::string>;

const QString kBrakKarty = QStringLiteral("BRAK KARTY W CZYTNIKU");
// The wrong-card texts name the card that is in the reader, not the one wanted: the service check
// shows this one when it meets a customer card.
const QString kRabat = QStringLiteral("NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT RABAT)");
const QString kSerwis = QStringLiteral("NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT SERWIS)");
const QString kMaster = QStringLiteral("NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT MASTER)");
const QString kNierozpoznana = QStringLiteral("W CZYTNIKU KARTA NIEROZPOZNANEGO TYPU");
const QString kSiec = QStringLiteral("BŁĘDNY NUMER SIECI NA KARCIE");
const QString kTimeoutNadawania =
    QStringLiteral("BRAK KOMUNIKACJI Z CZYTNIKIEM (TIMEOUT NADAWANIA)");

// A link whose status command throws, as a foreign library might.
class LaczeZWyjatkiem : public StubLink
{
public:
    // Every port claims to exist and opens without error, so a search gets as far as the status
    // command on each port it tries and meets the exception there.
    bool SerialPortPresent(std::uint8_t) override { return true; }
    KodBledu iInitializePort(std::uint8_t, int, int, int) override { return 0; }
    void WylaczCTS() override {}
    void UnInitializePort() override {}
    KodBledu RSSequenceMervo(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, Buffer& reply,
                             Buffer&, const Buffer&) override
    {
        // A plausible customer status is stored before the throw, so a caller that copied the
        // reply in spite of the exception would be caught: wyjatekZlapany expects its own status
        // variable untouched.
        reply[0] = 0x43;
        throw std::runtime_error("access violation");
    }
};

} // namespace

// Qt Test runs these slots in the order they are declared, in one process, so a value left in
// NumerPortu by one slot is still there when the next begins.
class TestKarta : public QObject
{
    Q_OBJECT

private slots:
    // Status byte -> kind -> what each check shows (empty: no box).
    void rodzajeKart_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rodzaj");
        QTest::addColumn<bool>("klientOk");
        QTest::addColumn<QString>("klientBox");
        QTest::addColumn<bool>("serwisOk");
        QTest::addColumn<QString>("serwisBox");
        // An empty text in a box column tells the checking lambda to expect no box at all, not a
        // box with an empty text.
        const QString brak;
        // 0x43 is 0x40 + 0x02 + 0x01: network number right, customer format, card present. The
        // rows below vary these bits, with 0x04 for the service format, 0x08 for master and 0x80
        // for service mode.
        QTest::newRow("0x43 customer") << 0x43 << 1 << true << brak << false << kRabat;
        QTest::newRow("0xC3 customer, service mode")
            << 0xC3 << 1 << true << brak << false << kRabat;
        // 0x47 is 0x43 with the service bit 0x04 added, and 0x4F adds master 0x08 as well. With
        // several format bits set, customer goes before service and service before master.
        QTest::newRow("0x47 customer wins") << 0x47 << 1 << true << brak << false << kRabat;
        QTest::newRow("0x4F customer wins") << 0x4F << 1 << true << brak << false << kRabat;
        QTest::newRow("0x45 serwis") << 0x45 << 2 << false << kSerwis << true << brak;
        QTest::newRow("0x4D serwis over master") << 0x4D << 2 << false << kSerwis << true << brak;
        QTest::newRow("0x49 master") << 0x49 << 3 << false << kMaster << false << kMaster;
        // Kind 4 belongs to 0x01 alone, a card with no other bit set. Adding 0x40 gives kind 0 and
        // adding 0x80 gives kind 128, as the rows for 0x41 and 0x81 show.
        QTest::newRow("0x01 unrecognised")
            << 0x01 << 4 << false << kNierozpoznana << false << kNierozpoznana;
        QTest::newRow("0x00 empty") << 0x00 << 0 << false << kBrakKarty << false << kBrakKarty;
        QTest::newRow("0x80 empty, service mode")
            << 0x80 << 0 << false << kBrakKarty << false << kBrakKarty;
        QTest::newRow("0x41 no format") << 0x41 << 0 << false << kBrakKarty << false << kBrakKarty;
        QTest::newRow("0x42 format w/o card")
            << 0x42 << 0 << false << kBrakKarty << false << kBrakKarty;
        QTest::newRow("0x06 formats w/o card")
            << 0x06 << 0 << false << kBrakKarty << false << kBrakKarty;
        // Without bit 0x40 the kind is the usual one plus 128: customer 1 becomes 129. The network
        // text appears only in the check that wanted this format; the other check still complains
        // about the wrong card.
        QTest::newRow("0x03 customer, net") << 0x03 << 129 << false << kSiec << false << kRabat;
        QTest::newRow("0x05 serwis, net") << 0x05 << 130 << false << kSerwis << false << kSiec;
        QTest::newRow("0x09 master, net") << 0x09 << 131 << false << kMaster << false << kMaster;
        // For kind 128 both checks refuse without a box, so a false result does not prove that the
        // user was told anything.
        QTest::newRow("0x81 no format, net") << 0x81 << 128 << false << brak << false << brak;
        QTest::newRow("0x31 no format, net") << 0x31 << 128 << false << brak << false << brak;
    }
    void rodzajeKart()
    {
        QFETCH(int, status);
        QFETCH(int, rodzaj);
        QFETCH(bool, klientOk);
        QFETCH(QString, klientBox);
        QFETCH(bool, serwisOk);
        QFETCH(QString, serwisBox);

        CzytnikTestowy t;
        t.reader.statusOverride = std::uint8_t(status);
        // Preset to a kind most rows do not expect, so a BadajKarte that left the variable alone
        // would fail them.
        TRodzajKarty k = rkMaster;
        QCOMPARE(BadajKarte(t.link, k), KodBledu(0));
        QCOMPARE(int(k), rodzaj);
        // The search inside BadajKarte found the reader on COM1 and stored it, so the two checks
        // below go straight to that port.
        QCOMPARE(NumerPortu, std::uint8_t(1));

        // A failing QCOMPARE in here returns from the lambda only, so a failure in the customer
        // check does not stop the service check from running.
        const auto sprawdz = [&](bool (*funkcja)(ReaderLink&, Prompts&), bool ok,
                                 const QString& komunikat) {
            // The recorder is shared by both calls; without this the second check would also count
            // the box of the first.
            t.prompts.clear();
            QCOMPARE(funkcja(t.link, t.prompts), ok);
            if (komunikat.isEmpty()) {
                QVERIFY(t.prompts.boxes.isEmpty());
                return;
            }
            // The count is compared first because front() on an empty list is undefined.
            QCOMPARE(t.prompts.boxes.size(), 1);
            const RecordingPrompts::Box& b = t.prompts.boxes.front();
            QCOMPARE(b.caption, QStringLiteral("BŁĄD"));
            QCOMPARE(b.text, komunikat);
            QCOMPARE(b.icon, Prompts::Icon::Error);
            QCOMPARE(b.buttons, Prompts::Buttons::Ok);
        };
        sprawdz(SprawdzKarteKlienta, klientOk, klientBox);
        sprawdz(SprawdzKarteSerwisowa, serwisOk, serwisBox);
    }

    void opisBledu_data()
    {
        QTest::addColumn<int>("kod");
        QTest::addColumn<QString>("tekst");
        QTest::newRow("0") << 0 << QString();
        // Qt Test stores a plain literal as a QString decoded from UTF-8, so the Polish letters
        // compare correctly only while this source is saved as UTF-8.
        QTest::newRow("1") << 1 << "DANA PRZESŁANA DO CZYTNIKA POZA ZAKRESEM";
        QTest::newRow("2") << 2 << "TIMEOUT ODBIERANIA";
        QTest::newRow("20") << 20 << kTimeoutNadawania;
        QTest::newRow("21") << 21 << "TIMEOUT ODBIERANIA";
        QTest::newRow("22") << 22 << "NIEZNANY BŁĄD";
        QTest::newRow("23") << 23 << "NIEPOPRAWNA ODPOWIEDŹ Z CZYTNIKA";
        QTest::newRow("24") << 24 << "NAK NA SEKWENCJĘ STERUJĄCĄ";
        QTest::newRow("50") << 50 << "BRAK KARTY W CZYTNIKU";
        QTest::newRow("51") << 51 << "W CZYTNIKU KARTA NIEWŁAŚCIWEGO TYPU";
        // OpisBledu words the network error on its own: this text is not kSiec, which the card
        // checks show, and the comparison is letter for letter.
        QTest::newRow("52") << 52 << "BLEDNY NUMER SIECI";
        QTest::newRow("60") << 60 << "CZYTNIK ODRZUCIŁ POLECENIE KARTY PAMIĘCIOWEJ";
        QTest::newRow("61") << 61 << "TEN CZYTNIK NIE FORMATUJE KART";
        QTest::newRow("62 pcscd not running")
            << 62
            << "USŁUGA KART PC/SC (pcscd) NIE DZIAŁA – URUCHOM JĄ: sudo systemctl start pcscd";
        QTest::newRow("63 reader busy")
            << 63
            << "CZYTNIK PC/SC JEST UŻYWANY PRZEZ INNY PROGRAM – ZAMKNIJ GO I SPRÓBUJ PONOWNIE";
        QTest::newRow("64 reader gone") << 64 << "CZYTNIK PC/SC ODŁĄCZONY";
        QTest::newRow("65 card mute")
            << 65 << "KARTA NIE ODPOWIADA LUB ZOSTAŁA ZRESETOWANA – WYJMIJ JĄ I WŁÓŻ PONOWNIE";
        // The reader-gone text and how to start pcscd again.
        QTest::newRow("66 communication error")
            << 66
            << "CZYTNIK PC/SC ODŁĄCZONY LUB NIE ODPOWIADA – SPRAWDŹ, CZY JEST PODŁĄCZONY, I "
               "URUCHOM PONOWNIE USŁUGĘ KART PC/SC: sudo systemctl restart pcscd";
        QTest::newRow("67") << 67 << "NIEZNANY BŁĄD";
        QTest::newRow("3") << 3 << "NIEZNANY BŁĄD";
        QTest::newRow("255") << 255 << "NIEZNANY BŁĄD";
        // Negative codes are not folded to their positive twins: -20 is unknown although 20 has a
        // text.
        QTest::newRow("-1") << -1 << "NIEZNANY BŁĄD";
        QTest::newRow("-20") << -20 << "NIEZNANY BŁĄD";
    }
    void opisBledu()
    {
        QFETCH(int, kod);
        QFETCH(QString, tekst);
        QCOMPARE(OpisBledu(kod), tekst);
        // The old content shows that the second overload replaces the string instead of appending,
        // and that code 0 clears it.
        QString wynik = QStringLiteral("previous");
        OpisBledu(kod, wynik);
        QCOMPARE(wynik, tekst);
    }

    void opisPortu_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("tekst");
        QTest::newRow("COM1") << 1 << "COM1 = czytnik demonstracyjny";
        QTest::newRow("COM9") << 9 << "COM9 = czytnik demonstracyjny";
        QTest::newRow("zaden") << 0 << "";
    }
    void opisPortu()
    {
        // The port of a reader error and what stands for it.
        QFETCH(int, port);
        VirtualReader czytnik;
        const SimulatedLink lacze(czytnik);
        // The leading :: is needed because the slot has the same name and would hide the free
        // function.
        QTEST(::opisPortu(lacze, std::uint8_t(port)), "tekst");
        const LaczeZWyjatkiem bezOpisu; // a link that cannot name its devices: no line
        QCOMPARE(::opisPortu(bezOpisu, std::uint8_t(port)), QString());
    }

    void kolejnoscWOtworzPort()
    {
        CzytnikTestowy t(VirtualReader::sampleCustomerCard());
        // Ports 1 and 3 exist but the reader answers on 1 only, which gives three outcomes: port 2
        // fails to open, port 3 opens without an answer, port 1 works.
        t.link.setPorts({1, 3});
        StatusCzytnika s = 0x77;
        // Open fails: CTS still switched off, status not written, no command sent.
        QCOMPARE(OtworzPort(t.link, 2, s), KodBledu(20));
        QCOMPARE(s, StatusCzytnika(0x77));
        // Open works but the reader is elsewhere: the status command's code.
        QCOMPARE(OtworzPort(t.link, 3, s), KodBledu(20));
        QCOMPARE(s, StatusCzytnika(0x77));
        QCOMPARE(OtworzPort(t.link, 1, s), KodBledu(0));
        QCOMPARE(s, StatusCzytnika(0x43));
        QCOMPARE(t.link.openPort(), 1); // left open for the commands that follow
        // Each attempt closes the old port first, then opens and switches CTS off. Only the
        // attempt on port 2 has no "seq 1" after "cts", because its open failed.
        const Wywolania oczekiwane{"close", "open 2", "cts",    "close", "open 3", "cts",
                                   "seq 1", "close",  "open 1", "cts",   "seq 1"};
        QCOMPARE(t.link.calls, oczekiwane);
        QCOMPARE(NumerPortu, std::uint8_t(0)); // only the search remembers a port
    }

    void bladKomendyStatusu()
    {
        CzytnikTestowy t(VirtualReader::sampleCustomerCard());
        t.reader.injectFault({Fault::Kind::Code, 1, 1, 24});
        StatusCzytnika s = 0x77;
        // The port opens here and the command itself fails, so its code 24 must come back
        // unchanged and not as the timeout code 20.
        QCOMPARE(OtworzPort(t.link, 1, s), KodBledu(24));
        QCOMPARE(s, StatusCzytnika(0x77));
    }

    void wyjatekZlapany()
    {
        LaczeZWyjatkiem link;
        StatusCzytnika s = 0x77;
        QCOMPARE(OtworzPort(link, 4, s), kKodWyjatkuStatusu);
        QCOMPARE(s, StatusCzytnika(0x77));

        // Zero forces a search. The exception's own code is then lost on the way: each port counts
        // as having no reader, and the box shows the timeout text of a failed search.
        NumerPortu = 0;
        RecordingPrompts prompts;
        QVERIFY(!SprawdzKarteKlienta(link, prompts));
        QCOMPARE(prompts.texts(), QStringList{kTimeoutNadawania}); // search found nothing
        QCOMPARE(NumerPortu, std::uint8_t(0));
    }

    void brakPortow()
    {
        CzytnikTestowy t(VirtualReader::sampleCustomerCard());
        t.link.setPorts({});
        TRodzajKarty k = rkMaster;
        // With no port to try, the search gives code 20 and still overwrites the kind with
        // rkBrakKarty, so a caller never keeps a stale kind from an earlier card.
        QCOMPARE(BadajKarte(t.link, k), KodBledu(20));
        QCOMPARE(k, rkBrakKarty);
        QCOMPARE(NumerPortu, std::uint8_t(0));
        QVERIFY(!SprawdzKarteKlienta(t.link, t.prompts));
        QVERIFY(!SprawdzKarteSerwisowa(t.link, t.prompts));
        QCOMPARE(t.prompts.texts(), (QStringList{kTimeoutNadawania, kTimeoutNadawania}));
        QCOMPARE(t.prompts.boxes.front().caption, QStringLiteral("BŁĄD"));
        QVERIFY(t.reader.log.empty());
    }

    // A search that found no reader keeps its own text; a PC/SC port that failed adds why as
    // the box's second line. A remembered port's code speaks for itself.
    void szukanieZPrzyczynaPcsc()
    {
        // Port 4 has the ReaderName capability and a named device; port 2 also reports a failure
        // but has neither. The expected box mentions COM4 only, so the busy port 2 must add no
        // line.
        struct Lacze : StubLink
        {
            [[nodiscard]] Capabilities capabilities(std::uint8_t port) const override
            {
                return port == 4 ? Capabilities{Capability::ReaderName} : Capabilities{};
            }
            [[nodiscard]] PortFailure portFailure(std::uint8_t port) const override
            {
                PortFailure f;
                if (port == 4 || port == 2) {
                    f.problem = port == 4 ? PortProblem::NoService : PortProblem::Busy;
                    f.device = port == 4 ? QStringLiteral("czytnik PC/SC") : QString();
                }
                return f;
            }
        } lacze;
        NumerPortu = 0;
        RecordingPrompts prompts;
        QVERIFY(!SprawdzKarteKlienta(lacze, prompts));
        QCOMPARE(prompts.texts(),
                 QStringList{kTimeoutNadawania + QStringLiteral("\nCOM4 = czytnik PC/SC: ") +
                             przyczynaProblemu({PortProblem::NoService, {}, {}, {}})});
        // The same link and the same failure on port 4, but now as a remembered port: the message
        // is the plain timeout text without the reason line.
        NumerPortu = 4;
        QCOMPARE(sprawdzKarte(lacze, rkKlienta).komunikat, kTimeoutNadawania);
        // Puts the global back, since a remembered port 4 would make later checks skip their
        // search.
        NumerPortu = 0;
    }

    void kolejnoscSzukaniaIPamiec()
    {
        CzytnikTestowy t(VirtualReader::sampleCustomerCard());
        t.link.setPorts({2, 5, 7});
        t.link.setReaderPort(5);
        TRodzajKarty k = rkBrakKarty;
        QCOMPARE(BadajKarte(t.link, k), KodBledu(0));
        QCOMPARE(k, rkKlienta);
        QCOMPARE(NumerPortu, std::uint8_t(5));
        QCOMPARE(t.link.openPort(), 5);
        // Absent ports are only asked about and never opened. Port 2 exists but gives no answer,
        // so the search moves on, and it ends at 5 without asking about 6 or 7.
        const Wywolania szukanie{"close", "present 1", "present 2", "close",     "open 2",
                                 "cts",   "seq 1",     "present 3", "present 4", "present 5",
                                 "close", "open 5",    "cts",       "seq 1"};
        QCOMPARE(t.link.calls, szukanie);

        // Remembered port: straight there, no search.
        t.link.calls.clear();
        QVERIFY(SprawdzKarteKlienta(t.link, t.prompts));
        QCOMPARE(t.link.calls, (Wywolania{"close", "open 5", "cts", "seq 1"}));

        // The reader moves to 7: the remembered port fails and nothing is searched.
        t.link.setReaderPort(7);
        t.link.calls.clear();
        // The caller gets the failure even though port 7 would answer, because a search starts
        // only while NumerPortu is 0.
        QCOMPARE(BadajKarte(t.link, k), KodBledu(20));
        QCOMPARE(k, rkBrakKarty);
        QCOMPARE(t.link.calls, (Wywolania{"close", "open 5", "cts", "seq 1"}));
        QCOMPARE(NumerPortu, std::uint8_t(5));

        // The port itself vanishes: the failed open keeps NumerPortu too.
        t.link.setPorts({2, 7});
        QVERIFY(!SprawdzKarteSerwisowa(t.link, t.prompts));
        // The recorder was not cleared since the successful check above, so a single text also
        // proves that success shows no box.
        QCOMPARE(t.prompts.texts(), QStringList{kTimeoutNadawania});
        QCOMPARE(NumerPortu, std::uint8_t(5));
    }

    void nieudaneSzukanieZachowujePort()
    {
        CzytnikTestowy t;
        // No port has the number 0, so the reader answers nowhere and the search must run to its
        // end.
        t.link.setReaderPort(0);
        // Starts as true so that the test sees SzukajCzytnika write false; the status and
        // NumerPortu, in contrast, must keep their values after a failed search.
        bool znaleziony = true;
        StatusCzytnika s = 0x77;
        NumerPortu = 3;
        SzukajCzytnika(t.link, znaleziony, s);
        QVERIFY(!znaleziony);
        QCOMPARE(s, StatusCzytnika(0x77));
        QCOMPARE(NumerPortu, std::uint8_t(3));
    }

    void kodCzytnikaZeStatusu()
    {
        // A garbled answer to the status command: the check shows that code's text.
        CzytnikTestowy t;
        // A remembered port is essential here: its code reaches the box as text, while a search
        // that failed would show the timeout text instead.
        NumerPortu = 1;
        t.reader.injectFault({Fault::Kind::Garbage, 1, 0, 0});
        QVERIFY(!SprawdzKarteKlienta(t.link, t.prompts));
        QCOMPARE(t.prompts.texts(), QStringList{"NIEPOPRAWNA ODPOWIEDŹ Z CZYTNIKA"});
    }
};

// No GUI application is needed, because the boxes go to a recorder and are never drawn.
QTEST_GUILESS_MAIN(TestKarta)
#include "tst_karta.moc"
