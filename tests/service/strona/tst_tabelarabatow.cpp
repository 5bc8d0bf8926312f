// The discount table: recalculation on every end change, the Enter path and the step.

#include "tst_strona_pomoc.h"

#include <QRandomGenerator>
#include <QRegularExpression>

class TestTabelaRabatow : public QObject
{
    Q_OBJECT

private slots:
    void przeliczenie_data();
    void przeliczenie();
    void wpisywaniePonizejPoprzedniegoKonca();
    void sp9ZawszeDoSzczytu();
    void losoweEdycjeZachowujaKsztaltTabeli();
    void enterPrzechodziDalej_data();
    void enterPrzechodziDalej();
    void enterPrzeniesionyDoListyNieOtwieraEdytora();
    void krok();
    void wartoscWpisanaDoWolnegoWiersza();
};

namespace {
// Fills rows from sp0 on with the ends given, each typed and left.
void ustawKonce(const StronaTestowa& s, const QList<int>& konce)
{
    for (int k = 0; k < konce.size(); ++k)
        s.wpiszIZostaw(s.sp(k), QString::number(konce[k]));
}

// Expectation "name=text", "name+" (enabled), "name-" (disabled), "name>=n" (lower limit).
void sprawdz(const StronaTestowa& s, const QString& oczekiwanie)
{
    const int znak = oczekiwanie.indexOf(QRegularExpression(QStringLiteral("[=+>-]")));
    const QString nazwa = oczekiwanie.left(znak);
    QWidget* w = s.strona.findChild<QWidget*>(nazwa);
    QVERIFY2(w, qPrintable(nazwa));
    const QString reszta = oczekiwanie.mid(znak);
    if (reszta == QLatin1String("+") || reszta == QLatin1String("-")) {
        QVERIFY2(w->isEnabled() == (reszta == QLatin1String("+")), qPrintable(oczekiwanie));
    } else if (reszta.startsWith(QLatin1String(">="))) {
        auto* f = qobject_cast<SpinField*>(w);
        QVERIFY(f);
        QCOMPARE(f->minimum(), reszta.mid(2).toInt());
    } else {
        const QString tekst = reszta.mid(1);
        if (auto* f = qobject_cast<SpinField*>(w))
            QCOMPARE(f->text(), tekst);
        else
            QCOMPARE(qobject_cast<QLineEdit*>(w)->text(), tekst);
    }
}
} // namespace

void TestTabelaRabatow::przeliczenie_data()
{
    // Edits "field=text", each typed and then left; expectations checked after the last edit.
    edycjeTabeli();
}

void TestTabelaRabatow::przeliczenie()
{
    QFETCH(QStringList, edycje);
    QFETCH(QStringList, oczekiwane);
    StronaTestowa s;
    QVERIFY(s.pokaz());
    for (const QString& edycja : edycje) {
        const int rowne = edycja.indexOf(u'=');
        s.wpiszIZostaw(s.pole<SpinField>(edycja.left(rowne)), edycja.mid(rowne + 1));
        const QString blad = bladTabeli(s);
        QVERIFY2(blad.isEmpty(), qPrintable(edycja + ": " + blad));
    }
    for (const QString& o : oczekiwane) {
        sprawdz(s, o);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestTabelaRabatow::wpisywaniePonizejPoprzedniegoKonca()
{
    StronaTestowa s;
    QVERIFY(s.pokaz());
    ustawKonce(s, {1000, 5000});
    s.wpisz(s.sp(2), QStringLiteral("100"));
    // While typing the value counts as typed, below the field's limit.
    QCOMPARE(s.p(3)->text(), QStringLiteral("101"));
    QCOMPARE(s.sp(3)->text(), QStringLiteral("999999999"));
    s.lista()->setFocus();
    QCOMPARE(s.sp(2)->text(), QStringLiteral("5002"));
    QCOMPARE(s.p(3)->text(), QStringLiteral("5003"));
    QCOMPARE(s.sp(3)->minimum(), 5004);
    QCOMPARE(bladTabeli(s), QString());
}

void TestTabelaRabatow::sp9ZawszeDoSzczytu()
{
    StronaTestowa s;
    QVERIFY(s.pokaz());
    ustawKonce(s, {10, 20, 30, 40, 50, 60, 70, 80, 90});
    QVERIFY(s.sp(9)->isEnabled());
    QCOMPARE(s.p(9)->text(), QStringLiteral("91"));
    s.wpisz(s.sp(9), QStringLiteral("5"));
    QCOMPARE(s.sp(9)->text(), QStringLiteral("999999999")); // replaced at once, still typing
    s.wpisz(s.sp(9), QString());
    QCOMPARE(s.sp(9)->text(), QStringLiteral("999999999"));
    s.lista()->setFocus();
    QCOMPARE(bladTabeli(s), QString());
}

void TestTabelaRabatow::losoweEdycjeZachowujaKsztaltTabeli()
{
    StronaTestowa s;
    QVERIFY(s.pokaz());
    QRandomGenerator los(20261215);
    for (int krok = 0; krok < 300; ++krok) {
        const auto [k, tekst] = losowaEdycja(los, s.strona.tabela());
        s.wpiszIZostaw(s.sp(k), tekst);
        const QString blad = bladTabeli(s);
        QVERIFY2(
            blad.isEmpty(),
            qPrintable(
                QStringLiteral("edit %1: sp%2 := \"%3\": %4").arg(krok).arg(k).arg(tekst, blad)));
    }
}

void TestTabelaRabatow::enterPrzechodziDalej_data()
{
    QTest::addColumn<int>("wierszy"); // rows in use
    QTest::addColumn<QString>("skad");
    QTest::addColumn<QString>("dokad");
    QTest::newRow("sp0 -> spr0") << 4 << "sp0"
                                 << "spr0";
    QTest::newRow("spr0 -> sp1") << 4 << "spr0"
                                 << "sp1";
    QTest::newRow("spr2 -> sp3") << 4 << "spr2"
                                 << "sp3";
    QTest::newRow("sp3 -> spr3") << 4 << "sp3"
                                 << "spr3";
    QTest::newRow("spr3 -> lvBaza (row 5 free)") << 4 << "spr3"
                                                 << "lvBaza";
    QTest::newRow("spr0 alone -> lvBaza") << 1 << "spr0"
                                          << "lvBaza";
    QTest::newRow("spr8 -> sp9") << 10 << "spr8"
                                 << "sp9";
    QTest::newRow("spr9 -> lvBaza") << 10 << "spr9"
                                    << "lvBaza";
}

void TestTabelaRabatow::enterPrzechodziDalej()
{
    QFETCH(int, wierszy);
    QFETCH(QString, skad);
    QFETCH(QString, dokad);
    StronaTestowa s;
    QVERIFY(s.pokaz());
    QList<int> konce;
    for (int k = 0; k + 1 < wierszy; ++k)
        konce << (k + 1) * 100;
    ustawKonce(s, konce);
    auto* pole = s.pole<SpinField>(skad);
    pole->setFocus();
    const QString przed = pole->text();
    QTest::keyClick(pole, Qt::Key_Return);
    QCOMPARE(s.fokus()->objectName(), dokad);
    QCOMPARE(pole->text(), przed); // Enter is never typed into the field
}

void TestTabelaRabatow::enterPrzeniesionyDoListyNieOtwieraEdytora()
{
    StronaTestowa s;
    QVERIFY(s.pokaz());
    s.spr(0)->setFocus();
    QTest::keyPress(s.spr(0), Qt::Key_Return);
    QCOMPARE(s.fokus(), s.lista());
    // The release lands where the focus now is: the list must not take it as its own Enter.
    QTest::keyRelease(s.lista(), Qt::Key_Return);
    QCOMPARE(s.fokus(), s.lista());
}

void TestTabelaRabatow::krok()
{
    StronaTestowa s;
    QVERIFY(s.pokaz());
    s.strona.ustawKrok(50);
    s.wpisz(s.sp(0), QStringLiteral("1000"));
    QTest::keyClick(s.sp(0), Qt::Key_Up);
    QCOMPARE(s.sp(0)->text(), QStringLiteral("1050"));
    QCOMPARE(s.p(1)->text(), QStringLiteral("1051"));
    QTest::keyClick(s.sp(0), Qt::Key_Down);
    QTest::keyClick(s.sp(0), Qt::Key_Down);
    QCOMPARE(s.sp(0)->text(), QStringLiteral("950"));
    s.wpisz(s.sp(0), QStringLiteral("30"));
    QTest::keyClick(s.sp(0), Qt::Key_Down);
    QCOMPARE(s.sp(0)->text(), QStringLiteral("0"));
    QVERIFY(!s.sp(1)->isEnabled());
    // Ends, point value and gift price follow the step; percentages and the record keep 1.
    for (const char* nazwa : {"sp9", "sePrzelicz", "sePunkt"})
        QCOMPARE(s.pole<SpinField>(nazwa)->singleStep(), 50);
    for (const char* nazwa : {"spr0", "spr9", "seRekord"})
        QCOMPARE(s.pole<SpinField>(nazwa)->singleStep(), 1);
    // The start-up preparation replaces the designed step of sp0 with the setting.
    StronaTestowa t(false);
    t.strona.przygotujTabeleRabatow(7);
    QCOMPARE(t.sp(0)->singleStep(), 7);
    QCOMPARE(t.sp(0)->minimum(), 0);
}

void TestTabelaRabatow::wartoscWpisanaDoWolnegoWiersza()
{
    // Card reads and file loads set ends into free rows from code; the rule looks only at
    // the value set.
    StronaTestowa s;
    s.sp(3)->setValue(500);
    QCOMPARE(s.p(4)->text(), QStringLiteral("501"));
    QVERIFY(s.sp(4)->isEnabled());
    QCOMPARE(s.sp(4)->text(), QStringLiteral("999999999"));
    s.sp(3)->setValue(0);
    QVERIFY(!s.sp(4)->isEnabled());
    QCOMPARE(s.p(4)->text(), QStringLiteral("0"));
    // A disabled sp9 ends as 0 when sp8 ends the table, as the top otherwise.
    s.sp(8)->setValue(700);
    QVERIFY(s.sp(9)->isEnabled());
    QCOMPARE(s.sp(9)->text(), QStringLiteral("999999999"));
    s.sp(9)->setEnabled(false);
    s.sp(9)->setText(QStringLiteral("123"));
    QCOMPARE(s.sp(9)->text(), QStringLiteral("999999999"));
    QVERIFY(!s.sp(9)->isEnabled());
    s.sp(8)->setValue(0);
    QVERIFY(!s.sp(9)->isEnabled());
    s.sp(9)->setText(QStringLiteral("123"));
    QCOMPARE(s.sp(9)->text(), QStringLiteral("0"));
    QVERIFY(!s.sp(9)->isEnabled());
}

QTEST_MAIN(TestTabelaRabatow)
#include "tst_tabelarabatow.moc"
