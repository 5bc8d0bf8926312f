// Reading and writing a whole service card through the core routines, on the simulated reader,
// with no widget: the image the page would show, the commands and bytes, the progress advances.

#include "../przypadki.h"
#include "czytniktestowy.h"
#include "testsupport.h"

#include "service/karta/kartaserwisowa.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// A reader holding `karta` (none when empty), the page's image as at start, and the progress
// advances the routines report: for each, how many commands had reached the reader.
struct Stanowisko
{
    explicit Stanowisko(const std::optional<VirtualCard>& karta) : czytnik(karta) {}

    // Works on obraz in place, so a second call on the same stand starts from the image the first
    // one left.
    WynikKarty odczyt() { return czytajKarteSerwisowa(czytnik.link, obraz, postep()); }
    WynikKarty zapis() { return zapiszKarteSerwisowa(czytnik.link, obraz, postep()); }
    Postep postep()
    {
        // The function keeps a pointer to this stand, so it must not be called once the stand is
        // gone. The log size at that moment is the number of commands sent before the advance.
        return [this] { postepy.append(int(czytnik.reader.log.size())); };
    }

    const TabelaRabatow::Wiersz& wiersz(int n) const { return obraz.tabela.wiersz(n); }
    // Returns a copy: the result shows the card at the time of the call and doesn't follow later
    // writes.
    [[nodiscard]] ServiceMemory pamiec() const { return czytnik.reader.card().service; }

    // Bytes sent with the m-th (1-based) call of a command.
    QByteArray wyslane(int rozkaz, int m)
    {
        // The && lets m count down on calls of this command only. With wyslane(16, 2) the leading
        // command 1 is passed over, the first 16 takes m to 1, and the second takes it to 0 and is
        // returned.
        for (const VirtualReader::Call& c : czytnik.reader.log)
            if (c.command == rozkaz && --m == 0)
                return c.sent;
        // A call that never came gives the same empty array as a call sent without data, so check
        // the command list before expecting empty bytes.
        return {};
    }

    CzytnikTestowy czytnik;
    ZawartoscStronySerwisowej obraz;
    // Never cleared between runs: a read followed by a write leaves the advances of both here.
    QList<int> postepy;
};

VirtualCard kartaSerwisowa()
{
    return VirtualReader::sampleServiceCard();
}

// Builds an expected command list: what came before, then one command repeated, then the tail.
// Calls nest for lists with two long runs; the full read is 1, 13, 14, three hundred times 10, ten
// times 11, then 12.
std::vector<int> powtorz(std::vector<int> przed, int rozkaz, int ile, std::vector<int> po)
{
    // This insert takes the count first and the value second. Both are int, so swapping them would
    // still compile.
    przed.insert(przed.end(), ile, rozkaz);
    przed.insert(przed.end(), po.begin(), po.end());
    return przed;
}

// The text is empty because results are compared whole: a failure that also carried a message
// would not match.
WynikKarty blad(KodBledu kod)
{
    return {WynikKarty::Koniec::Blad, {}, kod};
}

} // namespace

// Each test builds its own stand, so no card or image passes from one to another. Commands appear
// by number: 1 checks the card; 10, 11 and 12 read a gift, a row and the point value; 13 and 14
// read configuration and transfer flags; 15 to 19 write gift, row, point value, configuration and
// transfer flags.
class TestKartaSerwisowa : public QObject
{
    Q_OBJECT

private slots:
    void calaKartaBezOkna();

    void odczytPelny_data();
    void odczytPelny();
    void odczytTabeli_data();
    void odczytTabeli();
    void odczytProcentu_data();
    void odczytProcentu();
    void odczytPrzerwany_data();
    void odczytPrzerwany();
    void odmowaKarty();

    void zapisPelny();
    void zapisBitow_data();
    void zapisBitow();
    void zapisPrezentu_data();
    void zapisPrezentu();
    void zapisWiersza1_data();
    void zapisWiersza1();
    void zapisPrzerwany_data();
    void zapisPrzerwany();
};

void TestKartaSerwisowa::calaKartaBezOkna()
{
    // A page's worth of data written onto a service card and read back into a fresh image.
    Stanowisko s(kartaSerwisowa());
    ZawartoscStronySerwisowej& o = s.obraz;
    o.tabela.ustawKoniec(0, 250);
    o.tabela.ustawKoniec(1, 4000);
    // One below 999999999, the end that the last row in use carries.
    o.tabela.ustawKoniec(2, 999999998);
    for (int n = 0; n < 3; ++n)
        o.tabela.ustawProcent(n, 10 * (n + 1));
    // The prices differ from gift to gift, so two gifts stored in each other's place would show.
    // The modulo does not come into play for 300 gifts: 299 * 1237 = 369863.
    for (int k = 0; k < commands::kGifts; ++k)
        o.prezenty[k] = QString::number(k * 1237 % 999999);
    o.przelicznik.ustawWartosc(12345);
    o.rabat = true;
    o.rekord.ustawWartosc(5);
    o.rozkaz = {false, true, true, false};
    // Copied before the write, because the write gets the image by reference and may change it.
    const ZawartoscStronySerwisowej zapisany = o;

    QCOMPARE(s.zapis(), WynikKarty{});
    QCOMPARE(s.obraz, zapisany); // the write changes no field that holds a value for row 1

    // A fresh image, so the equality below can only come from what the card returned. The read
    // also has to cope with an empty progress function.
    ZawartoscStronySerwisowej odczytany;
    QCOMPARE(czytajKarteSerwisowa(s.czytnik.link, odczytany, {}), WynikKarty{});
    QCOMPARE(odczytany, zapisany);
    QCOMPARE(daneZObrazu(odczytany), daneZObrazu(zapisany));
    // Holds because the main macro at the end creates a plain QCoreApplication; a main that makes
    // a GUI application would fail here.
    QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
}

void TestKartaSerwisowa::odczytPelny_data()
{
    QTest::addColumn<int>("konfig1");
    QTest::addColumn<int>("konfig2");
    QTest::addColumn<int>("rozkaz2");
    QTest::addColumn<bool>("rabat");
    QTest::addColumn<int>("rekord");
    QTest::addColumn<QList<bool>>("flagi");

    // 0xA1 has bit 0 set, so the discount is on; the low three bits of 0x52 are 010, record 2; the
    // low half of 0xA5 is 0101, flags 1 and 3. The higher bits are partly set to show that they
    // don't leak into the result.
    QTest::newRow("rabat, rekord 2, flagi 1 i 3")
        << 0xA1 << 0x52 << 0xA5 << true << 2 << QList<bool>{true, false, true, false};
    // The opposite pattern: bit 0 of 0xFE is clear, the low three bits of 0xFF give 7, and the low
    // half of 0x5A is 1010, flags 2 and 4.
    QTest::newRow("bez rabatu, rekord 7, flagi 2 i 4")
        << 0xFE << 0xFF << 0x5A << false << 7 << QList<bool>{false, true, false, true};
}

void TestKartaSerwisowa::odczytPelny()
{
    QFETCH(int, konfig1);
    QFETCH(int, konfig2);
    QFETCH(int, rozkaz2);
    QFETCH(bool, rabat);
    QFETCH(int, rekord);
    QFETCH(QList<bool>, flagi);

    VirtualCard karta = kartaSerwisowa();
    // Gives every gift a different price: 7, 40510, 81013 and so on, so a gift read into the wrong
    // place is caught.
    for (int k = 0; k < 300; ++k)
        karta.service.gifts[k] = (static_cast<quint32>(k) * 40503u + 7u) & 0xFFFFFF;
    // The largest price that fits in the card's three bytes.
    karta.service.gifts[149] = 16777215;
    karta.service.pointValue = 0xBEEF;
    karta.service.configuration = {std::uint8_t(konfig1), std::uint8_t(konfig2)};
    karta.service.transfer = {0x00, std::uint8_t(rozkaz2)};
    Stanowisko s(karta);
    s.obraz.tabela.ustawProcent(3, 44); // a free row keeps what the table rule left in it

    QCOMPARE(s.odczyt(), WynikKarty{});
    QVERIFY(s.czytnik.prompts.boxes.isEmpty());

    // Order of the steps and the bytes that go out.
    QCOMPARE(s.czytnik.komendy(), powtorz(powtorz({1, 13, 14}, 10, 300, {}), 11, 10, {12}));
    QCOMPARE(s.wyslane(10, 1), rawBytes({1, 0}));
    // Gift numbers count from 1 and go out low byte first: 258 = 0x0102 becomes 02 01. Its two
    // bytes differ, so a swapped order would show.
    QCOMPARE(s.wyslane(10, 258), rawBytes({0x02, 0x01}));
    QCOMPARE(s.wyslane(10, 300), rawBytes({0x2C, 0x01}));
    QCOMPARE(s.wyslane(11, 7), rawBytes({7}));
    // Means "sent without data" only because the command list above has already shown that 12 was
    // sent.
    QVERIFY(s.wyslane(12, 1).isEmpty());

    QCOMPARE(s.obraz.rabat, rabat);
    QCOMPARE(s.obraz.rekord.wartosc(), rekord);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(s.obraz.rozkaz[i], flagi[i]);

    for (int k = 0; k < 300; ++k)
        QCOMPARE(s.obraz.prezenty[k], QString::number(karta.service.gifts[k]));
    QCOMPARE(s.obraz.prezenty[149], QStringLiteral("16777215"));
    QCOMPARE(s.obraz.przelicznik.tekst, QStringLiteral("48879"));

    // The sample table: 100 / 5 %, 500 / 10 %, 999999999 / 15 %.
    const QStringList p{"0", "101", "501", "0", "0", "0", "0", "0", "0", "0"};
    const QStringList sp{"100", "500", "999999999", "0", "0", "0", "0", "0", "0", "0"};
    // The fourth entry is 0 although the test called ustawProcent(3, 44) before the read.
    const QStringList spr{"5", "10", "15", "0", "0", "0", "0", "0", "0", "0"};
    for (int n = 0; n < 10; ++n) {
        QCOMPARE(s.wiersz(n).poczatek, p[n]);
        QCOMPARE(s.wiersz(n).koniec.tekst, sp[n]);
        QCOMPARE(s.wiersz(n).procent.tekst, spr[n]);
    }

    // 312 advances; the first before the card check, the second after it.
    QCOMPARE(s.postepy.size(), 312);
    QCOMPARE(s.postepy[0], 0);
    QCOMPARE(s.postepy[1], 1);
    QCOMPARE(s.postepy[2], 3); // before gift 1, after commands 13 and 14
    // Taken before row 10 is read: card check, two flag reads, 300 gifts and 9 rows.
    QCOMPARE(s.postepy.last(), 1 + 2 + 300 + 9);
}

void TestKartaSerwisowa::odczytTabeli_data()
{
    // The shared cases must supply the columns progi, p, sp and wUzyciu, since QFETCH finds them
    // by name and type.
    tabeleZKarty();
}

void TestKartaSerwisowa::odczytTabeli()
{
    QFETCH(Progi, progi);
    QFETCH(QStringList, p);
    QFETCH(QStringList, sp);
    QFETCH(int, wUzyciu);

    VirtualCard karta = kartaSerwisowa();
    // Set straight in the card's memory, past the rules of the table, so the read has to deal with
    // whatever ends a case holds.
    for (int n = 0; n < 10; ++n)
        karta.service.rowEnd[n] = progi[n];
    Stanowisko s(karta);

    QCOMPARE(s.odczyt(), WynikKarty{});
    for (int n = 0; n < 10; ++n) {
        QCOMPARE(s.wiersz(n).poczatek, p[n]);
        QCOMPARE(s.wiersz(n).koniec.tekst, sp[n]);
        // Rows in use come first without gaps; from wUzyciu on the end field is switched off.
        QCOMPARE(s.wiersz(n).koniec.wlaczone, n < wUzyciu);
    }
}

void TestKartaSerwisowa::odczytProcentu_data()
{
    QTest::addColumn<int>("procent");
    QTest::addColumn<QString>("widac");

    // Percents above 99 are shown as 99, the highest the read puts in.
    QTest::newRow("120 jako 99") << 120 << "99";
    QTest::newRow("255 jako 99") << 255 << "99";
    // A 0 on the card leaves the field alone, so the 7 set before the read is still there.
    QTest::newRow("0 nie wpisane") << 0 << "7";
    QTest::newRow("45") << 45 << "45";
}

void TestKartaSerwisowa::odczytProcentu()
{
    QFETCH(int, procent);
    QFETCH(QString, widac);

    VirtualCard karta = kartaSerwisowa();
    karta.service.percent[0] = static_cast<std::uint8_t>(procent);
    Stanowisko s(karta);
    s.obraz.tabela.ustawProcent(0, 7);

    QCOMPARE(s.odczyt(), WynikKarty{});
    QCOMPARE(s.wiersz(0).procent.tekst, widac);
}

void TestKartaSerwisowa::odczytPrzerwany_data()
{
    QTest::addColumn<int>("rozkaz");
    QTest::addColumn<int>("ktory");
    QTest::addColumn<bool>("flagiZKarty");
    QTest::addColumn<bool>("portZamkniety");
    QTest::addColumn<int>("postepow");

    QTest::newRow("konfiguracja") << 13 << 1 << false << false << 2;
    QTest::newRow("rozkaz") << 14 << 1 << false << false << 2;
    // 2 advances around the card check plus one before each of 150 gifts make 152. This is the one
    // case here that ends with the port closed.
    QTest::newRow("prezent 150") << 10 << 150 << true << true << 152;
    QTest::newRow("pozycja 10") << 11 << 10 << true << false << 312;
    // Same count as for row 10, because the point value is read after the last advance.
    QTest::newRow("przelicznik") << 12 << 1 << true << false << 312;
}

void TestKartaSerwisowa::odczytPrzerwany()
{
    QFETCH(int, rozkaz);
    QFETCH(int, ktory);
    QFETCH(bool, flagiZKarty);
    QFETCH(bool, portZamkniety);

    VirtualCard karta = kartaSerwisowa();
    // Chosen to differ from a fresh image, which has the discount off, record 0 and all four flags
    // on. Each check below can thus tell a value taken from the card from one left alone.
    karta.service.configuration = {0x01, 0x03};
    karta.service.transfer = {0x00, 0x00};
    Stanowisko s(karta);
    s.czytnik.reader.injectFault({Fault::Kind::Code, rozkaz, ktory, 1});
    const ZawartoscStronySerwisowej przed = s.obraz;

    QCOMPARE(s.odczyt(), blad(1));
    QTEST(int(s.postepy.size()), "postepow");

    // Configuration and transfer flags go in as soon as they are read.
    const bool konfigZKarty = rozkaz != 13;
    QCOMPARE(s.obraz.rabat, konfigZKarty);
    QCOMPARE(s.obraz.rekord.wartosc(), konfigZKarty ? 3 : 0);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(s.obraz.rozkaz[i], !flagiZKarty);

    // Gifts, point value and table wait for the last read.
    QCOMPARE(s.obraz.prezenty, przed.prezenty);
    QCOMPARE(s.obraz.przelicznik, przed.przelicznik);
    QCOMPARE(s.obraz.tabela, przed.tabela);
    QCOMPARE(s.wiersz(0).koniec.tekst, QStringLiteral("999999999"));

    QCOMPARE(s.czytnik.link.openPort() == 0, portZamkniety);

    // The same read with its end told: once, with what the read got, before the port closes.
    Stanowisko t(karta);
    t.czytnik.reader.injectFault({Fault::Kind::Code, rozkaz, ktory, 1});
    QList<OdczytSerwisowy> konce;
    const OdczytSerwisowy odczyt =
        czytajDaneSerwisowe(t.czytnik.link, {}, [&](const OdczytSerwisowy& o) {
            konce << o;
            // Puts a mark into the link's own call log, which lets the checks below see where the
            // end was told relative to "close".
            t.czytnik.link.calls.emplace_back("koniec");
        });
    QCOMPARE(konce.size(), 1);
    QCOMPARE(konce.first().wynik, odczyt.wynik);
    QCOMPARE(konce.first().przeczytano, odczyt.przeczytano);
    const std::vector<std::string>& wywolania = t.czytnik.link.calls;
    // With the port left open, the mark is last: nothing touches the link after the end is told.
    QCOMPARE(wywolania.back(), std::string(portZamkniety ? "close" : "koniec"));
    if (portZamkniety)
        QCOMPARE(wywolania.end()[-2], std::string("koniec"));
}

void TestKartaSerwisowa::odmowaKarty()
{
    Stanowisko s(std::nullopt);
    const ZawartoscStronySerwisowej przed = s.obraz;
    const WynikKarty brakKarty{WynikKarty::Koniec::Odmowa, QStringLiteral("BRAK KARTY W CZYTNIKU"),
                               0};

    QCOMPARE(s.odczyt(), brakKarty);
    // The refusal comes at the card check, so the advance that follows it is never reached.
    QCOMPARE(s.postepy, QList<int>{0});
    QCOMPARE(s.zapis(), brakKarty);
    // The write adds its own first advance; it is 1 and not 0 because the log already holds the
    // read's command.
    QCOMPARE(s.postepy, (QList<int>{0, 1}));
    // One card check for each run and nothing more: a refused card is neither read nor written.
    QCOMPARE(s.czytnik.komendy(), (std::vector<int>{1, 1}));
    QCOMPARE(s.obraz, przed);
    QVERIFY(s.czytnik.prompts.boxes.isEmpty());

    // Kind 128 (no format bit, wrong network) is refused without a text.
    s.czytnik.reader.statusOverride = StatusCzytnika(0x81);
    QCOMPARE(s.odczyt(), (WynikKarty{WynikKarty::Koniec::Odmowa, {}, 0}));
}

void TestKartaSerwisowa::zapisPelny()
{
    Stanowisko s(kartaSerwisowa());
    // Ending row 1 at 1000 also brings row 2 into use with the end 999999999, which is why row 2
    // can be given a percent below.
    s.obraz.tabela.ustawKoniec(0, 1000);
    s.obraz.tabela.ustawProcent(0, 12);
    s.obraz.tabela.ustawProcent(1, 34);
    s.obraz.prezenty[0] = "50";
    s.obraz.prezenty[257] = "1193046"; // 0x123456
    s.obraz.prezenty[299] = "999999";
    s.obraz.przelicznik.ustawWartosc(0xBEEF);

    QCOMPARE(s.zapis(), WynikKarty{});
    QVERIFY(s.czytnik.prompts.boxes.isEmpty());

    // Configuration and transfer flags are each read (13, 14) just before they are written (18,
    // 19), because the write has to keep the bits the page doesn't show.
    QCOMPARE(s.czytnik.komendy(), powtorz(powtorz({1}, 16, 10, {}), 15, 300, {17, 13, 18, 14, 19}));
    // Row number, four bytes of end with the low byte first, then the percent: 1000 = 0x3E8 goes
    // out as E8 03 00 00.
    QCOMPARE(s.wyslane(16, 1), rawBytes({1, 0xE8, 0x03, 0, 0, 12}));
    QCOMPARE(s.wyslane(16, 2), rawBytes({2, 0xFF, 0xC9, 0x9A, 0x3B, 34}));
    QCOMPARE(s.wyslane(16, 10), rawBytes({10, 0, 0, 0, 0, 0}));
    QCOMPARE(s.wyslane(15, 1), rawBytes({1, 0, 50, 0, 0}));
    // Two bytes of gift number and three of price, both low byte first.
    QCOMPARE(s.wyslane(15, 258), rawBytes({0x02, 0x01, 0x56, 0x34, 0x12}));
    QCOMPARE(s.wyslane(15, 300), rawBytes({0x2C, 0x01, 0x3F, 0x42, 0x0F}));
    QCOMPARE(s.wyslane(17, 1), rawBytes({0xEF, 0xBE}));

    // Binding the returned copy to a const reference keeps it alive to the end of the function.
    const ServiceMemory& m = s.pamiec();
    QCOMPARE(m.rowEnd[0], 1000u);
    QCOMPARE(m.rowEnd[1], 999999999u);
    QCOMPARE(m.rowEnd[2], 0u);
    QCOMPARE(m.percent[0], std::uint8_t{12});
    QCOMPARE(m.percent[1], std::uint8_t{34});
    QCOMPARE(m.percent[2], std::uint8_t{0}); // a free row is written with its 0s too
    QCOMPARE(m.gifts[0], 50u);
    QCOMPARE(m.gifts[1], 0u);
    QCOMPARE(m.gifts[257], 0x123456u);
    QCOMPARE(m.pointValue, std::uint16_t{0xBEEF});

    // 311 advances: the first before the card check, then one before each row and gift.
    QCOMPARE(s.postepy.size(), 311);
    QCOMPARE(s.postepy[0], 0);
    QCOMPARE(s.postepy[1], 1);
    QCOMPARE(s.postepy.last(), 1 + 10 + 299);
}

void TestKartaSerwisowa::zapisBitow_data()
{
    QTest::addColumn<int>("konfig1");
    QTest::addColumn<int>("konfig2");
    QTest::addColumn<int>("rozkaz1");
    QTest::addColumn<int>("rozkaz2");
    QTest::addColumn<bool>("rabat");
    QTest::addColumn<int>("rekord");
    QTest::addColumn<QList<bool>>("flagi");
    QTest::addColumn<int>("nowyKonfig1");
    QTest::addColumn<int>("nowyKonfig2");
    QTest::addColumn<int>("nowyRozkaz2");

    // Only the page's bits change: 0xFE gains bit 0 and becomes 0xFF, the low three bits of 0xF8
    // become 101 for 0xFD, and the low half of 0xA0 becomes 0101 for 0xA5.
    QTest::newRow("obce bity zachowane")
        << 0xFE << 0xF8 << 0x00 << 0xA0 << true << 5 << QList<bool>{true, false, true, false}
        << 0xFF << 0xFD << 0xA5;
    // Clearing works the same way: 0x57 keeps its upper five bits and becomes 0x50, 0xAF becomes
    // 0xA0.
    QTest::newRow("wszystko wylaczone")
        << 0xA1 << 0x57 << 0x37 << 0xAF << false << 0 << QList<bool>{false, false, false, false}
        << 0xA0 << 0x50 << 0xA0;
    QTest::newRow("wszystko wlaczone na czystej karcie")
        << 0x00 << 0x00 << 0x00 << 0x00 << true << 7 << QList<bool>{true, true, true, true} << 0x01
        << 0x07 << 0x0F;
}

void TestKartaSerwisowa::zapisBitow()
{
    QFETCH(int, konfig1);
    QFETCH(int, konfig2);
    QFETCH(int, rozkaz1);
    QFETCH(int, rozkaz2);
    QFETCH(bool, rabat);
    QFETCH(int, rekord);
    QFETCH(QList<bool>, flagi);
    QFETCH(int, nowyKonfig1);
    QFETCH(int, nowyKonfig2);
    QFETCH(int, nowyRozkaz2);

    VirtualCard karta = kartaSerwisowa();
    karta.service.configuration = {std::uint8_t(konfig1), std::uint8_t(konfig2)};
    karta.service.transfer = {std::uint8_t(rozkaz1), std::uint8_t(rozkaz2)};
    Stanowisko s(karta);
    s.obraz.rabat = rabat;
    s.obraz.rekord.ustawWartosc(rekord);
    for (int i = 0; i < 4; ++i)
        s.obraz.rozkaz[i] = flagi[i];

    QCOMPARE(s.zapis(), WynikKarty{});
    QCOMPARE(s.wyslane(18, 1), rawBytes({nowyKonfig1, nowyKonfig2}));
    // The first byte goes out as 1 whatever the card held, 0x37 in one of the cases; the flags are
    // in the second byte.
    QCOMPARE(s.wyslane(19, 1), rawBytes({1, nowyRozkaz2}));
    QCOMPARE(s.pamiec().transfer[0], std::uint8_t{1});
}

void TestKartaSerwisowa::zapisPrezentu_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<quint32>("naKarcie");

    QTest::newRow("abc") << "abc" << 0u;
    QTest::newRow("pusty") << "" << 0u;
    QTest::newRow("16777215") << "16777215" << 16777215u;
    // 2^24 no longer fits in three bytes and is written as 0, not cut to its low bits.
    QTest::newRow("16777216") << "16777216" << 0u;
    // 2^32 + 1 is first cut to 32 bits, which leaves 1, and that passes the 24-bit limit.
    QTest::newRow("ponad 32 bity") << "4294967297" << 1u;
}

void TestKartaSerwisowa::zapisPrezentu()
{
    QFETCH(QString, tekst);
    QFETCH(quint32, naKarcie);

    VirtualCard karta = kartaSerwisowa();
    // A price already on the card, so an expected 0 proves that the gift was written and not
    // skipped.
    karta.service.gifts[41] = 777;
    Stanowisko s(karta);
    s.obraz.prezenty[41] = tekst;

    QCOMPARE(s.zapis(), WynikKarty{});
    QCOMPARE(s.pamiec().gifts[41], naKarcie);
    QCOMPARE(s.obraz.prezenty[41], tekst); // the page keeps its text
}

void TestKartaSerwisowa::zapisWiersza1_data()
{
    QTest::addColumn<QString>("tekst");

    QTest::newRow("0") << "0";
    QTest::newRow("pusty") << "";
    QTest::newRow("nie liczba") << "abc";
}

void TestKartaSerwisowa::zapisWiersza1()
{
    QFETCH(QString, tekst);

    Stanowisko s(kartaSerwisowa());
    s.obraz.tabela.ustawKoniec(0, 100);
    s.obraz.tabela.ustawKoniec(1, 200); // rows 1..3 in use before row 1 is emptied
    s.obraz.tabela.ustawTekstKonca(0, tekst);
    s.obraz.tabela.ustawProcent(0, 9);
    // What a write of this image sends, with the image as the write leaves it.
    ZawartoscStronySerwisowej wedlugPostaci = s.obraz;
    const TDaneSerwisowe wysylane = postacZapisu(wedlugPostaci);

    QCOMPARE(s.zapis(), WynikKarty{});
    QCOMPARE(s.obraz, wedlugPostaci);
    QCOMPARE(postacZapisu(s.obraz), wysylane); // a second call changes nothing
    for (int n = 0; n < 10; ++n)
        QCOMPARE(s.pamiec().rowEnd[n], wysylane.Rabaty[n].Prog);
    // With no usable end, row 1 becomes the open last row, and the rows after it are freed and
    // written with end 0.
    QCOMPARE(s.wiersz(0).koniec.tekst, QStringLiteral("999999999"));
    QCOMPARE(s.wyslane(16, 1), rawBytes({1, 0xFF, 0xC9, 0x9A, 0x3B, 9}));
    for (int n = 1; n < 10; ++n) {
        QCOMPARE(s.pamiec().rowEnd[n], 0u);
        QVERIFY(!s.wiersz(n).koniec.wlaczone);
    }
}

void TestKartaSerwisowa::zapisPrzerwany_data()
{
    QTest::addColumn<int>("rozkaz");
    QTest::addColumn<int>("ktory");
    QTest::addColumn<int>("wierszeZapisane");
    QTest::addColumn<int>("prezentyZapisane");
    QTest::addColumn<bool>("przelicznikZapisany");
    QTest::addColumn<bool>("konfigZapisana");

    // A fault at the nth call leaves n - 1 items stored: row 4 fails, so 3 rows are on the card.
    QTest::newRow("wiersz 4") << 16 << 4 << 3 << 0 << false << false;
    QTest::newRow("prezent 100") << 15 << 100 << 10 << 99 << false << false;
    QTest::newRow("przelicznik") << 17 << 1 << 10 << 300 << false << false;
    QTest::newRow("odczyt konfiguracji") << 13 << 1 << 10 << 300 << true << false;
    QTest::newRow("zapis konfiguracji") << 18 << 1 << 10 << 300 << true << false;
    // By now command 18 has gone through, so the new configuration is on the card while the
    // transfer flags are still the old ones.
    QTest::newRow("odczyt rozkazu") << 14 << 1 << 10 << 300 << true << true;
    QTest::newRow("zapis rozkazu") << 19 << 1 << 10 << 300 << true << true;
}

void TestKartaSerwisowa::zapisPrzerwany()
{
    QFETCH(int, rozkaz);
    QFETCH(int, ktory);
    QFETCH(int, wierszeZapisane);
    QFETCH(int, prezentyZapisane);
    QFETCH(bool, przelicznikZapisany);
    QFETCH(bool, konfigZapisana);

    const VirtualCard stara = kartaSerwisowa();
    Stanowisko s(stara);
    s.czytnik.reader.injectFault({Fault::Kind::Code, rozkaz, ktory, 24});
    // Every row in use with 3 %, every gift 7, other settings than the card's.
    for (int n = 0; n < 9; ++n)
        s.obraz.tabela.ustawKoniec(n, 1000 * (n + 1));
    for (int n = 0; n < 10; ++n)
        s.obraz.tabela.ustawProcent(n, 3);
    s.obraz.prezenty.fill(QStringLiteral("7"));
    s.obraz.przelicznik.ustawWartosc(321);
    s.obraz.rabat = false;
    s.obraz.rozkaz[0] = false;

    QCOMPARE(s.zapis(), blad(24));

    const ServiceMemory& m = s.pamiec();
    // Nothing is rolled back: items written before the fault keep their new values, the rest still
    // hold the card's old ones.
    for (int n = 0; n < 10; ++n)
        QCOMPARE(m.percent[n], n < wierszeZapisane ? std::uint8_t{3} : stara.service.percent[n]);
    for (int k = 0; k < 300; ++k)
        QCOMPARE(m.gifts[k], k < prezentyZapisane ? 7u : stara.service.gifts[k]);
    QCOMPARE(m.pointValue, przelicznikZapisany ? std::uint16_t{321} : stara.service.pointValue);
    // Switching the discount off clears bit 0 alone, hence the mask 0xFE on the old byte.
    QCOMPARE(m.configuration[0], konfigZapisana
                                     ? std::uint8_t(stara.service.configuration[0] & 0xFE)
                                     : stara.service.configuration[0]);
    // Unchanged in every case, because writing the transfer flags is the last step and the latest
    // fault hits that very command.
    QCOMPARE(m.transfer, stara.service.transfer);
}

// Creates a QCoreApplication and no GUI, which calaKartaBezOkna checks.
QTEST_GUILESS_MAIN(TestKartaSerwisowa)
#include "tst_kartaserwisowa.moc"
