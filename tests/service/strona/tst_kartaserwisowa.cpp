// Reading and writing a service card through the page, on the simulated reader: what reaches
// the widgets, the boxes and their order, the focus, and the progress bar the page asks for.

#include "../przypadki.h"
#include "czytniktestowy.h"

#include "platform/widgets/spinfield.h"
#include "service/strona/stronaserwisowa.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

// Runs the page's card read and write against a virtual reader and checks the result code, the
// widgets or the card memory, and what happened in which order. A Stanowisko holds the reader, the
// boxes, the page and one shared list, to which both the bar signals and the boxes append, so a
// single comparison settles their order. The failure tests plant a fault on a chosen command; the
// bar steps counted by then show how far the job got.
const QString kTytul = QStringLiteral("Edycja kart w systemie MERVO wer.1.32");

// The boxes, recorded also into the page's sequence of events.
struct Okna : RecordingPrompts
{
    // Notes the box in the shared list, then lets the recorder keep its contents and answer. The
    // list must be attached before the page can ask anything.
    Answer message(const QString& c, const QString& t, Icon i, Buttons b,
                   const QString& informacja) override
    {
        zdarzenia->append(QStringLiteral("okno"));
        return RecordingPrompts::message(c, t, i, b, informacja);
    }
    QStringList* zdarzenia = nullptr;
};

// The page as the window has it at start, on a reader holding `karta` (none when empty); the
// progress bar signals and the boxes in the order they came.
struct Stanowisko
{
    explicit Stanowisko(const std::optional<VirtualCard>& karta)
        : czytnik(karta), strona(czytnik.link, okna)
    {
        okna.zdarzenia = &zdarzenia;
        strona.przygotujTabeleRabatow(1);
        strona.przygotujBazePrezentow();
        QObject::connect(&strona, &StronaSerwisowa::pokazPasek, [this] { zdarzenia << "pokaz"; });
        QObject::connect(&strona, &StronaSerwisowa::przesunPasek,
                         [this] { zdarzenia << "przesun"; });
        QObject::connect(&strona, &StronaSerwisowa::ukryjPasek, [this] { zdarzenia << "ukryj"; });
    }

    // Finds a child by object name, with n appended unless it is negative: ("sp", 3) looks for
    // "sp3", ("seRekord") for the name as it is.
    template <typename T> T* pole(const char* nazwa, int n = -1)
    {
        const QString pelna = QString::fromLatin1(nazwa) + (n < 0 ? QString() : QString::number(n));
        auto* w = strona.findChild<T*>(pelna);
        Q_ASSERT(w != nullptr);
        return w;
    }
    SpinField* sp(int n) { return pole<SpinField>("sp", n); }
    SpinField* spr(int n) { return pole<SpinField>("spr", n); }
    QLineEdit* p(int n) { return pole<QLineEdit>("p", n); }
    QCheckBox* cb(int n) { return pole<QCheckBox>("cb", n); }
    SpinField* se(const char* nazwa) { return pole<SpinField>(nazwa); }
    QString prezent(int i) { return pole<QTreeWidget>("lvBaza")->topLevelItem(i)->text(1); }
    void ustawPrezent(int i, const QString& t)
    {
        pole<QTreeWidget>("lvBaza")->topLevelItem(i)->setText(1, t);
    }

    // Members are constructed in this order: strona takes czytnik.link and okna, so it must stay
    // below both.
    CzytnikTestowy czytnik;
    Okna okna;
    StronaSerwisowa strona;
    QStringList zdarzenia;
};

VirtualCard kartaSerwisowa()
{
    return VirtualReader::sampleServiceCard();
}

// The bar shown, `kroki` steps, then `koniec` (the bar hidden, and a box before or after).
QStringList pasek(int kroki, const QStringList& koniec = {"ukryj"})
{
    QStringList out{"pokaz"};
    for (int i = 0; i < kroki; ++i)
        out << "przesun";
    return out + koniec;
}

// A failed QCOMPARE here leaves only this helper; the test is marked as failed but runs on. The
// caller makes sure that the box exists.
void porownajOkno(const RecordingPrompts::Box& b, const QString& podpis, const QString& tekst,
                  Prompts::Icon ikona)
{
    QCOMPARE(b.caption, podpis);
    QCOMPARE(b.text, tekst);
    QCOMPARE(b.icon, ikona);
    QCOMPARE(b.buttons, Prompts::Buttons::Ok);
}

} // namespace

class TestKartaSerwisowa : public QObject
{
    Q_OBJECT

private slots:
    void odczytPelny();
    void odczytTabeli_data();
    void odczytTabeli();
    void odczytPrzerwany_data();
    void odczytPrzerwany();
    void odmowaKarty();

    void zapisPelny();
    void zapisWiersza1();
    void zapisPrzerwany_data();
    void zapisPrzerwany();

    void przywroceniePoZapisie();
};

void TestKartaSerwisowa::odczytPelny()
{
    VirtualCard karta = kartaSerwisowa();
    // Linear in k, so all 300 gifts differ: 7, 40510, 81013 and so on up to 12110404, which fits
    // in 24 bits. A gift shown in the wrong row fails the comparison.
    for (int k = 0; k < 300; ++k)
        karta.service.gifts[k] = (static_cast<quint32>(k) * 40503u + 7u) & 0xFFFFFF;
    karta.service.pointValue = 0xBEEF;
    // Bit 0 of 0xA1 is set, so cb6 comes out checked; the low three bits of 0x52 are 010, so
    // seRekord gets 2. The other set bits must not reach the widgets.
    karta.service.configuration = {0xA1, 0x52};
    // The low half of 0xA5 is 0101, with the lowest bit for cb1: cb1 and cb3 on, cb2 and cb4 off.
    karta.service.transfer = {0x00, 0xA5};
    Stanowisko s(karta);
    s.spr(3)->setValue(44); // a free row keeps what the table rule left in it

    QCOMPARE(s.strona.OdczytKartySerwisowej(), std::uint8_t{0});
    QVERIFY(s.okna.boxes.isEmpty());

    QVERIFY(s.cb(6)->isChecked());
    QCOMPARE(s.se("seRekord")->value(), 2);
    const QList<bool> flagi{true, false, true, false};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(s.cb(i + 1)->isChecked(), flagi[i]);
    for (int k = 0; k < 300; ++k)
        QCOMPARE(s.prezent(k), QString::number(karta.service.gifts[k]));
    QCOMPARE(s.se("sePrzelicz")->text(), QStringLiteral("48879"));

    // The sample table: 100 / 5 %, 500 / 10 %, 999999999 / 15 %.
    const QStringList p{"0", "101", "501", "0", "0", "0", "0", "0", "0", "0"};
    // Each start in p is the previous end plus one: 100 gives 101, 500 gives 501. The end
    // 999999999 closes the table, and the rows after it are free.
    const QStringList sp{"100", "500", "999999999", "0", "0", "0", "0", "0", "0", "0"};
    const QStringList spr{"5", "10", "15", "0", "0", "0", "0", "0", "0", "0"};
    for (int n = 0; n < 10; ++n) {
        QCOMPARE(s.p(n)->text(), p[n]);
        QCOMPARE(s.sp(n)->text(), sp[n]);
        QCOMPARE(s.spr(n)->text(), spr[n]);
        QCOMPARE(s.sp(n)->isEnabled(), n < 3);
        QCOMPARE(s.spr(n)->isEnabled(), n < 3);
    }
    // The page is not shown in this test, so it is asked for its own focus child, which needs no
    // active window. The focus may also sit inside the spin field.
    QWidget* fokus = s.strona.focusWidget();
    QVERIFY(fokus == s.sp(0) || s.sp(0)->isAncestorOf(fokus));
    // One step for the card check, one for the configuration and transfer flags, 300 for the gifts
    // and 10 for the table rows; the point value adds none.
    QCOMPARE(s.zdarzenia, pasek(312));
}

void TestKartaSerwisowa::odczytTabeli_data()
{
    tabeleZKarty();
}

// Only the row ends vary between the cases. From them the page must work out the starts, the ends
// it shows and the number of enabled rows, wUzyciu.
void TestKartaSerwisowa::odczytTabeli()
{
    QFETCH(Progi, progi);
    QFETCH(QStringList, p);
    QFETCH(QStringList, sp);
    QFETCH(int, wUzyciu);

    VirtualCard karta = kartaSerwisowa();
    for (int n = 0; n < 10; ++n)
        karta.service.rowEnd[n] = progi[n];
    Stanowisko s(karta);

    QCOMPARE(s.strona.OdczytKartySerwisowej(), std::uint8_t{0});
    for (int n = 0; n < 10; ++n) {
        QCOMPARE(s.p(n)->text(), p[n]);
        QCOMPARE(s.sp(n)->text(), sp[n]);
        QCOMPARE(s.sp(n)->isEnabled(), n < wUzyciu);
        QVERIFY(!s.p(n)->isEnabled());
    }
}

void TestKartaSerwisowa::odczytPrzerwany_data()
{
    QTest::addColumn<int>("rozkaz");
    QTest::addColumn<int>("ktory");
    QTest::addColumn<bool>("flagiZKarty");
    QTest::addColumn<int>("krokow");
    QTest::addColumn<QStringList>("wywolaniaNaKoncu"); // the box among the link's calls

    QTest::newRow("konfiguracja") << 13 << 1 << false << 2 << QStringList{"seq 13", "box"};
    QTest::newRow("rozkaz") << 14 << 1 << false << 2 << QStringList{"seq 14", "box"};
    QTest::newRow("prezent 150") << 10 << 150 << true << 152
                                 << QStringList{"seq 10", "box", "close"};
    QTest::newRow("pozycja 10") << 11 << 10 << true << 312 << QStringList{"seq 11", "box"};
    QTest::newRow("przelicznik") << 12 << 1 << true << 312 << QStringList{"seq 12", "box"};
}

void TestKartaSerwisowa::odczytPrzerwany()
{
    QFETCH(int, rozkaz);
    QFETCH(int, ktory);
    QFETCH(bool, flagiZKarty);
    QFETCH(int, krokow);

    VirtualCard karta = kartaSerwisowa();
    karta.service.configuration = {0x01, 0x03};
    karta.service.transfer = {0x00, 0x00};
    Stanowisko s(karta);
    s.czytnik.reader.injectFault({Fault::Kind::Code, rozkaz, ktory, 1});
    s.okna.callLog = &s.czytnik.link.calls;

    QCOMPARE(s.strona.OdczytKartySerwisowej(), std::uint8_t{1});
    // The reader's box comes before the port is closed (after a failing gift only).
    QFETCH(QStringList, wywolaniaNaKoncu);
    QStringList naKoncu;
    const std::vector<std::string>& wywolania = s.czytnik.link.calls;
    for (auto it = wywolania.end() - wywolaniaNaKoncu.size(); it != wywolania.end(); ++it)
        naKoncu << QString::fromStdString(*it);
    QCOMPARE(naKoncu, wywolaniaNaKoncu);

    // The bar goes, then the reader's error in a plain box.
    QCOMPARE(s.zdarzenia, pasek(krokow, {"ukryj", "okno"}));
    QCOMPARE(s.okna.boxes.size(), 1);
    porownajOkno(s.okna.boxes.first(), kTytul, OpisBledu(1), Prompts::Icon::None);
    QCOMPARE(s.okna.boxes.first().informative, QStringLiteral("COM1 = czytnik demonstracyjny"));

    // Configuration and transfer flags go in as soon as they are read.
    const bool konfigZKarty = rozkaz != 13;
    QCOMPARE(s.cb(6)->isChecked(), konfigZKarty);
    QCOMPARE(s.se("seRekord")->value(), konfigZKarty ? 3 : 0);
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(s.cb(i)->isChecked(), !flagiZKarty);

    // Gifts, point value and table wait for the last read.
    QCOMPARE(s.prezent(0), QStringLiteral("0"));
    QCOMPARE(s.prezent(149), QStringLiteral("0"));
    QCOMPARE(s.se("sePrzelicz")->value(), 0);
    QCOMPARE(s.sp(0)->text(), QStringLiteral("999999999"));
    QCOMPARE(s.spr(0)->text(), QStringLiteral("0"));
}

// A refusal ends the job after the check's single step and single command. The read then returns
// 0, as it does after success, while the write returns 1, so a refused read is recognised by its
// events.
void TestKartaSerwisowa::odmowaKarty()
{
    Stanowisko s(std::nullopt);

    // The check's box first, then the bar goes.
    QCOMPARE(s.strona.OdczytKartySerwisowej(), std::uint8_t{0});
    QCOMPARE(s.zdarzenia, pasek(1, {"okno", "ukryj"}));
    QCOMPARE(s.okna.texts(), QStringList{"BRAK KARTY W CZYTNIKU"});
    porownajOkno(s.okna.boxes.first(), QStringLiteral("BŁĄD"), "BRAK KARTY W CZYTNIKU",
                 Prompts::Icon::Error);

    s.zdarzenia.clear();
    QCOMPARE(s.strona.ZapisKartySerwisowej(), std::uint8_t{1});
    QCOMPARE(s.zdarzenia, pasek(1, {"okno", "ukryj"}));
    QCOMPARE(s.czytnik.komendy(), (std::vector<int>{1, 1}));

    // Kind 128: refused without a box.
    s.zdarzenia.clear();
    s.okna.clear();
    s.czytnik.reader.statusOverride = StatusCzytnika(0x81);
    QCOMPARE(s.strona.OdczytKartySerwisowej(), std::uint8_t{0});
    QCOMPARE(s.zdarzenia, pasek(1));
    QVERIFY(s.okna.boxes.isEmpty());
}

void TestKartaSerwisowa::zapisPelny()
{
    Stanowisko s(kartaSerwisowa());
    // An end of 1000 opens the second row, which gets the end 999999999; rowEnd[1] is compared
    // with that below.
    s.sp(0)->setValue(1000);
    s.spr(0)->setValue(12);
    s.ustawPrezent(257, "1193046"); // 0x123456
    s.se("sePrzelicz")->setValue(0xBEEF);
    s.cb(6)->setChecked(true);
    s.se("seRekord")->setValue(6);
    s.cb(2)->setChecked(false);

    QCOMPARE(s.strona.ZapisKartySerwisowej(), std::uint8_t{0});
    QVERIFY(s.okna.boxes.isEmpty());
    // One for the check, 10 for the rows and 300 for the gifts. Unlike in the read, the
    // configuration and transfer flags have no step.
    QCOMPARE(s.zdarzenia, pasek(311));

    // What the page held is what the card got.
    const ServiceMemory& m = s.czytnik.reader.card().service;
    QCOMPARE(m.rowEnd[0], 1000u);
    QCOMPARE(m.rowEnd[1], 999999999u);
    QCOMPARE(m.percent[0], std::uint8_t{12});
    QCOMPARE(m.gifts[257], 0x123456u);
    QCOMPARE(m.pointValue, std::uint16_t{0xBEEF});
    QCOMPARE(m.configuration[0] & 0x01, 0x01);
    QCOMPARE(m.configuration[1] & 0x07, 6);
    // All four flags start checked, 1111; unchecking cb2 clears bit 1 and leaves 1101, which is
    // 0x0D.
    QCOMPARE(m.transfer[1] & 0x0F, 0x0D);
}

// An emptied first end becomes the top by the time the write returns, so the first row covers the
// whole range and the rows opened by 100 and 200 are free again.
void TestKartaSerwisowa::zapisWiersza1()
{
    Stanowisko s(kartaSerwisowa());
    s.sp(0)->setValue(100);
    s.sp(1)->setValue(200); // rows 1..3 in use before row 1 is emptied
    s.sp(0)->setText(QString());

    QCOMPARE(s.strona.ZapisKartySerwisowej(), std::uint8_t{0});
    QCOMPARE(s.sp(0)->text(), QStringLiteral("999999999"));
    for (int n = 1; n < 10; ++n) {
        QVERIFY(!s.sp(n)->isEnabled());
        QCOMPARE(s.sp(n)->text(), QStringLiteral("0"));
    }
}

void TestKartaSerwisowa::zapisPrzerwany_data()
{
    QTest::addColumn<int>("rozkaz");
    QTest::addColumn<int>("ktory");
    QTest::addColumn<int>("krokow");

    // Rows are written before gifts, so row 4 fails at 1 + 4 = 5 steps and gift 100 at 1 + 10 +
    // 100 = 111. The later commands add no steps, so their cases all stop at 311.
    QTest::newRow("wiersz 4") << 16 << 4 << 5;
    QTest::newRow("prezent 100") << 15 << 100 << 111;
    QTest::newRow("przelicznik") << 17 << 1 << 311;
    QTest::newRow("odczyt konfiguracji") << 13 << 1 << 311;
    QTest::newRow("zapis konfiguracji") << 18 << 1 << 311;
    QTest::newRow("odczyt rozkazu") << 14 << 1 << 311;
    QTest::newRow("zapis rozkazu") << 19 << 1 << 311;
}

void TestKartaSerwisowa::zapisPrzerwany()
{
    QFETCH(int, rozkaz);
    QFETCH(int, ktory);
    QFETCH(int, krokow);

    Stanowisko s(kartaSerwisowa());
    s.czytnik.reader.injectFault({Fault::Kind::Code, rozkaz, ktory, 24});

    QCOMPARE(s.strona.ZapisKartySerwisowej(), std::uint8_t{1});
    QCOMPARE(s.zdarzenia, pasek(krokow, {"ukryj", "okno"}));
    QCOMPARE(s.okna.boxes.size(), 1);
    porownajOkno(s.okna.boxes.first(), kTytul, OpisBledu(24), Prompts::Icon::None);
    QCOMPARE(s.okna.boxes.first().informative, QStringLiteral("COM1 = czytnik demonstracyjny"));
}

// After a write that was done, the page comes back whole as the write left it, whatever a read
// has put into it since: every field, and the table as it was shown (its rule not run again).
void TestKartaSerwisowa::przywroceniePoZapisie()
{
    Stanowisko s(kartaSerwisowa());
    const ZawartoscStronySerwisowej start = s.strona.zawartosc();
    s.strona.przywrocPoZapisie(); // no write yet: nothing to go back to
    QVERIFY(s.strona.zawartosc() == start);

    s.sp(0)->setValue(1000);
    s.sp(1)->setValue(3000);
    s.spr(1)->setValue(12);
    s.ustawPrezent(257, "1193046");
    s.se("sePrzelicz")->setValue(0xBEEF);
    s.cb(6)->setChecked(true);
    s.se("seRekord")->setValue(6);
    s.cb(2)->setChecked(false);
    QCOMPARE(s.strona.ZapisKartySerwisowej(), std::uint8_t{0});
    const ZawartoscStronySerwisowej zapisana = s.strona.zawartosc();

    // The card is changed in every field before it is read back.
    VirtualCard zmieniona = s.czytnik.reader.card();
    ServiceMemory& m = zmieniona.service;
    m.rowEnd = {50, 60, 70, 80, 999999999};
    m.percent = {1, 2, 3, 4, 5};
    m.gifts[257] = 7;
    m.pointValue = 1;
    m.configuration = {0x00, 0x03};
    m.transfer = {0x00, 0x02};
    s.czytnik.reader.insertCard(zmieniona);
    QCOMPARE(s.strona.OdczytKartySerwisowej(), std::uint8_t{0});
    const ZawartoscStronySerwisowej odczytana = s.strona.zawartosc();
    QVERIFY(odczytana.tabela != zapisana.tabela);
    QVERIFY(odczytana.prezenty != zapisana.prezenty);
    QVERIFY(odczytana.przelicznik != zapisana.przelicznik);
    QVERIFY(odczytana.rekord != zapisana.rekord);
    QVERIFY(odczytana.rabat != zapisana.rabat);
    QVERIFY(odczytana.rozkaz != zapisana.rozkaz);

    s.okna.clear();
    s.zdarzenia.clear();
    s.czytnik.reader.log.clear();
    s.strona.przywrocPoZapisie();
    QVERIFY(s.strona.zawartosc() == zapisana);
    QCOMPARE(s.sp(2)->isEnabled(), true);
    QCOMPARE(s.sp(3)->isEnabled(), false);
    // Nothing else: no box, no bar, no reader.
    QVERIFY(s.okna.boxes.isEmpty());
    QVERIFY(s.zdarzenia.isEmpty());
    QVERIFY(s.czytnik.reader.log.empty());
}

QTEST_MAIN(TestKartaSerwisowa)
#include "tst_kartaserwisowa.moc"
