// The discount table model: the recalculation as typing and program settings run it, the spin
// field contract of its fields, the start-up preparation, and the table's shape after random
// edits.

#include "../przypadki.h"

#include <QRegularExpression>

namespace {

constexpr int kSzczyt = 999999999;

// Types into an end as the operator does: the whole text selected, then replaced character
// by character, every keystroke one change of the text. An empty text deletes it.
void wpisz(TabelaRabatow& t, int k, const QString& tekst)
{
    if (tekst.isEmpty()) {
        t.ustawTekstKonca(k, QString());
        return;
    }
    for (qsizetype n = 1; n <= tekst.size(); ++n)
        t.ustawTekstKonca(k, tekst.left(n));
}

// Types and leaves the field: the edit is completed.
void wpiszIZostaw(TabelaRabatow& t, int k, const QString& tekst)
{
    wpisz(t, k, tekst);
    t.opuscKoniec(k);
}

// An edit "sp<k>=text" (typed into an end and left), "spr<k>=text" (into a percent and left).
void edytuj(TabelaRabatow& t, const QString& edycja)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(spr?)(\\d)=(.*)$")).match(edycja);
    QVERIFY2(m.hasMatch(), qPrintable(edycja));
    const int k = m.captured(2).toInt();
    if (m.captured(1) == QLatin1String("sp")) {
        wpiszIZostaw(t, k, m.captured(3));
    } else {
        t.ustawTekstProcentu(k, m.captured(3));
        t.opuscProcent(k);
    }
}

// Expectation "name=text", "name+" (enabled), "name-" (disabled), "name>=n" (lower limit),
// for p<k>, sp<k> and spr<k>.
void sprawdz(const TabelaRabatow& t, const QString& oczekiwanie)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(p|sp|spr)(\\d)(=|\\+|-|>=)(.*)$")).match(oczekiwanie);
    QVERIFY2(m.hasMatch(), qPrintable(oczekiwanie));
    const TabelaRabatow::Wiersz& w = t.wiersz(m.captured(2).toInt());
    const QString rodzaj = m.captured(1);
    const QString znak = m.captured(3);
    if (rodzaj == QLatin1String("p")) {
        QVERIFY2(znak == QLatin1String("="), qPrintable(oczekiwanie));
        QCOMPARE(w.poczatek, m.captured(4));
        return;
    }
    const PoleLiczbowe& pole = rodzaj == QLatin1String("sp") ? w.koniec : w.procent;
    if (znak == QLatin1String("="))
        QCOMPARE(pole.tekst, m.captured(4));
    else if (znak == QLatin1String(">="))
        QCOMPARE(pole.min, m.captured(4).toInt());
    else
        QVERIFY2(pole.wlaczone == (znak == QLatin1String("+")), qPrintable(oczekiwanie));
}

} // namespace

class TestModelTabeliRabatow : public QObject
{
    Q_OBJECT

private slots:
    void stanPoczatkowy();
    void przygotowanie();
    void edycje_data();
    void edycje();
    void kazdyZnakPrzelicza();
    void wpisywaniePonizejPoprzedniegoKonca();
    void sp9ZawszeDoSzczytu();
    void ustawianieZProgramu_data();
    void ustawianieZProgramu();
    void czyszczenieKonczySieNaZerze();
    void poleLiczbowe_data();
    void poleLiczbowe();
    void losoweEdycjeZachowujaKsztaltTabeli_data();
    void losoweEdycjeZachowujaKsztaltTabeli();
};

void TestModelTabeliRabatow::stanPoczatkowy()
{
    const TabelaRabatow t;
    QCOMPARE(bladTabeli(t), QString());
    for (int k = 0; k < 10; ++k) {
        const TabelaRabatow::Wiersz& w = t.wiersz(k);
        QCOMPARE(w.poczatek, QStringLiteral("0"));
        QCOMPARE(w.koniec.tekst, k == 0 ? QStringLiteral("999999999") : QStringLiteral("0"));
        QCOMPARE(w.procent.tekst, QStringLiteral("0"));
        QCOMPARE(w.koniec.wlaczone, k == 0);
        QCOMPARE(w.procent.wlaczone, k == 0);
        QCOMPARE(w.koniec.min, 0);
        QCOMPARE(w.koniec.max, kSzczyt);
    }
}

void TestModelTabeliRabatow::przygotowanie()
{
    // From the page as designed (row 1's end 1..999999999, rows 2 to 10 disabled) ...
    TabelaRabatow::Wiersze projekt;
    projekt[0].koniec = {QStringLiteral("0"), 1, kSzczyt, true};
    projekt[0].procent.wlaczone = true;
    TabelaRabatow t(projekt);
    t.przygotuj();
    QCOMPARE(t, TabelaRabatow());

    // ... and from a table with every row in use, whose first text change clears the rest.
    TabelaRabatow pelna;
    for (int k = 0; k < 9; ++k) {
        wpiszIZostaw(pelna, k, QString::number(10 * (k + 1)));
        pelna.ustawProcent(k, k + 1);
    }
    QVERIFY(pelna.wiersz(9).koniec.wlaczone);
    pelna.przygotuj();
    QCOMPARE(pelna, TabelaRabatow());
}

void TestModelTabeliRabatow::edycje_data()
{
    edycjeTabeli();
    QTest::newRow("not a number in sp1 reads sp0 + 2")
        << QStringList{"sp0=1000", "sp1=-"} << QStringList{"sp1=-", "p2=1003", "sp2+"};
    QTest::newRow("percent below its limit is clamped on leaving, no number stays")
        << QStringList{"spr0=-5", "sp0=10", "spr1=-"} << QStringList{"spr0=0", "spr1=-"};
}

void TestModelTabeliRabatow::edycje()
{
    QFETCH(QStringList, edycje);
    QFETCH(QStringList, oczekiwane);
    TabelaRabatow t;
    for (const QString& edycja : edycje) {
        edytuj(t, edycja);
        const QString blad = bladTabeli(t);
        QVERIFY2(blad.isEmpty(), qPrintable(edycja + ": " + blad));
    }
    for (const QString& o : oczekiwane) {
        sprawdz(t, o);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestModelTabeliRabatow::kazdyZnakPrzelicza()
{
    // While 1000 is typed into sp0 the rows follow every keystroke: "1" already opens row 2.
    TabelaRabatow t;
    t.ustawTekstKonca(0, QStringLiteral("1"));
    QCOMPARE(t.wiersz(1).poczatek, QStringLiteral("2"));
    QCOMPARE(t.wiersz(1).koniec.min, 3);
    t.ustawTekstKonca(0, QStringLiteral("10"));
    QCOMPARE(t.wiersz(1).poczatek, QStringLiteral("11"));
    // The text that the field already shows is no change: nothing runs.
    TabelaRabatow przed = t;
    przed.ustawPoczatek(1, QStringLiteral("x"));
    TabelaRabatow po = przed;
    po.ustawTekstKonca(0, QStringLiteral("10"));
    QCOMPARE(po, przed);
}

void TestModelTabeliRabatow::wpisywaniePonizejPoprzedniegoKonca()
{
    TabelaRabatow t;
    wpiszIZostaw(t, 0, QStringLiteral("1000"));
    wpiszIZostaw(t, 1, QStringLiteral("5000"));
    wpisz(t, 2, QStringLiteral("100"));
    // While typing the value counts as typed, below the field's limit.
    QCOMPARE(t.wiersz(2).koniec.tekst, QStringLiteral("100"));
    QCOMPARE(t.wiersz(3).poczatek, QStringLiteral("101"));
    QCOMPARE(t.wiersz(3).koniec.tekst, QStringLiteral("999999999"));
    t.opuscKoniec(2);
    QCOMPARE(t.wiersz(2).koniec.tekst, QStringLiteral("5002"));
    QCOMPARE(t.wiersz(3).poczatek, QStringLiteral("5003"));
    QCOMPARE(t.wiersz(3).koniec.min, 5004);
    QCOMPARE(bladTabeli(t), QString());
}

void TestModelTabeliRabatow::sp9ZawszeDoSzczytu()
{
    TabelaRabatow t;
    for (int k = 0; k < 9; ++k)
        wpiszIZostaw(t, k, QString::number(10 * (k + 1)));
    QVERIFY(t.wiersz(9).koniec.wlaczone);
    QCOMPARE(t.wiersz(9).poczatek, QStringLiteral("91"));
    // Replaced at once, while still typing.
    t.ustawTekstKonca(9, QStringLiteral("5"));
    QCOMPARE(t.wiersz(9).koniec.tekst, QStringLiteral("999999999"));
    t.ustawTekstKonca(9, QString());
    QCOMPARE(t.wiersz(9).koniec.tekst, QStringLiteral("999999999"));
    t.opuscKoniec(9);
    QCOMPARE(bladTabeli(t), QString());
}

void TestModelTabeliRabatow::ustawianieZProgramu_data()
{
    // Card reads and file loads set ends into free rows too; the rule looks only at the value.
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("wartosc");
    QTest::addColumn<QStringList>("oczekiwane");

    QTest::newRow("500 into free sp3 opens row 5")
        << 3 << 500 << QStringList{"sp3=500", "sp3-", "p4=501", "sp4+", "sp4=999999999", "spr4+"};
    QTest::newRow("0 into free sp3 clears row 5") << 3 << 0 << QStringList{"sp4-", "p4=0"};
    QTest::newRow("free sp9 with free sp8 ends at 0") << 9 << 123 << QStringList{"sp9=0", "sp9-"};
    QTest::newRow("700 into free sp8 opens row 10")
        << 8 << 700 << QStringList{"p9=701", "sp9+", "sp9=999999999", "sp9>=702"};
    QTest::newRow("above the top clamps") << 0 << 2000000000 << QStringList{"sp0=999999999"};
    QTest::newRow("negative clamps to 0") << 0 << -7 << QStringList{"sp0=0", "sp1-"};
}

void TestModelTabeliRabatow::ustawianieZProgramu()
{
    QFETCH(int, k);
    QFETCH(int, wartosc);
    QFETCH(QStringList, oczekiwane);
    TabelaRabatow t;
    t.ustawKoniec(k, wartosc);
    for (const QString& o : oczekiwane) {
        sprawdz(t, o);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestModelTabeliRabatow::czyszczenieKonczySieNaZerze()
{
    // Rows 4 and 5 set from the program behind free rows 2 and 3, whose ends show 0.
    TabelaRabatow t;
    t.ustawKoniec(3, 500);
    t.wlaczProcent(1, true);
    t.ustawProcent(1, 7);
    QCOMPARE(t.wiersz(4).koniec.tekst, QStringLiteral("999999999"));

    // 0 in sp0 clears row 2, whose end already showed 0: its percent and start are cleared all
    // the same, and the clearing stops there.
    t.ustawKoniec(0, 0);
    sprawdz(t, QStringLiteral("spr1=0"));
    sprawdz(t, QStringLiteral("spr1-"));
    sprawdz(t, QStringLiteral("sp1-"));
    sprawdz(t, QStringLiteral("sp3=500"));
    sprawdz(t, QStringLiteral("p4=501"));
    sprawdz(t, QStringLiteral("sp4=999999999"));
    sprawdz(t, QStringLiteral("sp4+"));

    // A disabled sp9 ends as 0 when sp8 ends the table, as the top otherwise, and stays
    // disabled.
    t.ustawKoniec(8, 700);
    t.wlaczKoniec(9, false);
    t.ustawTekstKonca(9, QStringLiteral("123"));
    sprawdz(t, QStringLiteral("sp9=999999999"));
    sprawdz(t, QStringLiteral("sp9-"));
    t.ustawKoniec(8, 0);
    t.ustawTekstKonca(9, QStringLiteral("123"));
    sprawdz(t, QStringLiteral("sp9=0"));
    sprawdz(t, QStringLiteral("sp9-"));
}

void TestModelTabeliRabatow::poleLiczbowe_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("wartosc");
    QTest::addColumn<bool>("wGranicach");
    QTest::addColumn<int>("ustawiana");
    QTest::addColumn<QString>("poUstawieniu");

    QTest::newRow("number") << "42" << 0 << 99 << 42 << true << 50 << "50";
    QTest::newRow("empty reads the lower limit") << "" << 5 << 99 << 5 << true << 3 << "5";
    QTest::newRow("minus alone") << "-" << 2 << 9 << 2 << true << 10 << "9";
    QTest::newRow("blanks before") << "  7" << 0 << 9 << 7 << true << 7 << "7";
    QTest::newRow("blank after is no number") << "7 " << 1 << 9 << 1 << true << 0 << "1";
    QTest::newRow("below") << "-3" << 0 << 99 << -3 << false << -3 << "0";
    QTest::newRow("above 32 bits") << "3000000000" << 4 << 99 << 4 << true << 100 << "99";
    QTest::newRow("limits crossed take the lower")
        << "0" << 1000 << 999 << 0 << false << 5 << "1000";
}

void TestModelTabeliRabatow::poleLiczbowe()
{
    QFETCH(QString, tekst);
    QFETCH(int, min);
    QFETCH(int, max);
    PoleLiczbowe pole{tekst, min, max};
    QTEST(pole.wartosc(), "wartosc");
    QTEST(pole.wGranicach(), "wGranicach");
    QFETCH(int, ustawiana);
    pole.ustawWartosc(ustawiana);
    QTEST(pole.tekst, "poUstawieniu");
}

void TestModelTabeliRabatow::losoweEdycjeZachowujaKsztaltTabeli_data()
{
    QTest::addColumn<quint32>("ziarno");
    for (quint32 ziarno : {20261215u, 1u, 7u, 424242u, 99u, 31337u, 5u, 8080u})
        QTest::addRow("seed %u", ziarno) << ziarno;
}

void TestModelTabeliRabatow::losoweEdycjeZachowujaKsztaltTabeli()
{
    QFETCH(quint32, ziarno);
    TabelaRabatow t;
    QRandomGenerator los(ziarno);
    for (int krok = 0; krok < 1000; ++krok) {
        LosowaEdycja e = losowaEdycja(los, t);
        // Now and then a negative end, and a percent typed as any two characters may be.
        if (los.bounded(10) == 0)
            e.tekst = QString::number(-los.bounded(1000));
        if (los.bounded(4) == 0) {
            t.ustawTekstProcentu(e.k, QString::number(los.bounded(-9, 100)));
            t.opuscProcent(e.k);
        }
        wpiszIZostaw(t, e.k, e.tekst);
        const QString blad = bladTabeli(t);
        QVERIFY2(blad.isEmpty(), qPrintable(QStringLiteral("edit %1: sp%2 := \"%3\": %4")
                                                .arg(krok)
                                                .arg(e.k)
                                                .arg(e.tekst, blad)));
        // From any state the edits reach, the start-up preparation gives the start state.
        if (krok % 97 == 0) {
            TabelaRabatow kopia = t;
            kopia.przygotuj();
            QCOMPARE(kopia, TabelaRabatow());
        }
    }
}

QTEST_GUILESS_MAIN(TestModelTabeliRabatow)
#include "tst_tabelarabatow.moc"
