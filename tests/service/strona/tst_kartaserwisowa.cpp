// Reading and writing a service card through the page, on the simulated reader.

#include "czytniktestowy.h"
#include "testsupport.h"

#include "platform/widgets/spinfield.h"
#include "service/stronaserwisowa.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

const QString Tytul = QStringLiteral("Edycja kart w systemie MERVO wer.1.32");

// The page as the window has it at start, on a reader holding `karta` (none when empty).
struct Stanowisko
{
    explicit Stanowisko(const std::optional<VirtualCard>& karta)
        : czytnik(karta), strona(czytnik.link, czytnik.prompts)
    {
        strona.przygotujTabeleRabatow(1);
        strona.przygotujBazePrezentow();
        strona.podlaczOkno({nullptr, &pb, nullptr});
        pb.setRange(0, 100);
        pb.hide();
        // Any start value but 0, so that the routine's "position 0" shows in the history.
        pb.setValue(50);
        QObject::connect(&pb, &QProgressBar::valueChanged,
                         [this](int v) { historiaPaska.append(v); });
    }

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
    ServiceMemory& pamiec() { return czytnik.reader.card().service; }

    // Bytes sent with the m-th (1-based) call of a command.
    QByteArray wyslane(int rozkaz, int m)
    {
        for (const VirtualReader::Call& c : czytnik.reader.log)
            if (c.command == rozkaz && --m == 0)
                return c.sent;
        return {};
    }

    CzytnikTestowy czytnik;
    QProgressBar pb;
    StronaSerwisowa strona;
    QList<int> historiaPaska;
};

VirtualCard kartaSerwisowa()
{
    return VirtualReader::sampleServiceCard();
}

// Position 0, then `kroki` steps of 10 that start again from 0 after 100.
void sprawdzPasek(const Stanowisko& s, int kroki)
{
    QCOMPARE(s.historiaPaska.size(), kroki + 1);
    for (int i = 0; i < s.historiaPaska.size(); ++i)
        QCOMPARE(s.historiaPaska[i], (i % 11) * 10);
    QVERIFY(s.pb.isHidden());
}

std::vector<int> powtorz(std::vector<int> przed, int rozkaz, int ile, std::vector<int> po)
{
    przed.insert(przed.end(), ile, rozkaz);
    przed.insert(przed.end(), po.begin(), po.end());
    return przed;
}

using Progi = QList<quint32>;

} // namespace

class TestKartaSerwisowa : public QObject
{
    Q_OBJECT

private slots:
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

void TestKartaSerwisowa::odczytPelny_data()
{
    QTest::addColumn<int>("konfig1");
    QTest::addColumn<int>("konfig2");
    QTest::addColumn<int>("rozkaz2");
    QTest::addColumn<bool>("rabat");
    QTest::addColumn<int>("rekord");
    QTest::addColumn<QList<bool>>("flagi");

    QTest::newRow("rabat, rekord 2, flagi 1 i 3")
        << 0xA1 << 0x52 << 0xA5 << true << 2 << QList<bool>{true, false, true, false};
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
    for (int k = 0; k < 300; ++k)
        karta.service.gifts[k] = (static_cast<quint32>(k) * 40503u + 7u) & 0xFFFFFF;
    karta.service.gifts[149] = 16777215;
    karta.service.pointValue = 0xBEEF;
    karta.service.configuration = {std::uint8_t(konfig1), std::uint8_t(konfig2)};
    karta.service.transfer = {0x00, std::uint8_t(rozkaz2)};
    Stanowisko s(karta);
    s.spr(3)->setValue(44); // a free row keeps what the table rule left in it

    QCOMPARE(s.strona.OdczytKartySerwisowej(), std::uint8_t{0});
    QVERIFY(s.czytnik.prompts.boxes.isEmpty());

    // Order of the steps and the bytes that go out.
    QCOMPARE(s.czytnik.commands(), powtorz(powtorz({1, 13, 14}, 10, 300, {}), 11, 10, {12}));
    QCOMPARE(s.wyslane(10, 1), bajty({1, 0}));
    QCOMPARE(s.wyslane(10, 258), bajty({0x02, 0x01}));
    QCOMPARE(s.wyslane(10, 300), bajty({0x2C, 0x01}));
    QCOMPARE(s.wyslane(11, 7), bajty({7}));
    QVERIFY(s.wyslane(12, 1).isEmpty());

    QCOMPARE(s.cb(6)->isChecked(), rabat);
    QCOMPARE(s.se("seRekord")->value(), rekord);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(s.cb(i + 1)->isChecked(), flagi[i]);

    for (int k = 0; k < 300; ++k)
        QCOMPARE(s.prezent(k), QString::number(karta.service.gifts[k]));
    QCOMPARE(s.prezent(149), QStringLiteral("16777215"));
    QCOMPARE(s.se("sePrzelicz")->text(), QStringLiteral("48879"));

    // The sample table: 100 / 5 %, 500 / 10 %, 999999999 / 15 %.
    const QStringList p{"0", "101", "501", "0", "0", "0", "0", "0", "0", "0"};
    const QStringList sp{"100", "500", "999999999", "0", "0", "0", "0", "0", "0", "0"};
    const QStringList spr{"5", "10", "15", "0", "0", "0", "0", "0", "0", "0"};
    for (int n = 0; n < 10; ++n) {
        QCOMPARE(s.p(n)->text(), p[n]);
        QCOMPARE(s.sp(n)->text(), sp[n]);
        QCOMPARE(s.spr(n)->text(), spr[n]);
    }
    QWidget* fokus = s.strona.focusWidget();
    QVERIFY(fokus == s.sp(0) || s.sp(0)->isAncestorOf(fokus));
    sprawdzPasek(s, 312);
}

void TestKartaSerwisowa::odczytTabeli_data()
{
    QTest::addColumn<Progi>("progi");
    QTest::addColumn<QStringList>("p");
    QTest::addColumn<QStringList>("sp");
    QTest::addColumn<int>("wUzyciu"); // sp enabled in rows 1..wUzyciu, disabled after

    QTest::newRow("100, 200, 999999999")
        << Progi{100, 200, 999999999, 0, 0, 0, 0, 0, 0, 0}
        << QStringList{"0", "101", "201", "0", "0", "0", "0", "0", "0", "0"}
        << QStringList{"100", "200", "999999999", "0", "0", "0", "0", "0", "0", "0"} << 3;
    // A 0 after an end below 999999998 is raised to the lowest end the row allows.
    QTest::newRow("100, 200, potem 0")
        << Progi{100, 200, 0, 0, 0, 0, 0, 0, 0, 0}
        << QStringList{"0", "101", "201", "203", "205", "207", "209", "211", "213", "215"}
        << QStringList{"100", "200", "202", "204", "206", "208", "210", "212", "214", "999999999"}
        << 10;
    QTest::newRow("wiersz 1 zerem")
        << Progi{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
        << QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}
        << QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"} << 1;
    // 2147483648 and more come in negative and stop at the row's lower bound.
    QTest::newRow("prog ujemny w wierszu 2")
        << Progi{100, 2147483648u, 999999998, 0, 0, 0, 0, 0, 0, 0}
        << QStringList{"0", "101", "103", "0", "0", "0", "0", "0", "0", "0"}
        << QStringList{"100", "102", "999999998", "0", "0", "0", "0", "0", "0", "0"} << 3;
    QTest::newRow("prog ujemny w wierszu 1")
        << Progi{2147483648u, 0, 0, 0, 0, 0, 0, 0, 0, 0}
        << QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}
        << QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"} << 1;
}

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

void TestKartaSerwisowa::odczytProcentu_data()
{
    QTest::addColumn<int>("procent");
    QTest::addColumn<QString>("widac");

    QTest::newRow("120 jako 99") << 120 << "99";
    QTest::newRow("255 jako 99") << 255 << "99";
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
    s.spr(0)->setValue(7);

    QCOMPARE(s.strona.OdczytKartySerwisowej(), std::uint8_t{0});
    QCOMPARE(s.spr(0)->text(), widac);
}

void TestKartaSerwisowa::odczytPrzerwany_data()
{
    QTest::addColumn<int>("rozkaz");
    QTest::addColumn<int>("ktory");
    QTest::addColumn<bool>("flagiZKarty");
    QTest::addColumn<bool>("portZamkniety");

    QTest::newRow("konfiguracja") << 13 << 1 << false << false;
    QTest::newRow("rozkaz") << 14 << 1 << false << false;
    QTest::newRow("prezent 150") << 10 << 150 << true << true;
    QTest::newRow("pozycja 10") << 11 << 10 << true << false;
    QTest::newRow("przelicznik") << 12 << 1 << true << false;
}

void TestKartaSerwisowa::odczytPrzerwany()
{
    QFETCH(int, rozkaz);
    QFETCH(int, ktory);
    QFETCH(bool, flagiZKarty);
    QFETCH(bool, portZamkniety);

    VirtualCard karta = kartaSerwisowa();
    karta.service.configuration = {0x01, 0x03};
    karta.service.transfer = {0x00, 0x00};
    Stanowisko s(karta);
    s.czytnik.reader.injectFault({Fault::Kind::Code, rozkaz, ktory, 1});

    QCOMPARE(s.strona.OdczytKartySerwisowej(), std::uint8_t{1});

    QCOMPARE(s.czytnik.prompts.boxes.size(), 1);
    const RecordingPrompts::Box& box = s.czytnik.prompts.boxes.first();
    QCOMPARE(box.caption, Tytul);
    QCOMPARE(box.text, OpisBledu(1));
    QCOMPARE(box.icon, Prompts::Icon::None);
    QCOMPARE(box.buttons, Prompts::Buttons::Ok);
    QVERIFY(s.pb.isHidden());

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

    QCOMPARE(s.czytnik.link.openPort() == 0, portZamkniety);
}

void TestKartaSerwisowa::odmowaKarty()
{
    Stanowisko s(std::nullopt);

    QCOMPARE(s.strona.OdczytKartySerwisowej(), std::uint8_t{0});
    QVERIFY(s.pb.isHidden());
    QCOMPARE(s.czytnik.prompts.texts(), QStringList{"BRAK KARTY W CZYTNIKU"});

    QCOMPARE(s.strona.ZapisKartySerwisowej(), std::uint8_t{1});
    QVERIFY(s.pb.isHidden());
    QCOMPARE(s.czytnik.commands(), (std::vector<int>{1, 1}));
}

void TestKartaSerwisowa::zapisPelny()
{
    Stanowisko s(kartaSerwisowa());
    s.sp(0)->setValue(1000);
    s.spr(0)->setValue(12);
    s.spr(1)->setValue(34);
    s.ustawPrezent(0, "50");
    s.ustawPrezent(257, "1193046"); // 0x123456
    s.ustawPrezent(299, "999999");
    s.se("sePrzelicz")->setValue(0xBEEF);

    QCOMPARE(s.strona.ZapisKartySerwisowej(), std::uint8_t{0});
    QVERIFY(s.czytnik.prompts.boxes.isEmpty());

    QCOMPARE(s.czytnik.commands(),
             powtorz(powtorz({1}, 16, 10, {}), 15, 300, {17, 13, 18, 14, 19}));
    QCOMPARE(s.wyslane(16, 1), bajty({1, 0xE8, 0x03, 0, 0, 12}));
    QCOMPARE(s.wyslane(16, 2), bajty({2, 0xFF, 0xC9, 0x9A, 0x3B, 34}));
    QCOMPARE(s.wyslane(16, 10), bajty({10, 0, 0, 0, 0, 0}));
    QCOMPARE(s.wyslane(15, 1), bajty({1, 0, 50, 0, 0}));
    QCOMPARE(s.wyslane(15, 258), bajty({0x02, 0x01, 0x56, 0x34, 0x12}));
    QCOMPARE(s.wyslane(15, 300), bajty({0x2C, 0x01, 0x3F, 0x42, 0x0F}));
    QCOMPARE(s.wyslane(17, 1), bajty({0xEF, 0xBE}));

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
    sprawdzPasek(s, 311);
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

    QTest::newRow("obce bity zachowane")
        << 0xFE << 0xF8 << 0x00 << 0xA0 << true << 5 << QList<bool>{true, false, true, false}
        << 0xFF << 0xFD << 0xA5;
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
    s.cb(6)->setChecked(rabat);
    s.se("seRekord")->setValue(rekord);
    for (int i = 0; i < 4; ++i)
        s.cb(i + 1)->setChecked(flagi[i]);

    QCOMPARE(s.strona.ZapisKartySerwisowej(), std::uint8_t{0});
    QCOMPARE(s.wyslane(18, 1), bajty({nowyKonfig1, nowyKonfig2}));
    QCOMPARE(s.wyslane(19, 1), bajty({1, nowyRozkaz2}));
    QCOMPARE(s.pamiec().transfer[0], std::uint8_t{1});
}

void TestKartaSerwisowa::zapisPrezentu_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<quint32>("naKarcie");

    QTest::newRow("abc") << "abc" << 0u;
    QTest::newRow("pusty") << "" << 0u;
    QTest::newRow("16777215") << "16777215" << 16777215u;
    QTest::newRow("16777216") << "16777216" << 0u;
    QTest::newRow("ponad 32 bity") << "4294967297" << 1u;
}

void TestKartaSerwisowa::zapisPrezentu()
{
    QFETCH(QString, tekst);
    QFETCH(quint32, naKarcie);

    VirtualCard karta = kartaSerwisowa();
    karta.service.gifts[41] = 777;
    Stanowisko s(karta);
    s.ustawPrezent(41, tekst);

    QCOMPARE(s.strona.ZapisKartySerwisowej(), std::uint8_t{0});
    QCOMPARE(s.pamiec().gifts[41], naKarcie);
    QCOMPARE(s.prezent(41), tekst); // the page keeps its text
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
    s.sp(0)->setValue(100);
    s.sp(1)->setValue(200); // rows 1..3 in use before row 1 is emptied
    s.sp(0)->setText(tekst);
    s.spr(0)->setValue(9);

    QCOMPARE(s.strona.ZapisKartySerwisowej(), std::uint8_t{0});
    QCOMPARE(s.sp(0)->text(), QStringLiteral("999999999"));
    QCOMPARE(s.wyslane(16, 1), bajty({1, 0xFF, 0xC9, 0x9A, 0x3B, 9}));
    for (int n = 1; n < 10; ++n) {
        QCOMPARE(s.pamiec().rowEnd[n], 0u);
        QVERIFY(!s.sp(n)->isEnabled());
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

    QTest::newRow("wiersz 4") << 16 << 4 << 3 << 0 << false << false;
    QTest::newRow("prezent 100") << 15 << 100 << 10 << 99 << false << false;
    QTest::newRow("przelicznik") << 17 << 1 << 10 << 300 << false << false;
    QTest::newRow("odczyt konfiguracji") << 13 << 1 << 10 << 300 << true << false;
    QTest::newRow("zapis konfiguracji") << 18 << 1 << 10 << 300 << true << false;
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
        s.sp(n)->setValue(1000 * (n + 1));
    for (int n = 0; n < 10; ++n)
        s.spr(n)->setValue(3);
    for (int k = 0; k < 300; ++k)
        s.ustawPrezent(k, "7");
    s.se("sePrzelicz")->setValue(321);
    s.cb(6)->setChecked(false);
    s.cb(1)->setChecked(false);

    QCOMPARE(s.strona.ZapisKartySerwisowej(), std::uint8_t{1});
    QCOMPARE(s.czytnik.prompts.boxes.size(), 1);
    QCOMPARE(s.czytnik.prompts.boxes.first().caption, Tytul);
    QCOMPARE(s.czytnik.prompts.boxes.first().text, OpisBledu(24));
    QCOMPARE(s.czytnik.prompts.boxes.first().icon, Prompts::Icon::None);
    QVERIFY(s.pb.isHidden());

    const ServiceMemory& m = s.pamiec();
    for (int n = 0; n < 10; ++n)
        QCOMPARE(m.percent[n], n < wierszeZapisane ? std::uint8_t{3} : stara.service.percent[n]);
    for (int k = 0; k < 300; ++k)
        QCOMPARE(m.gifts[k], k < prezentyZapisane ? 7u : stara.service.gifts[k]);
    QCOMPARE(m.pointValue, przelicznikZapisany ? std::uint16_t{321} : stara.service.pointValue);
    QCOMPARE(m.configuration[0], konfigZapisana
                                     ? std::uint8_t(stara.service.configuration[0] & 0xFE)
                                     : stara.service.configuration[0]);
    QCOMPARE(m.transfer, stara.service.transfer);
}

QTEST_MAIN(TestKartaSerwisowa)
#include "tst_kartaserwisowa.moc"
