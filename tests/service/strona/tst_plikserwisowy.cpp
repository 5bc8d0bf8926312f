// Saving the service page to its data file and loading it back through the page: the
// overwrite question, what reaches the widgets, the focus, and the page's requests to be shown.

#include "tst_strona_pomoc.h"

#include "plainuser.h"
#include "service/karta/plikserwisowy.h"

namespace {

// Drives the service page's save and load against a real file in a temporary folder. Each test
// builds its own bench, which points the global NazwaPlikuSerwisowego at that folder, sets fields
// directly, calls the page's routine, then compares the return code, the file's bytes, the fields
// and the recorded boxes. Success is 0 for a save but 1 for a load, and -1 means failure or
// refusal for both. A refused save must leave the old file as it was, and a failed load must leave
// the page as it was.
const QString kPytanie = QStringLiteral(" Czy nadpisać istniejący plik?");

// The prepared page, the data file in a fresh folder, the page's requests to be shown.
struct Stanowisko : StronaTestowa
{
    Stanowisko()
    {
        // The base class and katalog are built before this body runs, so the page is prepared and
        // the folder exists when the path is taken.
        NazwaPlikuSerwisowego = sciezka();
        // Both signals append to one list, so a test can check their order as well as their
        // number.
        QObject::connect(&strona, &StronaSerwisowa::uaktywnijStrone,
                         [this] { prosby << "uaktywnij"; });
        QObject::connect(&strona, &StronaSerwisowa::przywrocStrone,
                         [this] { prosby << "przywroc"; });
    }
    // The name is a global that outlives the bench, while its folder is removed with katalog;
    // clearing it keeps a later bench from inheriting a dead path.
    ~Stanowisko() { NazwaPlikuSerwisowego.clear(); }

    [[nodiscard]] QString sciezka() const { return katalog.filePath(QStringLiteral("serwis.txt")); }

    SpinField* se(const char* nazwa) const { return pole<SpinField>(QLatin1String(nazwa)); }
    QCheckBox* cb(int n) const { return pole<QCheckBox>("cb" + QString::number(n)); }
    QTreeWidgetItem* prezent(int i) const { return lista()->topLevelItem(i); }

    // Everything the file routines can touch.
    QStringList migawka() const
    {
        // The order is fixed: 10 rows of 6 entries, 2 fields, 5 check boxes and 300 gifts, 367
        // strings in all, so two snapshots compare entry by entry.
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

    void zapiszTekst(const QByteArray& tekst) const { zapiszPlik(sciezka(), tekst); }
    [[nodiscard]] QByteArray tekstPliku() const { return trescPliku(sciezka()); }

    QTemporaryDir katalog;
    QStringList prosby;
};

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
    // setText puts in text that is no number, as a half-typed field would hold; the file must get
    // proc1=0 while the field keeps its "-".
    s.spr(1)->setText(QStringLiteral("-"));
    s.prezent(1)->setText(1, "abc");
    s.cb(6)->setChecked(true);
    s.se("seRekord")->setText(QStringLiteral("x"));
    s.cb(2)->setChecked(false);

    QCOMPARE(s.strona.ZapisPlikuSerwisowego(), 0);
    QVERIFY(s.prompts.boxes.isEmpty());

    // Spin fields as their values, gifts as their texts, check boxes as 1 or 0.
    const QByteArray tekst = s.tekstPliku();
    // Each fragment ends with its line break, so poz0=100 cannot match poz0=1000. Those starting
    // with a section header also prove that the key comes first in that section.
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
    // A foreign section, an old value and a comment line show whether the save edits the file in
    // place or writes it anew.
    const QByteArray stary = "[inne]\r\nx=1\r\n[rabaty]\r\npoz0=5\r\n; uwaga\r\n";
    s.zapiszTekst(stary);
    s.prompts.yesNoAnswers = {tak ? Prompts::Answer::Yes : Prompts::Answer::No};

    QCOMPARE(s.strona.ZapisPlikuSerwisowego(), wynik);

    QCOMPARE(s.prompts.boxes.size(), 1);
    const RecordingPrompts::Box& box = s.prompts.boxes.first();
    QCOMPARE(box.caption, QStringLiteral("Uwaga"));
    QCOMPARE(box.text, kPytanie);
    QCOMPARE(box.icon, Prompts::Icon::Question);
    QCOMPARE(box.buttons, Prompts::Buttons::YesNo);

    const QByteArray nowy = s.tekstPliku();
    // On "no" the file must be the same byte for byte.
    if (wynik != 0) {
        QCOMPARE(nowy, stary);
        return;
    }
    // The foreign section stays in front and poz0 changes from 5 to 999999999, the end of the
    // first row on an untouched page. What follows that line is not checked.
    QVERIFY(nowy.startsWith("[inne]\r\nx=1\r\n[rabaty]\r\npoz0=999999999\r\n"));
}

void TestPlikSerwisowy::zapisNieudany_data()
{
    miejscaNieudanegoZapisu();
}

void TestPlikSerwisowy::zapisNieudany()
{
    QFETCH(QString, gdzie);

    Stanowisko s;
    const NieudanyZapis z(gdzie, s.katalog, s.sciezka());
    // Declared after z, so it is destroyed before z, and both go before the folder held by s.
    const PlainUser user(z.wlasne());
    QVERIFY2(user.problem().isEmpty(), qPrintable(user.problem()));
    // Replaces the path set by the bench; the bench's destructor still clears it.
    NazwaPlikuSerwisowego = z.nazwa;

    QCOMPARE(s.strona.ZapisPlikuSerwisowego(), -1);
    QCOMPARE(trescPliku(z.nazwa), z.stary);
    QVERIFY(!QFile::exists(s.katalog.filePath("brak")));
    // An existing file is asked about before the save fails.
    QCOMPARE(s.prompts.boxes.size(), QFileInfo::exists(z.nazwa) ? 1 : 0);
}

void TestPlikSerwisowy::odczytPelny()
{
    Stanowisko s;
    // The focus check at the end needs a shown, active window.
    QVERIFY(s.pokaz());
    s.zapiszTekst(plikSerwisowy());
    // Row 5 is free after this load, since row 1 already reaches 999999999. The stale 9 shows that
    // the load resets such a percent to 0 instead of skipping the row.
    s.spr(5)->setValue(9);

    QCOMPARE(s.strona.OdczytPlikuSerwisowego(), 1);

    QCOMPARE(s.se("sePrzelicz")->text(), QStringLiteral("25"));
    QCOMPARE(s.sp(0)->text(), QStringLiteral("300"));
    QCOMPARE(s.spr(0)->text(), QStringLiteral("4"));
    // The start is not a value of its own but follows from the row above: end 300 gives 301.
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
    // The focus may sit in a child widget inside the spin field, so either the field or a
    // descendant counts.
    QVERIFY(fokus == s.spr(9) || s.spr(9)->isAncestorOf(fokus));
    QCOMPARE(s.prosby, (QStringList{"uaktywnij", "przywroc"}));
    QVERIFY(s.prompts.boxes.isEmpty());
}

void TestPlikSerwisowy::odczytNiepelny_data()
{
    QTest::addColumn<QByteArray>("tekst");

    // Each row leaves out one section, which shows that all five are required.
    for (const char* sekcja : {"przelicznik", "rabaty", "prezenty", "konfig", "rozkaz"})
        QTest::addRow("bez %s", sekcja) << plikSerwisowy({QLatin1String(sekcja)});
    // Empty text stands for no file at all: the test then skips writing it.
    QTest::newRow("brak pliku") << QByteArray();
}

void TestPlikSerwisowy::odczytNiepelny()
{
    QFETCH(QByteArray, tekst);

    Stanowisko s;
    if (!tekst.isEmpty())
        s.zapiszTekst(tekst);
    // Taken before the load, so a load that fills some fields and then fails on a missing section
    // shows up as a difference.
    const QStringList przed = s.migawka();

    QCOMPARE(s.strona.OdczytPlikuSerwisowego(), -1);
    QCOMPARE(s.migawka(), przed);
    QVERIFY(s.prosby.isEmpty());
    QVERIFY(s.prompts.boxes.isEmpty());
}

// The page is made of widgets, so the test needs the QApplication this macro creates.
QTEST_MAIN(TestPlikSerwisowy)
#include "tst_plikserwisowy.moc"
