// Undo in the discount table: Ctrl+Z with the focus in the table brings the whole table back
// to its state before the last completed edit of a field; a card read, a file load and a card
// write leave nothing to go back to. Real key events on the offscreen platform.

#include "czytniktestowy.h"
#include "tst_strona_pomoc.h"

#include "service/karta/plikserwisowy.h"

#include <QTemporaryDir>

namespace {

// Types into a field the focus is brought to as the keyboard brings it, then leaves it.
void wpiszIZostaw(const StronaTestowa& s, SpinField* f, const QString& tekst)
{
    if (s.fokus() == f)
        s.lista()->setFocus(Qt::TabFocusReason);
    f->setFocus(Qt::TabFocusReason); // selects the whole text
    QTest::keyClicks(f, tekst);
    s.lista()->setFocus(Qt::TabFocusReason);
}

void ctrlZ(QWidget* w)
{
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
}

} // namespace

class TestCofanieTabeli : public QObject
{
    Q_OBJECT

private slots:
    void cofaCalaTabeleKrokPoKroku();
    void cofaEdycjeWToku();
    void edycjaBezZmianyNieJestKrokiem();
    void tylkoZFokusemWTabeli();
    void czyszczenie_data();
    void czyszczenie();
};

void TestCofanieTabeli::cofaCalaTabeleKrokPoKroku()
{
    StronaTestowa s;
    QVERIFY(s.pokaz());
    QList<TabelaRabatow> stany{s.strona.tabela()};
    wpiszIZostaw(s, s.sp(0), "1000");
    stany << s.strona.tabela();
    wpiszIZostaw(s, s.spr(0), "5");
    stany << s.strona.tabela();
    wpiszIZostaw(s, s.sp(1), "5000");
    stany << s.strona.tabela();
    wpiszIZostaw(s, s.spr(1), "7");
    stany << s.strona.tabela();
    // One keystroke in an earlier end clears every later row.
    wpiszIZostaw(s, s.sp(0), "0");
    QVERIFY(!s.sp(1)->isEnabled());
    QCOMPARE(s.sp(2)->text(), QStringLiteral("0"));

    s.sp(0)->setFocus(Qt::MouseFocusReason);
    for (int poziom = int(stany.size()) - 1; poziom >= 0; --poziom) {
        ctrlZ(s.fokus());
        QCOMPARE(s.strona.tabela(), stany[poziom]);
        const QString blad = bladTabeli(s);
        QVERIFY2(blad.isEmpty(), qPrintable(blad));
    }
    // Nothing more to go back to.
    ctrlZ(s.fokus());
    QCOMPARE(s.strona.tabela(), stany.front());
    // What the table shows: ends, percents, enabled rows, limits.
    QCOMPARE(s.sp(0)->text(), QStringLiteral("999999999"));
    QVERIFY(!s.sp(1)->isEnabled());
    QVERIFY(s.prompts.boxes.isEmpty());
}

void TestCofanieTabeli::cofaEdycjeWToku()
{
    // An edit not yet left goes back at once; the one before it next.
    StronaTestowa s;
    QVERIFY(s.pokaz());
    const TabelaRabatow start = s.strona.tabela();
    wpiszIZostaw(s, s.sp(0), "1000");
    const TabelaRabatow poPierwszej = s.strona.tabela();
    s.sp(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(s.sp(1), "4000");

    QCOMPARE(s.p(2)->text(), QStringLiteral("4001"));
    ctrlZ(s.sp(1));
    QCOMPARE(s.strona.tabela(), poPierwszej);
    QCOMPARE(s.fokus(), s.sp(1));
    ctrlZ(s.sp(1));
    QCOMPARE(s.strona.tabela(), start);
}

void TestCofanieTabeli::edycjaBezZmianyNieJestKrokiem()
{
    // Walking the table with Enter, or typing the value a field holds, changes nothing and
    // leaves nothing to undo.
    StronaTestowa s;
    QVERIFY(s.pokaz());
    wpiszIZostaw(s, s.sp(0), "1000");
    const TabelaRabatow poEdycji = s.strona.tabela();
    s.sp(0)->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(s.fokus(), Qt::Key_Return);
    QCOMPARE(s.fokus(), s.sp(2)->isEnabled() ? static_cast<QWidget*>(s.sp(2)) : s.lista());
    wpiszIZostaw(s, s.sp(0), "1000");
    s.sp(1)->setFocus(Qt::TabFocusReason);
    ctrlZ(s.sp(1));
    QVERIFY(s.strona.tabela() != poEdycji);
    QCOMPARE(s.sp(0)->text(), QStringLiteral("999999999"));
}

void TestCofanieTabeli::tylkoZFokusemWTabeli()
{
    // Ctrl+Z elsewhere on the page leaves the table alone.
    StronaTestowa s;
    QVERIFY(s.pokaz());
    wpiszIZostaw(s, s.sp(0), "1000");
    const TabelaRabatow poEdycji = s.strona.tabela();
    for (const char* nazwa : {"sePrzelicz", "seRekord", "sePunkt"}) {
        auto* pole = s.pole<SpinField>(QString::fromLatin1(nazwa));
        pole->setFocus(Qt::TabFocusReason);
        ctrlZ(pole);
        QCOMPARE(s.strona.tabela(), poEdycji);
    }
    s.lista()->setFocus();
    ctrlZ(s.lista());
    QCOMPARE(s.strona.tabela(), poEdycji);
}

void TestCofanieTabeli::czyszczenie_data()
{
    QTest::addColumn<QString>("procedura");
    QTest::newRow("odczyt karty") << "odczyt karty";
    QTest::newRow("zapis karty") << "zapis karty";
    QTest::newRow("odczyt pliku") << "odczyt pliku";
    QTest::newRow("przywrócenie po zapisie") << "przywrócenie po zapisie";
}

void TestCofanieTabeli::czyszczenie()
{
    // After a card read, a card write, a file load or the page put back as a write left it,
    // Ctrl+Z finds nothing to go back to.
    QFETCH(QString, procedura);
    QTemporaryDir katalog;
    NazwaPlikuSerwisowego = katalog.filePath(QStringLiteral("serwis.txt"));
    CzytnikTestowy czytnik(VirtualReader::sampleServiceCard());
    StronaSerwisowa strona(czytnik.link, czytnik.prompts);
    strona.przygotujTabeleRabatow(1);
    strona.przygotujBazePrezentow();
    QVERIFY(strona.ZapisPlikuSerwisowego() == 0);
    strona.show();
    strona.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&strona));
    auto* sp0 = strona.findChild<SpinField*>(QStringLiteral("sp0"));
    auto* sp1 = strona.findChild<SpinField*>(QStringLiteral("sp1"));
    strona.findChild<QTreeWidget*>(QStringLiteral("lvBaza"))->setFocus();
    sp0->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(sp0, "1000");
    sp1->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(sp1, "3000");
    sp0->setFocus(Qt::TabFocusReason);
    QCOMPARE(strona.findChild<QLineEdit*>(QStringLiteral("p2"))->text(), QStringLiteral("3001"));

    if (procedura == "odczyt karty")
        QCOMPARE(strona.OdczytKartySerwisowej(), 0);
    else if (procedura == "zapis karty")
        QCOMPARE(strona.ZapisKartySerwisowej(), 0);
    else if (procedura == "przywrócenie po zapisie") {
        // Between the write and its read-back the card's row 1 changes: the read shows it.
        QCOMPARE(strona.ZapisKartySerwisowej(), 0);
        VirtualCard zmieniona = czytnik.reader.card();
        zmieniona.service.rowEnd[0] = 2000;
        czytnik.reader.insertCard(zmieniona);
        QCOMPARE(strona.OdczytKartySerwisowej(), 0);
        QCOMPARE(sp0->text(), QStringLiteral("2000"));
        strona.przywrocPoZapisie();
        QCOMPARE(sp0->text(), QStringLiteral("1000"));
    } else
        QCOMPARE(strona.OdczytPlikuSerwisowego(), 1);
    const TabelaRabatow po = strona.tabela();
    for (QWidget* w : {static_cast<QWidget*>(sp0), static_cast<QWidget*>(sp1)}) {
        if (!w->isEnabled())
            continue;
        w->setFocus(Qt::TabFocusReason);
        ctrlZ(w);
        QCOMPARE(strona.tabela(), po);
    }
    strona.close();
    NazwaPlikuSerwisowego.clear();
}

QTEST_MAIN(TestCofanieTabeli)
#include "tst_cofanietabeli.moc"
