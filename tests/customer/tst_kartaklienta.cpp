// Reading and writing a customer card through the simulated reader.
#include "czytniktestowy.h"
#include "stronatestowa.h"
#include "testsupport.h"

#include "customer/stronaklienta.h"
#include "reader/karta.h"

#include <QProgressBar>
#include <QtTest>

namespace {

// Follows a customer card read or write down to the single command and byte. A test typically
// places a known card in the simulated reader, sets the page's controls or injects a fault, calls
// the read or the write, and then looks at the page, the boxes, the reader's log and the card's
// memory. The log starts with the status command, so the first field command is entry 1 and the
// records follow from entry 5. Both routines return true for an interrupted run; a refused card
// gives false from a read but true from a write.
const QString Tytul = QStringLiteral("Edycja kart w systemie MERVO wer.1.32");

QByteArray blanki(int n)
{
    return QByteArray(n, ' ');
}

// Zeroes the whole field first, then copies at most N bytes. A short value therefore leaves zeros
// behind it, not blanks, and a long one is cut; callers that want blanks add them with blanki.
template <std::size_t N> void wpisz(std::array<std::uint8_t, N>& pole, const QByteArray& b)
{
    pole.fill(0);
    std::copy_n(b.begin(), std::min<std::size_t>(N, std::size_t(b.size())), pole.begin());
}

// The length is passed along, because a field may hold zero bytes: {1, 0, 0, 0, 0} has to stay
// five bytes and not end after the first.
template <std::size_t N> QByteArray bajtyPola(const std::array<std::uint8_t, N>& pole)
{
    return QByteArray(reinterpret_cast<const char*>(pole.data()), qsizetype(N));
}

// A customer card with known contents in every field.
VirtualCard kartaWzorcowa()
{
    VirtualCard c;
    c.format = VirtualCard::Format::Customer;
    // The number is stored with its low byte first: 0xD2 + 0x04 * 256 = 210 + 1024 = 1234.
    wpisz(c.customer.number, bajty({0xD2, 0x04, 0, 0, 0}));
    wpisz(c.customer.expiry, "261231");
    // The literal is split because a hex escape takes in every hex digit that follows; written in
    // one piece, \xA2 would swallow the D. Four bytes and 28 blanks fill the 32 of the name.
    wpisz(c.customer.name, QByteArray("\x9D\xA2"
                                      "DZ") +
                               blanki(28));
    wpisz(c.customer.nip, "123-456-78-90");
    c.customer.points = {10, 20, 30, 40, 50, 60, 70, 4294967295u};
    return c;
}

} // namespace

class TestKartaKlienta : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }

    void odczytWypelniaStrone();
    void odczytPol_data();
    void odczytPol();
    void odczytPrzerwany_data();
    void odczytPrzerwany();
    void odczytZlejDaty_data();
    void odczytZlejDaty();
    void odczytOdmowaKarty();

    void zapisBajtow_data();
    void zapisBajtow();
    void zapisKolejnosc_data();
    void zapisKolejnosc();
    void zapisPrzerwany_data();
    void zapisPrzerwany();
    void zapisOdmowaKarty();
    void zapisIOdczytInnegoStulecia();
};

void TestKartaKlienta::odczytWypelniaStrone()
{
    CzytnikTestowy rig(kartaWzorcowa());
    StronaKlienta strona(rig.link, rig.prompts);
    KontrolkiKlienta k(strona);
    k.nadpisywanie->setChecked(true);
    k.ustawPunkty(3, QStringLiteral("555"));

    QCOMPARE(strona.OdczytKartyKlienta(), false);
    QVERIFY(rig.prompts.boxes.isEmpty());
    QCOMPARE(k.numer->text(), QStringLiteral("1234"));
    QCOMPARE(k.data->date(), QDate(2026, 12, 31));
    QCOMPARE(k.nazwa->text(), QStringLiteral("ŁóDZ"));
    QCOMPARE(k.nip->text(), QStringLiteral("123-456-78-90"));
    const QStringList punkty{"10", "20", "30", "40", "50", "60", "70", "4294967295"};
    QCOMPARE(ObrazStrony::z(k).punkty, punkty);
    QVERIFY(!k.nadpisywanie->isChecked());

    // Status, number, date, name, NIP, then records 1 to 8; a complete read keeps the port.
    const std::vector<int> oczekiwane{1, 2, 3, 4, 20, 5, 5, 5, 5, 5, 5, 5, 5};
    QCOMPARE(rig.commands(), oczekiwane);
    // Five commands come before the records, so record n is log entry 4 + n, from 5 to 12. Each
    // request carries only the record number, counted from 1.
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(rig.reader.log[4 + n].sent, bajty({n}));
    QCOMPARE(rig.link.openPort(), std::uint8_t(1));
}

void TestKartaKlienta::odczytPol_data()
{
    QTest::addColumn<QByteArray>("numer");
    QTest::addColumn<QByteArray>("nazwa");
    QTest::addColumn<QByteArray>("nip");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("numerNaStronie");
    QTest::addColumn<QString>("nazwaNaStronie");
    QTest::addColumn<QString>("nipNaStronie");
    QTest::addColumn<QDate>("dataNaStronie");

    // The blanks that pad a field are dropped: 12 characters and 20 blanks give the 12 characters,
    // and a field of 13 blanks gives an empty text.
    QTest::newRow("jedynka, 12 liter i blanki")
        << bajty({1, 0, 0, 0, 0}) << QByteArray("JAN KOWALSKI") + blanki(20) << blanki(13)
        << QByteArray("260102") << "1"
        << "JAN KOWALSKI"
        << "" << QDate(2026, 1, 2);
    // Full fields at their limits: five bytes of 255 are 2^40 - 1 = 1099511627775, so the number
    // needs more than 32 bits. Year 00 is read as 2000, whose 29 February exists.
    QTest::newRow("40 bitow, 13 cyfr")
        << bajty({255, 255, 255, 255, 255}) << QByteArray(32, 'A') << QByteArray("1234567890123")
        << QByteArray("000229") << "1099511627775" << QString(32, u'A') << "1234567890123"
        << QDate(2000, 2, 29);
    // Trailing zeros are dropped like blanks, while the blank inside AB CD stays. The number shows
    // the byte order again: 0 + 1 * 256 = 256.
    QTest::newRow("zera na koncu jak blanki")
        << bajty({0, 1, 0, 0, 0}) << QByteArray("AB CD") + QByteArray(27, '\0')
        << QByteArray("1234567890") + QByteArray(3, '\0') << QByteArray("310105") << "256"
        << "AB CD"
        << "1234567890" << QDate(2031, 1, 5);
    // The text ends at the first zero, so CD and the digits after it never reach the page. The
    // zero is added as its own array because a string literal would end there when turned into a
    // QByteArray.
    QTest::newRow("zero w srodku ucina")
        << bajty({0, 0, 0, 0, 0}) << QByteArray("AB") + QByteArray(1, '\0') + "CD" + blanki(27)
        << QByteArray("12") + QByteArray(1, '\0') + "3456789012" << QByteArray("260514") << "0"
        << "AB"
        << "12" << QDate(2026, 5, 14);
    // 19 bytes for 19 letters, with 13 blanks to make up 32. The last byte, 233, keeps its value
    // on the way, since é has the same number in Latin-1 and Unicode.
    QTest::newRow("wszystkie litery 852")
        << bajty({0, 0, 0, 0, 0})
        << bajty({164, 143, 168, 157, 227, 224, 151, 141, 189, 165, 134, 169, 136, 228, 162, 152,
                  171, 190, 233})
               .append(blanki(13))
        << blanki(13) << QByteArray("260514") << "0"
        << "ĄĆĘŁŃÓŚŹŻąćęłńóśźżé"
        << "" << QDate(2026, 5, 14);
}

void TestKartaKlienta::odczytPol()
{
    QFETCH(QByteArray, numer);
    QFETCH(QByteArray, nazwa);
    QFETCH(QByteArray, nip);
    QFETCH(QByteArray, data);
    VirtualCard karta = kartaWzorcowa();
    wpisz(karta.customer.number, numer);
    wpisz(karta.customer.name, nazwa);
    wpisz(karta.customer.nip, nip);
    wpisz(karta.customer.expiry, data);
    CzytnikTestowy rig(karta);
    StronaKlienta strona(rig.link, rig.prompts);
    KontrolkiKlienta k(strona);

    QCOMPARE(strona.OdczytKartyKlienta(), false);
    QCOMPARE(rig.prompts.texts(), QStringList());
    QTEST(k.numer->text(), "numerNaStronie");
    QTEST(k.nazwa->text(), "nazwaNaStronie");
    QTEST(k.nip->text(), "nipNaStronie");
    QTEST(k.data->date(), "dataNaStronie");
}

void TestKartaKlienta::odczytPrzerwany_data()
{
    QTest::addColumn<int>("komenda");
    QTest::addColumn<int>("ktore");
    QTest::addColumn<int>("kod");
    QTest::addColumn<int>(
        "wyslanych"); // commands that reached the reader, the failing one included

    // The last column counts the status command as well: the number is the second command sent,
    // and record 5 comes after status and four fields, 1 + 4 + 5 = 10.
    QTest::newRow("numer") << 2 << 1 << 2 << 2;
    QTest::newRow("data") << 3 << 1 << 21 << 3;
    QTest::newRow("nazwa") << 4 << 1 << 24 << 4;
    QTest::newRow("NIP") << 20 << 1 << 50 << 5;
    QTest::newRow("rekord 1") << 5 << 1 << 23 << 6;
    QTest::newRow("rekord 5") << 5 << 5 << 2 << 10;
    QTest::newRow("rekord 8") << 5 << 8 << 99 << 13;
}

void TestKartaKlienta::odczytPrzerwany()
{
    QFETCH(int, komenda);
    QFETCH(int, ktore);
    QFETCH(int, kod);
    QFETCH(int, wyslanych);
    CzytnikTestowy rig(kartaWzorcowa());
    rig.reader.injectFault({Fault::Kind::Code, komenda, ktore, std::uint8_t(kod)});
    StronaKlienta strona(rig.link, rig.prompts);
    KontrolkiKlienta k(strona);
    k.numer->setText(QStringLiteral("77"));
    k.nazwa->setText(QStringLiteral("STARY"));
    k.nip->setText(QStringLiteral("1-2"));
    k.ustawPunkty(0, QStringLiteral("5"));
    k.nadpisywanie->setChecked(true);
    const ObrazStrony przed = ObrazStrony::z(k);

    QCOMPARE(strona.OdczytKartyKlienta(), true);
    QCOMPARE(rig.prompts.boxes.size(), 1);
    const RecordingPrompts::Box& box = rig.prompts.boxes.front();
    QCOMPARE(box.caption, Tytul);
    QCOMPARE(box.text, OpisBledu(kod));
    QCOMPARE(box.icon, Prompts::Icon::None);
    QCOMPARE(box.buttons, Prompts::Buttons::Ok);
    QCOMPARE(ObrazStrony::z(k), przed);
    QCOMPARE(int(rig.reader.log.size()), wyslanych);
    // An interrupted read closes the port, which leaves port 0, whereas a complete read keeps port
    // 1 open.
    QCOMPARE(rig.link.calls.back(), std::string("close"));
    QCOMPARE(rig.link.openPort(), std::uint8_t(0));
}

void TestKartaKlienta::odczytZlejDaty_data()
{
    QTest::addColumn<QByteArray>("cyfry");
    QTest::addColumn<QString>("komunikat");

    QTest::newRow("szesc zer") << QByteArray("000000")
                               << QStringLiteral("'00-00-00' nie jest poprawną datą");
    QTest::newRow("miesiac 13") << QByteArray("261301") << QStringLiteral("'26-13-01'");
    QTest::newRow("30 lutego") << QByteArray("260230") << QStringLiteral("'26-02-30'");
    QTest::newRow("pusta karta") << QByteArray(6, '\xFF') << QStringLiteral("nie jest");
    // The latest date of the picker is today + 18250 days, before the end of 2099.
    QTest::newRow("poza zakresem")
        << QByteArray("991231")
        << QStringLiteral("Data ważności 99-12-31 wykracza poza dopuszczalny zakres");
}

void TestKartaKlienta::odczytZlejDaty()
{
    QFETCH(QByteArray, cyfry);
    QFETCH(QString, komunikat);
    VirtualCard karta = kartaWzorcowa();
    wpisz(karta.customer.expiry, cyfry);
    CzytnikTestowy rig(karta);
    StronaKlienta strona(rig.link, rig.prompts);
    // Fixes the range: 18250 days after 15 December 2026 is 2 December 2076, so 991231, read as
    // 2099-12-31, falls outside whenever the test is run.
    strona.przygotujDate(QDate(2026, 12, 15));
    KontrolkiKlienta k(strona);
    k.nadpisywanie->setChecked(true);
    const ObrazStrony przed = ObrazStrony::z(k);

    // Reported as an interrupted read; nothing of the card reaches the page.
    QCOMPARE(strona.OdczytKartyKlienta(), true);
    QCOMPARE(rig.prompts.boxes.size(), 1);
    QCOMPARE(rig.prompts.boxes.front().caption, QStringLiteral("Błąd"));
    QVERIFY2(rig.prompts.boxes.front().text.contains(komunikat),
             qPrintable(rig.prompts.boxes.front().text));
    QCOMPARE(ObrazStrony::z(k), przed);
    QCOMPARE(rig.link.openPort(), std::uint8_t(1));
}

void TestKartaKlienta::odczytOdmowaKarty()
{
    CzytnikTestowy rig(VirtualReader::sampleServiceCard());
    StronaKlienta strona(rig.link, rig.prompts);
    KontrolkiKlienta k(strona);
    const ObrazStrony przed = ObrazStrony::z(k);

    QCOMPARE(strona.OdczytKartyKlienta(), false);
    QCOMPARE(rig.prompts.texts(), QStringList{"NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT SERWIS)"});
    QCOMPARE(rig.commands(), std::vector<int>{1});
    QCOMPARE(ObrazStrony::z(k), przed);
}

void TestKartaKlienta::zapisBajtow_data()
{
    QTest::addColumn<QString>("numer");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("nazwa");
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QByteArray>("bajtyNumeru");
    QTest::addColumn<QByteArray>("bajtyDaty");
    QTest::addColumn<QByteArray>("bajtyNazwy");
    QTest::addColumn<QByteArray>("bajtyNIP");
    QTest::addColumn<QString>("numerPo"); // seNumerKarty after the write

    QTest::newRow("1234, ŁÓDŹ") << "1234" << QDate(2026, 5, 14) << "ŁÓDŹ"
                                << "123-456-78-90" << bajty({0xD2, 0x04, 0, 0, 0})
                                << QByteArray("260514") << bajty({157, 224, 68, 141}) + blanki(28)
                                << QByteArray("123-456-78-90") << "1234";
    // 2^40 - 1 is the largest number five bytes can hold. An empty name is sent as 32 blanks, and
    // a NIP of ten digits gets three.
    QTest::newRow("2^40-1, 13 cyfr")
        << "1099511627775" << QDate(2031, 1, 5) << ""
        << "1234567890" << bajty({255, 255, 255, 255, 255}) << QByteArray("310105") << blanki(32)
        << QByteArray("1234567890   ") << "1099511627775";
    // 1099511627776 is 2^40: its low 40 bits are all zero, so the card gets five zero bytes while
    // the page keeps the number as typed.
    QTest::newRow("2^40 traci bity") << "1099511627776" << QDate(2000, 2, 29) << QString(32, u'x')
                                     << "" << bajty({0, 0, 0, 0, 0}) << QByteArray("000229")
                                     << QByteArray(32, 'x') << blanki(13) << "1099511627776";
    // Texts that are too long are cut to the field: 40 characters to 32, 14 digits to 13. The year
    // goes out as 99 without its century, and an empty number becomes 0 on the page too.
    QTest::newRow("pusty numer, inne stulecie, 40 znakow")
        << "" << QDate(1999, 5, 1) << QString(32, u'a') + "12345678"
        << "12345678901234" << bajty({0, 0, 0, 0, 0}) << QByteArray("990501") << QByteArray(32, 'a')
        << QByteArray("1234567890123") << "0";
    // 12a does not count as 12: the whole text is refused as a number, the card gets 0 and the
    // page is changed to show it.
    QTest::newRow("litery w numerze") << "12a" << QDate(2026, 5, 14) << "é"
                                      << "" << bajty({0, 0, 0, 0, 0}) << QByteArray("260514")
                                      << bajty({233}) + blanki(31) << blanki(13) << "0";
    // Leading blanks and a sign are accepted. The low 40 bits of -1 are all ones, hence five bytes
    // of 255, and the page text stays as it was.
    QTest::newRow("znak i blanki przed numerem")
        << "  -1" << QDate(2026, 5, 14) << ""
        << "" << bajty({255, 255, 255, 255, 255}) << QByteArray("260514") << blanki(32)
        << blanki(13) << "  -1";
    // Twenty nines are beyond 2^64, about 1.8 * 10^19, so the conversion fails and gives 0, as
    // with letters; it does not keep the low bits as 2^40 does.
    QTest::newRow("poza 64 bitami")
        << "99999999999999999999" << QDate(2026, 5, 14) << ""
        << "" << bajty({0, 0, 0, 0, 0}) << QByteArray("260514") << blanki(32) << blanki(13) << "0";
}

void TestKartaKlienta::zapisBajtow()
{
    QFETCH(QString, numer);
    QFETCH(QDate, data);
    QFETCH(QString, nazwa);
    QFETCH(QString, nip);
    CzytnikTestowy rig(kartaWzorcowa());
    StronaKlienta strona(rig.link, rig.prompts);
    KontrolkiKlienta k(strona);
    k.numer->setText(numer);
    k.data->setDate(data);
    k.nazwa->setText(nazwa);
    k.nip->setText(nip);

    QCOMPARE(strona.ZapisKartyKlienta(), false);
    QCOMPARE(rig.prompts.texts(), QStringList());
    QTEST(bajtyPola(rig.reader.card().customer.number), "bajtyNumeru");
    QTEST(bajtyPola(rig.reader.card().customer.expiry), "bajtyDaty");
    QTEST(bajtyPola(rig.reader.card().customer.name), "bajtyNazwy");
    QTEST(bajtyPola(rig.reader.card().customer.nip), "bajtyNIP");
    QTEST(k.numer->text(), "numerPo");
    // What goes out is exactly the command's send length.
    QCOMPARE(rig.reader.log[1].sent.size(), 5);
    QCOMPARE(rig.reader.log[2].sent.size(), 6);
    QCOMPARE(rig.reader.log[3].sent.size(), 32);
    QCOMPARE(rig.reader.log[4].sent.size(), 13);
}

void TestKartaKlienta::zapisKolejnosc_data()
{
    QTest::addColumn<bool>("nadpisywanie");
    QTest::newRow("bez punktow") << false;
    QTest::newRow("z punktami") << true;
}

void TestKartaKlienta::zapisKolejnosc()
{
    QFETCH(bool, nadpisywanie);
    CzytnikTestowy rig(kartaWzorcowa());
    StronaKlienta strona(rig.link, rig.prompts);
    QProgressBar pb;
    pb.show();
    // Only the progress bar is connected; the other two places are null, and the write has to
    // manage without them.
    strona.podlaczOkno({nullptr, &pb, nullptr});
    KontrolkiKlienta k(strona);
    const QStringList wiersze{"999999999", "1", "2", "3", "4", "5", "6", "0"};
    for (int i = 0; i < 8; ++i)
        k.ustawPunkty(i, wiersze[i]);
    k.nadpisywanie->setChecked(nadpisywanie);

    QCOMPARE(strona.ZapisKartyKlienta(), false);
    QCOMPARE(rig.prompts.texts(), QStringList());
    std::vector<int> oczekiwane{1, 6, 7, 8, 21};
    // The four field commands go out in both cases; ticking the switch adds one command 9 for each
    // of the eight records.
    if (nadpisywanie)
        oczekiwane.insert(oczekiwane.end(), 8, 9);
    QCOMPARE(rig.commands(), oczekiwane);
    if (nadpisywanie) {
        // A record is sent as its number and then the value, low byte first: 999999999 is
        // 0x3B9AC9FF, which gives FF C9 9A 3B.
        QCOMPARE(rig.reader.log[5].sent, bajty({1, 0xFF, 0xC9, 0x9A, 0x3B}));
        for (int n = 2; n <= 8; ++n)
            QCOMPARE(std::uint8_t(rig.reader.log[4 + n].sent[0]), std::uint8_t(n));
        const std::array<std::uint32_t, 8> naKarcie{999999999, 1, 2, 3, 4, 5, 6, 0};
        QCOMPARE(rig.reader.card().customer.points, naKarcie);
    } else {
        QCOMPARE(rig.reader.card().customer.points, kartaWzorcowa().customer.points);
    }
    QVERIFY(!k.nadpisywanie->isChecked());
    QVERIFY(pb.isHidden());
    QVERIFY(rig.link.calls.back() != "close");
    QCOMPARE(rig.link.openPort(), std::uint8_t(1));
}

void TestKartaKlienta::zapisPrzerwany_data()
{
    QTest::addColumn<int>("komenda");
    QTest::addColumn<int>("ktore");
    QTest::addColumn<int>("kod");
    QTest::addColumn<int>("zapisanych"); // fields written before the failing command
    QTest::addColumn<bool>("nadpisywaniePo");

    QTest::newRow("numer") << 6 << 1 << 2 << 0 << true;
    QTest::newRow("data") << 7 << 1 << 20 << 1 << true;
    QTest::newRow("nazwa") << 8 << 1 << 24 << 2 << true;
    QTest::newRow("NIP") << 21 << 1 << 1 << 3 << true;
    // When a record fails, the four fields are already on the card and the switch is already off:
    // it is cleared before the records are finished, so a repeated write would leave the points
    // out unless it is ticked again.
    QTest::newRow("rekord 3") << 9 << 3 << 23 << 4 << false;
}

void TestKartaKlienta::zapisPrzerwany()
{
    QFETCH(int, komenda);
    QFETCH(int, ktore);
    QFETCH(int, kod);
    QFETCH(int, zapisanych);
    QFETCH(bool, nadpisywaniePo);
    CzytnikTestowy rig(kartaWzorcowa());
    rig.reader.injectFault({Fault::Kind::Code, komenda, ktore, std::uint8_t(kod)});
    StronaKlienta strona(rig.link, rig.prompts);
    QProgressBar pb;
    pb.show();
    strona.podlaczOkno({nullptr, &pb, nullptr});
    KontrolkiKlienta k(strona);
    k.numer->setText(QStringLiteral("42"));
    k.data->setDate(QDate(2030, 3, 4));
    k.nazwa->setText(QStringLiteral("NOWY"));
    k.nip->setText(QStringLiteral("999"));
    for (int i = 0; i < 8; ++i)
        k.ustawPunkty(i, QString::number(1000 + i));
    k.nadpisywanie->setChecked(true);

    QCOMPARE(strona.ZapisKartyKlienta(), true);
    QCOMPARE(rig.prompts.boxes.size(), 1);
    QCOMPARE(rig.prompts.boxes.front().caption, Tytul);
    QCOMPARE(rig.prompts.boxes.front().text, OpisBledu(kod));
    QCOMPARE(rig.prompts.boxes.front().icon, Prompts::Icon::None);
    QCOMPARE(k.nadpisywanie->isChecked(), nadpisywaniePo);
    QVERIFY(!pb.isHidden());
    QVERIFY(rig.link.calls.back() != "close");

    // The card is written field by field: the fields before the failure hold the new values.
    const CustomerMemory& m = rig.reader.card().customer;
    const CustomerMemory stara = kartaWzorcowa().customer;
    // Each line says that a field is still the old one exactly when the write stopped before it.
    // That works only because every new value above differs from the model card, 42 against 1234
    // for the number.
    QCOMPARE(m.number == stara.number, zapisanych < 1);
    QCOMPARE(m.expiry == stara.expiry, zapisanych < 2);
    QCOMPARE(m.name == stara.name, zapisanych < 3);
    QCOMPARE(m.nip == stara.nip, zapisanych < 4);
    if (komenda == 9) {
        // Records 1 and 2 written, 3 failed, 4 to 8 not sent.
        QCOMPARE(m.points[0], 1000u);
        QCOMPARE(m.points[1], 1001u);
        QCOMPARE(m.points[2], stara.points[2]);
        QCOMPARE(m.points[7], stara.points[7]);
        // Status, four fields and three records, the failed one included, make 8 commands.
        QCOMPARE(int(rig.reader.log.size()), 1 + 4 + 3);
    } else {
        QCOMPARE(m.points, stara.points);
        // Status, the fields written and the one that failed: for the NIP, 1 + 3 + 1 = 5.
        QCOMPARE(int(rig.reader.log.size()), 1 + zapisanych + 1);
    }
}

void TestKartaKlienta::zapisOdmowaKarty()
{
    CzytnikTestowy rig;
    StronaKlienta strona(rig.link, rig.prompts);
    KontrolkiKlienta k(strona);
    k.nadpisywanie->setChecked(true);

    // For a write a refusal counts as interrupted; only the status was sent, and the switch stays
    // on for another try.
    QCOMPARE(strona.ZapisKartyKlienta(), true);
    QCOMPARE(rig.prompts.texts(), QStringList{"BRAK KARTY W CZYTNIKU"});
    QCOMPARE(rig.commands(), std::vector<int>{1});
    QVERIFY(k.nadpisywanie->isChecked());
}

void TestKartaKlienta::zapisIOdczytInnegoStulecia()
{
    // 29 February 2000 goes out as 00-02-29 and comes back as itself; 1 May 1999 comes back
    // in this century, which lies beyond the picker's latest date.
    CzytnikTestowy rig(kartaWzorcowa());
    StronaKlienta strona(rig.link, rig.prompts);
    KontrolkiKlienta k(strona);
    k.data->setDate(QDate(2000, 2, 29));
    QCOMPARE(strona.ZapisKartyKlienta(), false);
    // Puts another day on the page, so that the date compared after the read can only have come
    // from the card.
    k.data->setDate(QDate(2026, 1, 1));
    QCOMPARE(strona.OdczytKartyKlienta(), false);
    QCOMPARE(k.data->date(), QDate(2000, 2, 29));

    k.data->setDate(QDate(1999, 5, 1));
    QCOMPARE(strona.ZapisKartyKlienta(), false);
    QCOMPARE(bajtyPola(rig.reader.card().customer.expiry), QByteArray("990501"));
    strona.przygotujDate(QDate(2026, 12, 15));
    QCOMPARE(strona.OdczytKartyKlienta(), true);
    QCOMPARE(rig.prompts.texts(),
             QStringList{"Data ważności 99-05-01 wykracza poza dopuszczalny zakres"});
}

QTEST_MAIN(TestKartaKlienta)
#include "tst_kartaklienta.moc"
