// Saving the service page's image to its data file and loading it back, with no widget.

#include "../przypadki.h"
#include "filesizelimit.h"
#include "plainuser.h"
#include "platform/files/profilefile.h"
#include "service/karta/plikserwisowy.h"

namespace {

// The page's image as at start, the data file in a fresh folder.
struct Stanowisko
{
    // The path lies inside the temporary folder, and nothing creates the file here, so a test that
    // has not called zapiszTekst starts with no data file.
    [[nodiscard]] QString sciezka() const { return katalog.filePath(QStringLiteral("serwis.txt")); }

    // What a control shows: a spin field's text, a check box "1"/"0".
    [[nodiscard]] QString stan(const QString& nazwa) const
    {
        const auto flaga = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
        if (nazwa == QLatin1String("sePrzelicz"))
            return obraz.przelicznik.tekst;
        if (nazwa == QLatin1String("seRekord"))
            return obraz.rekord.tekst;
        // This must come before the general "cb" prefix: there "cb6" would give index 5, outside
        // the four flags of rozkaz.
        if (nazwa == QLatin1String("cb6"))
            return flaga(obraz.rabat);
        // Flag names count from 1 and the array from 0, so "cb4" reads rozkaz[3].
        if (nazwa.startsWith(QLatin1String("cb")))
            return flaga(obraz.rozkaz[nazwa.mid(2).toInt() - 1]);
        // "spr" has to be tried before the last return. There "spr1" would leave "r1", which toInt
        // turns into 0, and the end of row 0 would be read instead of a percent.
        if (nazwa.startsWith(QLatin1String("spr")))
            return obraz.tabela.wiersz(nazwa.mid(3).toInt()).procent.tekst;
        // What remains is taken as "sp" and a row number counted from 0, so "sp0" is the end of
        // the first row.
        return obraz.tabela.wiersz(nazwa.mid(2).toInt()).koniec.tekst;
    }

    void zapiszTekst(const QByteArray& tekst) const { zapiszPlik(sciezka(), tekst); }
    [[nodiscard]] QByteArray tekstPliku() const { return trescPliku(sciezka()); }

    // QTemporaryDir deletes the folder with its contents when the object goes, so files of one
    // test or data row cannot reach the next.
    QTemporaryDir katalog;
    ZawartoscStronySerwisowej obraz;
};

} // namespace

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once per row.
// The tests build their own Stanowisko, so they share no state and do not depend on their order.
class TestPlikSerwisowy : public QObject
{
    Q_OBJECT

private slots:
    void zapisNowegoPliku();
    void zapisIstniejacego();
    void zapisNieudany_data();
    void zapisNieudany();

    void odczytPelny();
    void odczytDomyslnych();
    void odczytWartosci_data();
    void odczytWartosci();
    void brakujacePrezenty();
    void odczytNiepelny_data();
    void odczytNiepelny();
    void nieudanyZapisNowegoPlikuNicNieZostawia();
    void zabityZapisNowegoPliku();
    void plikPonadMegabajtNieWczytany();
};

void TestPlikSerwisowy::zapisNowegoPliku()
{
    Stanowisko s;
    s.obraz.przelicznik.ustawWartosc(10);
    // An end of 100 in the first row opens the second one up to the top value. That is why
    // poz1=999999999 is expected below although the test never sets it.
    s.obraz.tabela.ustawKoniec(0, 100);
    s.obraz.tabela.ustawProcent(0, 5);
    s.obraz.tabela.ustawProcent(1, 7);
    s.obraz.prezenty[0] = "50";
    s.obraz.prezenty[1] = "abc"; // kept as it stands
    s.obraz.rabat = true;
    s.obraz.rekord.ustawWartosc(3);
    // Index 1 is the rabaty key of [rozkaz]. The other three flags keep their start value, which
    // is set.
    s.obraz.rozkaz[1] = false;

    QVERIFY(zapiszPlikSerwisowy(s.sciezka(), s.obraz));

    // The whole file is compared byte for byte, so the order of sections and keys, the CRLF line
    // ends and the lone "=" under the title section are all part of the format.
    QByteArray oczekiwany = "[dane karty serwisowej]\r\n=\r\n[przelicznik]\r\npunkt=10\r\n"
                            "[rabaty]\r\npoz0=100\r\nproc0=5\r\npoz1=999999999\r\nproc1=7\r\n";
    for (int n = 2; n < 10; ++n)
        oczekiwany +=
            "poz" + QByteArray::number(n) + "=0\r\nproc" + QByteArray::number(n) + "=0\r\n";
    oczekiwany += "[prezenty]\r\nprez0=50\r\nprez1=abc\r\n";
    // Gifts the test left alone are saved as "0", the text they have in the start image, up to
    // prez299.
    for (int i = 2; i < 300; ++i)
        oczekiwany += "prez" + QByteArray::number(i) + "=0\r\n";
    oczekiwany += "[konfig]\r\nrabat=1\r\naktywny_rekord=3\r\n"
                  "[rozkaz]\r\nprezenty=1\r\nrabaty=0\r\npunkt=1\r\nkonfig=1\r\n";
    QCOMPARE(s.tekstPliku(), oczekiwany);
}

void TestPlikSerwisowy::zapisIstniejacego()
{
    Stanowisko s;
    // The old file has just one of our keys, poz0, followed by a comment line, so the save must
    // both replace a value and add missing keys to a section that exists.
    s.zapiszTekst("[inne]\r\nx=1\r\n[rabaty]\r\npoz0=5\r\n; uwaga\r\n");

    QVERIFY(zapiszPlikSerwisowy(s.sciezka(), s.obraz));

    // Foreign sections and lines stay; our keys replace theirs where they stand.
    const QByteArray nowy = s.tekstPliku();
    QVERIFY(nowy.startsWith("[inne]\r\nx=1\r\n[rabaty]\r\npoz0=999999999\r\n"));
    // Missing keys go in after the section's last key and before the trailing comment, so proc9,
    // the last one added, stands right above it.
    QVERIFY(nowy.contains("proc9=0\r\n; uwaga\r\n"));
    QVERIFY(nowy.contains("[rozkaz]\r\n"));
}

void TestPlikSerwisowy::zapisNieudany_data()
{
    miejscaNieudanegoZapisu();
}

void TestPlikSerwisowy::zapisNieudany()
{
    QFETCH(QString, gdzie);

    Stanowisko s;
    // This comes before the PlainUser, whose constructor takes the result of z.wlasne(). The save
    // then goes to z.nazwa, which need not be the usual path.
    const NieudanyZapis z(gdzie, s.katalog, s.sciezka());
    const PlainUser user(z.wlasne());
    QVERIFY2(user.problem().isEmpty(), qPrintable(user.problem()));

    QVERIFY(!zapiszPlikSerwisowy(z.nazwa, s.obraz));
    // A failed save must leave the target's content equal to z.stary, so an old file is neither
    // cut short nor half replaced.
    QCOMPARE(trescPliku(z.nazwa), z.stary);
    // The save must not create the entry "brak" in the folder as a side effect.
    QVERIFY(!QFile::exists(s.katalog.filePath("brak")));
}

void TestPlikSerwisowy::odczytPelny()
{
    Stanowisko s;
    s.zapiszTekst(plikSerwisowy());

    QVERIFY(wczytajPlikSerwisowy(s.sciezka(), s.obraz));

    const TabelaRabatow& t = s.obraz.tabela;
    QCOMPARE(s.stan("sePrzelicz"), QStringLiteral("25"));
    QCOMPARE(t.wiersz(0).koniec.tekst, QStringLiteral("300"));
    QCOMPARE(t.wiersz(0).procent.tekst, QStringLiteral("4"));
    // Row starts have no key in the file. The table derives them from the end before: 300 + 1 =
    // 301.
    QCOMPARE(t.wiersz(1).poczatek, QStringLiteral("301"));
    QCOMPARE(t.wiersz(1).koniec.tekst, QStringLiteral("999999999"));
    QCOMPARE(t.wiersz(1).procent.tekst, QStringLiteral("8"));
    // The load enables every row's fields, free rows too.
    for (int n = 0; n < 10; ++n) {
        QVERIFY(t.wiersz(n).koniec.wlaczone);
        QVERIFY(t.wiersz(n).procent.wlaczone);
    }
    for (int n = 2; n < 10; ++n)
        QCOMPARE(t.wiersz(n).koniec.tekst, QStringLiteral("0"));
    // The sample's gift i holds i * 3, so gift 299 reads 897 and a shift by one index would show
    // at once.
    for (int i = 0; i < 300; ++i)
        QCOMPARE(s.obraz.prezenty[i], QString::number(i * 3));
    QCOMPARE(s.stan("cb6"), QStringLiteral("0"));
    QCOMPARE(s.stan("seRekord"), QStringLiteral("6"));
    QCOMPARE(s.stan("cb1") + s.stan("cb2") + s.stan("cb3") + s.stan("cb4"), QStringLiteral("0101"));
}

void TestPlikSerwisowy::odczytDomyslnych()
{
    Stanowisko s;
    // Every section present, none of our keys in it.
    s.zapiszTekst("[przelicznik]\r\nx=1\r\n[rabaty]\r\nx=1\r\n[prezenty]\r\nx=1\r\n"
                  "[konfig]\r\nx=1\r\n[rozkaz]\r\nx=1\r\n");
    // The fields get values other than the expected defaults first. A load that skipped missing
    // keys instead of applying defaults would leave these behind and fail.
    s.obraz.przelicznik.ustawWartosc(99);
    s.obraz.rekord.ustawWartosc(5);
    s.obraz.tabela.ustawProcent(0, 5);
    s.obraz.rozkaz = {false, false, false, false};
    s.obraz.rabat = false;
    s.obraz.prezenty[7] = "5";

    QVERIFY(wczytajPlikSerwisowy(s.sciezka(), s.obraz));

    QCOMPARE(s.stan("sePrzelicz"), QStringLiteral("0"));
    QCOMPARE(s.stan("seRekord"), QStringLiteral("0"));
    for (int n = 0; n < 10; ++n) {
        // A missing end loads as 0 in the first row too, not as the 999999999 of the start image.
        QCOMPARE(s.obraz.tabela.wiersz(n).koniec.tekst, QStringLiteral("0"));
        QCOMPARE(s.obraz.tabela.wiersz(n).procent.tekst, QStringLiteral("0"));
    }
    // A missing gift becomes an empty text, unlike the number fields, which become "0".
    QCOMPARE(s.obraz.prezenty[7], QString());
    // Flags default to set when their key is missing, which is why the test cleared them before
    // the load.
    for (const char* nazwa : {"cb1", "cb2", "cb3", "cb4", "cb6"})
        QCOMPARE(s.stan(QLatin1String(nazwa)), QStringLiteral("1"));
}

void TestPlikSerwisowy::odczytWartosci_data()
{
    QTest::addColumn<QString>("sekcja");
    QTest::addColumn<QString>("klucz");
    QTest::addColumn<QString>("wartosc");
    QTest::addColumn<QString>("pole");
    QTest::addColumn<QString>("widac");

    // Hexadecimal is accepted: 0x10 is 16, which is clamped to 7. Keeping the low three bits would
    // give 0 instead.
    QTest::newRow("aktywny_rekord 0x10") << "konfig"
                                         << "aktywny_rekord"
                                         << "0x10"
                                         << "seRekord"
                                         << "7";
    QTest::newRow("aktywny_rekord nie liczba") << "konfig"
                                               << "aktywny_rekord"
                                               << "pięć"
                                               << "seRekord"
                                               << "0";
    QTest::newRow("punkt szesnastkowo") << "przelicznik"
                                        << "punkt"
                                        << "0X1F"
                                        << "sePrzelicz"
                                        << "31";
    // The value is clamped, not wrapped: 70000 cut to 16 bits would show 4464.
    QTest::newRow("punkt ponad zakres") << "przelicznik"
                                        << "punkt"
                                        << "70000"
                                        << "sePrzelicz"
                                        << "65535";
    QTest::newRow("proc 0 stosowany") << "rabaty"
                                      << "proc0"
                                      << "0"
                                      << "spr0"
                                      << "0";
    QTest::newRow("proc ponad zakres") << "rabaty"
                                       << "proc0"
                                       << "150"
                                       << "spr0"
                                       << "99";
    QTest::newRow("poz ujemna") << "rabaty"
                                << "poz0"
                                << "-5"
                                << "sp0"
                                << "0";
    QTest::newRow("rabat 2") << "konfig"
                             << "rabat"
                             << "2"
                             << "cb6"
                             << "1";
    // A text that is no number gives a set flag, the same as a missing key, while in number fields
    // such a text gives 0.
    QTest::newRow("rabat nie liczba") << "konfig"
                                      << "rabat"
                                      << "tak"
                                      << "cb6"
                                      << "1";
    // The sample has this flag set, so the row proves that a 0 in the file clears it.
    QTest::newRow("flaga 0") << "rozkaz"
                             << "konfig"
                             << "0"
                             << "cb4"
                             << "0";
}

void TestPlikSerwisowy::odczytWartosci()
{
    QFETCH(QString, sekcja);
    QFETCH(QString, klucz);
    QFETCH(QString, wartosc);
    QFETCH(QString, pole);
    QFETCH(QString, widac);

    Stanowisko s;
    s.zapiszTekst(plikSerwisowy());
    {
        // One key of a complete sample is changed, because a file lacking a section would be
        // refused. The block ends the ProfileFile before the load opens the same path.
        ProfileFile plik(s.sciezka());
        plik.writeString(sekcja, klucz, wartosc);
        QVERIFY(plik.save());
    }
    s.obraz.tabela.ustawProcent(0, 5); // a card read would leave this for a 0; the load does not

    QVERIFY(wczytajPlikSerwisowy(s.sciezka(), s.obraz));
    QCOMPARE(s.stan(pole), widac);
}

void TestPlikSerwisowy::brakujacePrezenty()
{
    Stanowisko s;
    // The section is left out of the sample and added again with two keys, so the load finds it
    // present but nearly empty.
    QByteArray tekst = plikSerwisowy({"prezenty"});
    tekst += "[prezenty]\r\nprez0=5\r\nprez7=abc\r\n";
    s.zapiszTekst(tekst);

    QVERIFY(wczytajPlikSerwisowy(s.sciezka(), s.obraz));
    QCOMPARE(s.obraz.prezenty[0], QStringLiteral("5"));
    QCOMPARE(s.obraz.prezenty[7], QStringLiteral("abc"));
    QCOMPARE(s.obraz.prezenty[1], QString());
    QCOMPARE(s.obraz.prezenty[299], QString());

    QVERIFY(zapiszPlikSerwisowy(s.sciezka(), s.obraz));
    const QByteArray nowy = s.tekstPliku();
    // Keys already in the file keep their places, even prez7 before prez1, and the missing ones
    // follow in number order. Empty gifts are written as empty values, not as 0.
    QVERIFY(nowy.contains("[prezenty]\r\nprez0=5\r\nprez7=abc\r\nprez1=\r\nprez2=\r\n"));
    QVERIFY(nowy.contains("\r\nprez299=\r\n"));
}

void TestPlikSerwisowy::odczytNiepelny_data()
{
    QTest::addColumn<QByteArray>("tekst");

    for (const char* sekcja : {"przelicznik", "rabaty", "prezenty", "konfig", "rozkaz"})
        QTest::addRow("bez %s", sekcja) << plikSerwisowy({QLatin1String(sekcja)});
    // A heading followed by just a lone "=" and a comment counts as a missing section. One real
    // key, even a foreign one such as x=1 in odczytDomyslnych, is enough to make it present.
    QTest::newRow("rozkaz bez kluczy") << plikSerwisowy({"rozkaz"}) + "[rozkaz]\r\n=\r\n; nic\r\n";
    QTest::newRow("plik klienta") << QByteArray("[dane karty klienta]\r\n=\r\n[numery]\r\n"
                                                "numer_karty=5\r\n[uzytkownik]\r\nnazwa=X\r\n");
    // An empty text stands for no file at all: odczytNiepelny writes nothing for this row.
    QTest::newRow("brak pliku") << QByteArray();
}

void TestPlikSerwisowy::odczytNiepelny()
{
    QFETCH(QByteArray, tekst);

    Stanowisko s;
    if (!tekst.isEmpty())
        s.zapiszTekst(tekst);
    // The copy is compared as a whole after the refused load, so values read before the missing
    // section was noticed must not reach the image.
    const ZawartoscStronySerwisowej przed = s.obraz;

    QVERIFY(!wczytajPlikSerwisowy(s.sciezka(), s.obraz));
    QVERIFY(s.obraz == przed);
}

void TestPlikSerwisowy::nieudanyZapisNowegoPlikuNicNieZostawia()
{
    // The write into a new file fails halfway (as on a full disk): no file appears, not even
    // an empty one, and no temporary file stays.
    Stanowisko s;
    // The result is declared outside the block so that the limit has ended before the folder is
    // checked.
    FileResult wynik;
    {
        const FileSizeLimit limit(100);
        wynik = zapiszPlikSerwisowy(s.sciezka(), s.obraz);
    }
    QVERIFY(!wynik);
    // Hidden entries are listed too, otherwise a leftover temporary file with a leading dot would
    // go unseen.
    QCOMPARE(
        QDir(s.katalog.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

void TestPlikSerwisowy::zabityZapisNowegoPliku()
{
    // The first save into a new file is killed in the middle of its write: no data file
    // appears, not even an empty one. The next save removes what the killed one left beside it
    // and writes the whole file.
    Stanowisko s;
    s.obraz.przelicznik.ustawWartosc(250);
    // The result is dropped because the save is killed before it can report one. The checks follow
    // in this process, which goes on running.
    QVERIFY(killedWhileWriting(100, [&] { (void)zapiszPlikSerwisowy(s.sciezka(), s.obraz); }));
    QVERIFY(!QFileInfo::exists(s.sciezka()));

    QVERIFY(zapiszPlikSerwisowy(s.sciezka(), s.obraz));
    QCOMPARE(
        QDir(s.katalog.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("serwis.txt")});
    // This second object lends just a fresh image. The path still comes from s, and the value 250
    // shows that the content is from the second save.
    Stanowisko wczytany;
    QVERIFY(wczytajPlikSerwisowy(s.sciezka(), wczytany.obraz));
    QCOMPARE(wczytany.obraz.przelicznik.tekst, QStringLiteral("250"));
}

void TestPlikSerwisowy::plikPonadMegabajtNieWczytany()
{
    // A complete file padded past 1 MiB is refused before it is read whole; the reason says so,
    // and so does a file that lacks a section.
    Stanowisko s;
    // The sections are complete and the padding is empty lines, so size is the one ground for
    // refusal: the padding alone is 1 MiB and the sample text takes it over.
    s.zapiszTekst(plikSerwisowy() + QByteArray(1024 * 1024, '\n'));
    const ZawartoscStronySerwisowej przed = s.obraz;
    FileResult wynik = wczytajPlikSerwisowy(s.sciezka(), s.obraz);
    QVERIFY(!wynik);
    QCOMPARE(wynik.problem.reason(),
             QStringLiteral("plik jest za duży (plik danych ma najwyżej 1 MiB)"));
    QVERIFY(s.obraz == przed);

    s.zapiszTekst(plikSerwisowy({"rozkaz"}));
    wynik = wczytajPlikSerwisowy(s.sciezka(), s.obraz);
    QCOMPARE(wynik.problem.reason(), QStringLiteral("brak sekcji [rozkaz]"));
}

// The guiless main starts a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestPlikSerwisowy)
#include "tst_plikserwisowy.moc"
