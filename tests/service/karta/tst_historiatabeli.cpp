// Undo for the discount table, on the model alone: the levels its edits leave, the edit in
// progress, edits that change nothing, the oldest levels going, and clearing.

#include "service/karta/historiatabeli.h"

#include <QTest>

namespace {

// One completed edit of an end: the focus arrives, the text is set, the focus leaves.
void edytujKoniec(HistoriaTabeli& h, TabelaRabatow& t, int k, int v)
{
    h.poczatekEdycji(t);
    t.ustawKoniec(k, v);
    t.opuscKoniec(k);
    h.koniecEdycji(t);
}

} // namespace

class TestHistoriaTabeli : public QObject
{
    Q_OBJECT

private slots:
    void kolejnePoziomy()
    {
        HistoriaTabeli h;
        TabelaRabatow t;
        QList<TabelaRabatow> stany{t};
        edytujKoniec(h, t, 0, 1000);
        stany << t;
        h.poczatekEdycji(t);
        t.ustawProcent(0, 5);
        h.koniecEdycji(t);
        stany << t;
        edytujKoniec(h, t, 1, 5000);
        stany << t;
        edytujKoniec(h, t, 0, 0); // clears every later row
        QCOMPARE(h.poziomy(), 4);

        h.poczatekEdycji(t); // the focus is in the table when Ctrl+Z comes
        for (int poziom = 3; poziom >= 0; --poziom) {
            const auto cofnieta = h.cofnij(t);
            QVERIFY(cofnieta);
            t = *cofnieta;
            QCOMPARE(t, stany[poziom]);
        }
        QVERIFY(!h.cofnij(t));
        QCOMPARE(h.poziomy(), 0);
    }

    void edycjaWToku()
    {
        // Ctrl+Z during an edit that changed the table takes the table back to its start;
        // the next goes a level further; an edit left unchanged leaves no level.
        HistoriaTabeli h;
        TabelaRabatow t;
        const TabelaRabatow start = t;
        edytujKoniec(h, t, 0, 1000);
        const TabelaRabatow poPierwszej = t;
        edytujKoniec(h, t, 0, 1000);
        QCOMPARE(h.poziomy(), 1);

        h.poczatekEdycji(t);
        t.ustawKoniec(1, 4000);
        auto cofnieta = h.cofnij(t);
        QVERIFY(cofnieta);
        QCOMPARE(*cofnieta, poPierwszej);
        t = *cofnieta;
        cofnieta = h.cofnij(t);
        QVERIFY(cofnieta);
        QCOMPARE(*cofnieta, start);
        // The undo in the field leaves no level of its own when the field is left.
        t = *cofnieta;
        h.koniecEdycji(t);
        QCOMPARE(h.poziomy(), 0);
    }

    void najstarszePoziomyOdchodza()
    {
        HistoriaTabeli h;
        TabelaRabatow t;
        for (int i = 1; i <= HistoriaTabeli::kPoziomy + 5; ++i)
            edytujKoniec(h, t, 0, i * 10);
        QCOMPARE(h.poziomy(), HistoriaTabeli::kPoziomy);
        h.poczatekEdycji(t);
        std::optional<TabelaRabatow> ostatnia;
        while (const auto cofnieta = h.cofnij(t)) {
            t = *cofnieta;
            ostatnia = cofnieta;
        }
        QVERIFY(ostatnia);
        QCOMPARE(ostatnia->koniec(0), 50); // before the sixth edit: what the fifth left
    }

    void czyszczenie()
    {
        HistoriaTabeli h;
        TabelaRabatow t;
        edytujKoniec(h, t, 0, 1000);
        h.poczatekEdycji(t);
        t.ustawKoniec(1, 4000); // an edit in progress when a card read sets the table
        TabelaRabatow zKarty;
        zKarty.ustawKoniec(0, 300);
        h.wyczysc(zKarty);
        QCOMPARE(h.poziomy(), 0);
        QVERIFY(!h.cofnij(zKarty));
        // The edit goes on from what the read put in.
        zKarty.ustawKoniec(1, 700);
        const auto cofnieta = h.cofnij(zKarty);
        QVERIFY(cofnieta);
        QCOMPARE(cofnieta->koniec(0), 300);
        QCOMPARE(cofnieta->koniec(1), 999999999);
    }
};

QTEST_GUILESS_MAIN(TestHistoriaTabeli)
#include "tst_historiatabeli.moc"
