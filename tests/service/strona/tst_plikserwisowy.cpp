// Saving the service page to its data file and loading it back through the page: the
// overwrite question, what reaches the widgets, the focus, and the page's requests to be shown.

#include "recordingprompts.h"
#include "tst_strona_pomoc.h"

#include "service/karta/plikserwisowy.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString Pytanie = QStringLiteral(" Czy nadpisać istniejący plik?");

// The prepared page, the data file in a fresh folder, the page's requests to be shown.
struct Stanowisko : StronaTestowa
{
    Stanowisko()
    {
        NazwaPlikuSerwisowego = sciezka();
        QObject::connect(&strona, &StronaSerwisowa::uaktywnijStrone,
                         [this] { prosby << "uaktywnij"; });
        QObject::connect(&strona, &StronaSerwisowa::przywrocStrone,
                         [this] { prosby << "przywroc"; });
    }
    ~Stanowisko() { NazwaPlikuSerwisowego.clear(); }

    [[nodiscard]] QString sciezka() const { return katalog.filePath(QStringLiteral("serwis.txt")); }

    SpinField* se(const char* nazwa) const { return pole<SpinField>(QLatin1String(nazwa)); }
    QCheckBox* cb(int n) const { return pole<QCheckBox>("cb" + QString::number(n)); }
    QTreeWidgetItem* prezent(int i) const { return lista()->topLevelItem(i); }

    // Everything the file routines can touch.
    QStringList migawka() const
    {
        QStringList out;
        for (int n = 0; n < 10; ++n) {
            out << p(n)->text() << sp(n)->text() << spr(n)->text()
                << QString::number(sp(n)->isEnabled()) << QString::number(spr(n)->isEnabled())
                << QString::number(sp(n)->minimum());
        }
        out << se("sePrzelicz")->text() << se("seRekord")->text();
        for (int n : {1, 2, 3, 4, 6})
            out << QString::number(cb(n)->isChecked());
        for (int i = 0; i < 300; ++i)
            out << prezent(i)->text(1);
        return out;
    }

    void zapiszTekst(const QByteArray& tekst) const
    {
        QFile f(sciezka());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(tekst);
    }
    [[nodiscard]] QByteArray tekstPliku() const
    {
        QFile f(sciezka());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir katalog;
    QStringList prosby;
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
    sekcja("rabaty", "poz0=300\r\nproc0=4\r\npoz1=999999999\r\nproc1=8\r\n");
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
    void odczytNiepelny_data();
    void odczytNiepelny();
};

void TestPlikSerwisowy::zapisNowegoPliku()
{
    Stanowisko s;
    s.se("sePrzelicz")->setValue(10);
    s.sp(0)->setValue(100);
    s.spr(1)->setText(QStringLiteral("-"));
    s.prezent(1)->setText(1, "abc");
    s.cb(6)->setChecked(true);
    s.se("seRekord")->setText(QStringLiteral("x"));
    s.cb(2)->setChecked(false);

    QCOMPARE(s.strona.ZapisPlikuSerwisowego(), 0);
    QVERIFY(s.prompts.boxes.isEmpty());

    // Spin fields as their values, gifts as their texts, check boxes as 1 or 0.
    const QByteArray tekst = s.tekstPliku();
    for (const char* wpis :
         {"[przelicznik]\r\npunkt=10\r\n", "poz0=100\r\n", "poz1=999999999\r\nproc1=0\r\n",
          "prez1=abc\r\n", "[konfig]\r\nrabat=1\r\naktywny_rekord=0\r\n",
          "[rozkaz]\r\nprezenty=1\r\nrabaty=0\r\n"})
        QVERIFY2(tekst.contains(wpis), wpis);
    // The page is not changed by a save.
    QCOMPARE(s.spr(1)->text(), QStringLiteral("-"));
    QCOMPARE(s.se("seRekord")->text(), QStringLiteral("x"));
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
    s.prompts.yesNoAnswers = {tak ? Prompts::Answer::Yes : Prompts::Answer::No};

    QCOMPARE(s.strona.ZapisPlikuSerwisowego(), wynik);

    QCOMPARE(s.prompts.boxes.size(), 1);
    const RecordingPrompts::Box& box = s.prompts.boxes.first();
    QCOMPARE(box.caption, QStringLiteral("Uwaga"));
    QCOMPARE(box.text, Pytanie);
    QCOMPARE(box.icon, Prompts::Icon::Question);
    QCOMPARE(box.buttons, Prompts::Buttons::YesNo);

    const QByteArray nowy = s.tekstPliku();
    if (wynik != 0) {
        QCOMPARE(nowy, stary);
        return;
    }
    QVERIFY(nowy.startsWith("[inne]\r\nx=1\r\n[rabaty]\r\npoz0=999999999\r\n"));
}

void TestPlikSerwisowy::zapisNieudany_data()
{
    QTest::addColumn<QString>("gdzie");
    QTest::addColumn<int>("pytan"); // an existing file is asked about first

    QTest::newRow("plik tylko do odczytu") << "plik" << 1;
    QTest::newRow("folder tylko do odczytu") << "folder" << 1;
    QTest::newRow("system plikow tylko do odczytu") << "/proc/version" << 1;
    QTest::newRow("brak folderu") << "brak" << 0;
    QTest::newRow("brak nazwy") << "" << 0;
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
    QTEST(int(s.prompts.boxes.size()), "pytan");
}

void TestPlikSerwisowy::odczytPelny()
{
    Stanowisko s;
    QVERIFY(s.pokaz());
    s.zapiszTekst(plikSerwisowy());
    s.spr(5)->setValue(9);

    QCOMPARE(s.strona.OdczytPlikuSerwisowego(), 1);

    QCOMPARE(s.se("sePrzelicz")->text(), QStringLiteral("25"));
    QCOMPARE(s.sp(0)->text(), QStringLiteral("300"));
    QCOMPARE(s.spr(0)->text(), QStringLiteral("4"));
    QCOMPARE(s.p(1)->text(), QStringLiteral("301"));
    QCOMPARE(s.sp(1)->text(), QStringLiteral("999999999"));
    QCOMPARE(s.spr(1)->text(), QStringLiteral("8"));
    // The load enables every row's fields, free rows too, and sets every percent.
    for (int n = 0; n < 10; ++n) {
        QVERIFY(s.sp(n)->isEnabled());
        QVERIFY(s.spr(n)->isEnabled());
        QVERIFY(!s.p(n)->isEnabled());
    }
    QCOMPARE(s.spr(5)->text(), QStringLiteral("0"));
    for (int i = 0; i < 300; ++i)
        QCOMPARE(s.prezent(i)->text(1), QString::number(i * 3));
    QVERIFY(!s.cb(6)->isChecked());
    QCOMPARE(s.se("seRekord")->text(), QStringLiteral("6"));
    QCOMPARE(QList<bool>({s.cb(1)->isChecked(), s.cb(2)->isChecked(), s.cb(3)->isChecked(),
                          s.cb(4)->isChecked()}),
             QList<bool>({false, true, false, true}));

    // The focus ends in the last percent; the page asked to be shown while it was set.
    QWidget* fokus = s.strona.focusWidget();
    QVERIFY(fokus == s.spr(9) || s.spr(9)->isAncestorOf(fokus));
    QCOMPARE(s.prosby, (QStringList{"uaktywnij", "przywroc"}));
    QVERIFY(s.prompts.boxes.isEmpty());
}

void TestPlikSerwisowy::odczytNiepelny_data()
{
    QTest::addColumn<QByteArray>("tekst");

    for (const char* sekcja : {"przelicznik", "rabaty", "prezenty", "konfig", "rozkaz"})
        QTest::addRow("bez %s", sekcja) << plikSerwisowy({QLatin1String(sekcja)});
    QTest::newRow("brak pliku") << QByteArray();
}

void TestPlikSerwisowy::odczytNiepelny()
{
    QFETCH(QByteArray, tekst);

    Stanowisko s;
    if (!tekst.isEmpty())
        s.zapiszTekst(tekst);
    const QStringList przed = s.migawka();

    QCOMPARE(s.strona.OdczytPlikuSerwisowego(), -1);
    QCOMPARE(s.migawka(), przed);
    QVERIFY(s.prosby.isEmpty());
    QVERIFY(s.prompts.boxes.isEmpty());
}

QTEST_MAIN(TestPlikSerwisowy)
#include "tst_plikserwisowy.moc"
