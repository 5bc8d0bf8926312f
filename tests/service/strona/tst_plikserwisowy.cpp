// Saving the service page to its data file and loading it back.

#include "czytniktestowy.h"

#include "platform/core/profilefile.h"
#include "platform/widgets/spinfield.h"
#include "service/plikserwisowy.h"
#include "service/stronaserwisowa.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString Pytanie = QStringLiteral(" Czy nadpisać istniejący plik?");

// The page in the window's page control (index 1 of three), the data file in a fresh folder.
struct Stanowisko
{
    Stanowisko() : strona(czytnik.link, czytnik.prompts)
    {
        zakladki.addTab(new QWidget, QStringLiteral("Karta klienta"));
        zakladki.addTab(&strona, QStringLiteral("Karta serwisowa"));
        zakladki.addTab(new QWidget, QStringLiteral("Ustawienia"));
        strona.przygotujTabeleRabatow(1);
        strona.przygotujBazePrezentow();
        strona.podlaczOkno({&zakladki, nullptr, nullptr});
        NazwaPlikuSerwisowego = sciezka();
    }
    ~Stanowisko() { NazwaPlikuSerwisowego.clear(); }

    [[nodiscard]] QString sciezka() const { return katalog.filePath(QStringLiteral("serwis.txt")); }

    template <typename T> T* pole(const QString& nazwa)
    {
        auto* w = strona.findChild<T*>(nazwa);
        Q_ASSERT(w != nullptr);
        return w;
    }
    SpinField* se(const QString& nazwa) { return pole<SpinField>(nazwa); }
    SpinField* sp(int n) { return se("sp" + QString::number(n)); }
    SpinField* spr(int n) { return se("spr" + QString::number(n)); }
    QCheckBox* cb(int n) { return pole<QCheckBox>("cb" + QString::number(n)); }
    QTreeWidgetItem* prezent(int i) { return pole<QTreeWidget>("lvBaza")->topLevelItem(i); }

    // What a control shows: a spin field's text, a check box "1"/"0".
    QString stan(const QString& nazwa)
    {
        if (auto* c = strona.findChild<QCheckBox*>(nazwa))
            return c->isChecked() ? "1" : "0";
        return se(nazwa)->text();
    }

    // Everything the file routines can touch.
    QStringList migawka()
    {
        QStringList out;
        for (int n = 0; n < 10; ++n) {
            const QString i = QString::number(n);
            out << pole<QLineEdit>("p" + i)->text() << sp(n)->text() << spr(n)->text()
                << QString::number(sp(n)->isEnabled()) << QString::number(spr(n)->isEnabled());
        }
        for (const char* nazwa : {"sePrzelicz", "seRekord", "cb1", "cb2", "cb3", "cb4", "cb6"})
            out << stan(QLatin1String(nazwa));
        for (int i = 0; i < 300; ++i)
            out << prezent(i)->text(1);
        return out;
    }

    void zapiszTekst(const QByteArray& tekst)
    {
        QFile f(sciezka());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(tekst);
    }
    QByteArray tekstPliku()
    {
        QFile f(sciezka());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir katalog;
    CzytnikTestowy czytnik;
    QTabWidget zakladki; // before the page: the page leaves it before it goes
    StronaSerwisowa strona;
};

// A complete service file, sections in `pominiete` left out; "rabaty" ends with row 2.
QByteArray plikSerwisowy(const QStringList& pominiete = {})
{
    QByteArray tekst = "[dane karty serwisowej]\r\n=\r\n";
    const auto sekcja = [&](const char* nazwa, const QByteArray& wpisy) {
        if (!pominiete.contains(QLatin1String(nazwa)))
            tekst += QByteArray("[") + nazwa + "]\r\n" + wpisy;
    };
    sekcja("przelicznik", "punkt=25\r\n");
    QByteArray rabaty = "poz0=300\r\nproc0=4\r\npoz1=999999999\r\nproc1=8\r\n";
    for (int n = 2; n < 10; ++n)
        rabaty += "poz" + QByteArray::number(n) + "=0\r\nproc" + QByteArray::number(n) + "=0\r\n";
    sekcja("rabaty", rabaty);
    QByteArray prezenty;
    for (int i = 0; i < 300; ++i)
        prezenty += "prez" + QByteArray::number(i) + "=" + QByteArray::number(i * 3) + "\r\n";
    sekcja("prezenty", prezenty);
    sekcja("konfig", "rabat=0\r\naktywny_rekord=6\r\n");
    sekcja("rozkaz", "prezenty=0\r\nrabaty=1\r\npunkt=0\r\nkonfig=1\r\n");
    return tekst;
}

} // namespace

class TestPlikSerwisowy : public QObject
{
    Q_OBJECT

private slots:
    void zapisNowegoPliku();
    void zapisIstniejacego_data();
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
};

void TestPlikSerwisowy::zapisNowegoPliku()
{
    Stanowisko s;
    s.se("sePrzelicz")->setValue(10);
    s.sp(0)->setValue(100);
    s.spr(0)->setValue(5);
    s.spr(1)->setValue(7);
    s.prezent(0)->setText(1, "50");
    s.prezent(1)->setText(1, "abc"); // kept as it stands
    s.cb(6)->setChecked(true);
    s.se("seRekord")->setValue(3);
    s.cb(2)->setChecked(false);

    QCOMPARE(s.strona.ZapisPlikuSerwisowego(), 0);
    QVERIFY(s.czytnik.prompts.boxes.isEmpty());

    QByteArray oczekiwany = "[dane karty serwisowej]\r\n=\r\n[przelicznik]\r\npunkt=10\r\n"
                            "[rabaty]\r\npoz0=100\r\nproc0=5\r\npoz1=999999999\r\nproc1=7\r\n";
    for (int n = 2; n < 10; ++n)
        oczekiwany +=
            "poz" + QByteArray::number(n) + "=0\r\nproc" + QByteArray::number(n) + "=0\r\n";
    oczekiwany += "[prezenty]\r\nprez0=50\r\nprez1=abc\r\n";
    for (int i = 2; i < 300; ++i)
        oczekiwany += "prez" + QByteArray::number(i) + "=0\r\n";
    oczekiwany += "[konfig]\r\nrabat=1\r\naktywny_rekord=3\r\n"
                  "[rozkaz]\r\nprezenty=1\r\nrabaty=0\r\npunkt=1\r\nkonfig=1\r\n";
    QCOMPARE(s.tekstPliku(), oczekiwany);
}

void TestPlikSerwisowy::zapisIstniejacego_data()
{
    QTest::addColumn<bool>("tak");
    QTest::addColumn<int>("wynik");

    QTest::newRow("tak") << true << 0;
    QTest::newRow("nie") << false << -1;
}

void TestPlikSerwisowy::zapisIstniejacego()
{
    QFETCH(bool, tak);
    QFETCH(int, wynik);

    Stanowisko s;
    const QByteArray stary = "[inne]\r\nx=1\r\n[rabaty]\r\npoz0=5\r\n; uwaga\r\n";
    s.zapiszTekst(stary);
    s.czytnik.prompts.yesNoAnswers = {tak ? Prompts::Answer::Yes : Prompts::Answer::No};

    QCOMPARE(s.strona.ZapisPlikuSerwisowego(), wynik);

    QCOMPARE(s.czytnik.prompts.boxes.size(), 1);
    const RecordingPrompts::Box& box = s.czytnik.prompts.boxes.first();
    QCOMPARE(box.caption, QStringLiteral("Uwaga"));
    QCOMPARE(box.text, Pytanie);
    QCOMPARE(box.icon, Prompts::Icon::Question);
    QCOMPARE(box.buttons, Prompts::Buttons::YesNo);

    const QByteArray nowy = s.tekstPliku();
    if (wynik != 0) {
        QCOMPARE(nowy, stary);
        return;
    }
    // Foreign sections and lines stay; our keys replace theirs where they stand.
    QVERIFY(nowy.startsWith("[inne]\r\nx=1\r\n[rabaty]\r\npoz0=999999999\r\n"));
    QVERIFY(nowy.contains("proc9=0\r\n; uwaga\r\n"));
    QVERIFY(nowy.contains("[rozkaz]\r\n"));
}

void TestPlikSerwisowy::zapisNieudany_data()
{
    QTest::addColumn<QString>("gdzie");

    QTest::newRow("plik tylko do odczytu") << "plik";
    QTest::newRow("folder tylko do odczytu") << "folder";
    QTest::newRow("system plikow tylko do odczytu") << "/proc/version";
    QTest::newRow("brak folderu") << "brak";
    QTest::newRow("brak nazwy") << "";
}

void TestPlikSerwisowy::zapisNieudany()
{
    QFETCH(QString, gdzie);

    Stanowisko s;
    s.zapiszTekst(plikSerwisowy());
    const auto zezwol = [&s] {
        QFile::setPermissions(s.katalog.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(s.sciezka(), QFile::ReadOwner | QFile::WriteOwner);
    };
    if (gdzie == "plik")
        QFile::setPermissions(s.sciezka(), QFile::ReadOwner);
    else if (gdzie == "folder")
        QFile::setPermissions(s.katalog.path(), QFile::ReadOwner | QFile::ExeOwner);
    else if (gdzie == "brak")
        NazwaPlikuSerwisowego = s.katalog.filePath("brak/serwis.txt");
    else
        NazwaPlikuSerwisowego = gdzie;
    if ((gdzie == "plik" || gdzie == "folder") && QFileInfo(s.sciezka()).isWritable()) {
        zezwol();
        QSKIP("this user writes files whatever their permissions say");
    }
    const auto tresc = [] {
        QFile f(NazwaPlikuSerwisowego);
        return !f.fileName().isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray stary = tresc();

    const int wynik = s.strona.ZapisPlikuSerwisowego();
    zezwol();

    QCOMPARE(wynik, -1);
    QCOMPARE(tresc(), stary);
    QVERIFY(!QFile::exists(s.katalog.filePath("brak")));
}

void TestPlikSerwisowy::odczytPelny()
{
    Stanowisko s;
    s.zakladki.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.zakladki));
    s.zakladki.setCurrentIndex(1);
    s.zapiszTekst(plikSerwisowy());
    QSignalSpy zmianyStron(&s.zakladki, &QTabWidget::currentChanged);

    QCOMPARE(s.strona.OdczytPlikuSerwisowego(), 1);

    QCOMPARE(s.stan("sePrzelicz"), QStringLiteral("25"));
    QCOMPARE(s.sp(0)->text(), QStringLiteral("300"));
    QCOMPARE(s.spr(0)->text(), QStringLiteral("4"));
    QCOMPARE(s.pole<QLineEdit>("p1")->text(), QStringLiteral("301"));
    QCOMPARE(s.sp(1)->text(), QStringLiteral("999999999"));
    QCOMPARE(s.spr(1)->text(), QStringLiteral("8"));
    // The load enables every row's fields, free rows too.
    for (int n = 0; n < 10; ++n) {
        QVERIFY(s.sp(n)->isEnabled());
        QVERIFY(s.spr(n)->isEnabled());
    }
    for (int n = 2; n < 10; ++n)
        QCOMPARE(s.sp(n)->text(), QStringLiteral("0"));
    for (int i = 0; i < 300; ++i)
        QCOMPARE(s.prezent(i)->text(1), QString::number(i * 3));
    QCOMPARE(s.stan("cb6"), QStringLiteral("0"));
    QCOMPARE(s.stan("seRekord"), QStringLiteral("6"));
    QCOMPARE(s.stan("cb1") + s.stan("cb2") + s.stan("cb3") + s.stan("cb4"), QStringLiteral("0101"));

    QWidget* fokus = s.strona.focusWidget();
    QVERIFY(fokus == s.spr(9) || s.spr(9)->isAncestorOf(fokus));
    QCOMPARE(s.zakladki.currentIndex(), 1);
    QVERIFY(zmianyStron.isEmpty());

    // From another page: the service page is shown while loading, then the page comes back.
    s.zakladki.setCurrentIndex(2);
    zmianyStron.clear();
    QCOMPARE(s.strona.OdczytPlikuSerwisowego(), 1);
    QCOMPARE(s.zakladki.currentIndex(), 2);
    QCOMPARE(zmianyStron.size(), 2);
    QCOMPARE(zmianyStron.first().first().toInt(), 1);
}

void TestPlikSerwisowy::odczytDomyslnych()
{
    Stanowisko s;
    // Every section present, none of our keys in it.
    s.zapiszTekst("[przelicznik]\r\nx=1\r\n[rabaty]\r\nx=1\r\n[prezenty]\r\nx=1\r\n"
                  "[konfig]\r\nx=1\r\n[rozkaz]\r\nx=1\r\n");
    s.se("sePrzelicz")->setValue(99);
    s.se("seRekord")->setValue(5);
    s.spr(0)->setValue(5);
    for (int n : {1, 2, 3, 4, 6})
        s.cb(n)->setChecked(false);
    s.prezent(7)->setText(1, "5");

    QCOMPARE(s.strona.OdczytPlikuSerwisowego(), 1);

    QCOMPARE(s.stan("sePrzelicz"), QStringLiteral("0"));
    QCOMPARE(s.stan("seRekord"), QStringLiteral("0"));
    for (int n = 0; n < 10; ++n) {
        QCOMPARE(s.sp(n)->text(), QStringLiteral("0"));
        QCOMPARE(s.spr(n)->text(), QStringLiteral("0"));
    }
    QCOMPARE(s.prezent(7)->text(1), QString());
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
    QTest::newRow("rabat nie liczba") << "konfig"
                                      << "rabat"
                                      << "tak"
                                      << "cb6"
                                      << "1";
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
        ProfileFile plik(s.sciezka());
        plik.writeString(sekcja, klucz, wartosc);
        QVERIFY(plik.save());
    }
    s.spr(0)->setValue(5); // a card read would leave this for a 0; the load does not

    QCOMPARE(s.strona.OdczytPlikuSerwisowego(), 1);
    QCOMPARE(s.stan(pole), widac);
}

void TestPlikSerwisowy::brakujacePrezenty()
{
    Stanowisko s;
    QByteArray tekst = plikSerwisowy({"prezenty"});
    tekst += "[prezenty]\r\nprez0=5\r\nprez7=abc\r\n";
    s.zapiszTekst(tekst);

    QCOMPARE(s.strona.OdczytPlikuSerwisowego(), 1);
    QCOMPARE(s.prezent(0)->text(1), QStringLiteral("5"));
    QCOMPARE(s.prezent(7)->text(1), QStringLiteral("abc"));
    QCOMPARE(s.prezent(1)->text(1), QString());
    QCOMPARE(s.prezent(299)->text(1), QString());

    QCOMPARE(s.strona.ZapisPlikuSerwisowego(), 0);
    const QByteArray nowy = s.tekstPliku();
    QVERIFY(nowy.contains("[prezenty]\r\nprez0=5\r\nprez7=abc\r\nprez1=\r\nprez2=\r\n"));
    QVERIFY(nowy.contains("\r\nprez299=\r\n"));
}

void TestPlikSerwisowy::odczytNiepelny_data()
{
    QTest::addColumn<QByteArray>("tekst");

    for (const char* sekcja : {"przelicznik", "rabaty", "prezenty", "konfig", "rozkaz"})
        QTest::addRow("bez %s", sekcja) << plikSerwisowy({QLatin1String(sekcja)});
    QTest::newRow("rozkaz bez kluczy") << plikSerwisowy({"rozkaz"}) + "[rozkaz]\r\n=\r\n; nic\r\n";
    QTest::newRow("plik klienta") << QByteArray("[dane karty klienta]\r\n=\r\n[numery]\r\n"
                                                "numer_karty=5\r\n[uzytkownik]\r\nnazwa=X\r\n");
    QTest::newRow("brak pliku") << QByteArray();
}

void TestPlikSerwisowy::odczytNiepelny()
{
    QFETCH(QByteArray, tekst);

    Stanowisko s;
    if (!tekst.isEmpty())
        s.zapiszTekst(tekst);
    s.zakladki.setCurrentIndex(2);
    const QStringList przed = s.migawka();
    QSignalSpy zmianyStron(&s.zakladki, &QTabWidget::currentChanged);

    QCOMPARE(s.strona.OdczytPlikuSerwisowego(), -1);
    QCOMPARE(s.migawka(), przed);
    QVERIFY(zmianyStron.isEmpty());
    QVERIFY(s.czytnik.prompts.boxes.isEmpty());
}

QTEST_MAIN(TestPlikSerwisowy)
#include "tst_plikserwisowy.moc"
