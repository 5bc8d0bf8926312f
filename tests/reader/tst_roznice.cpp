// The lines about differences: one per field, at most the number asked for, the rest counted.
#include "reader/roznice.h"

#include <QTest>

// Checks the text of a single difference and the list built from many. The list test generates
// numbered differences, joins them through listaRoznic with a limit of 10 and compares the line
// count with the first and last lines.
class TestRoznice : public QObject
{
    Q_OBJECT

private slots:
    void opis()
    {
        const Roznica r{QStringLiteral("Numer karty"), QStringLiteral("1234"),
                        QStringLiteral("1235")};
        QCOMPARE(opisRoznicy(r, kZapisano), "Numer karty: zapisano 1234, na karcie 1235");
        QCOMPARE(opisRoznicy(r, kWPliku), "Numer karty: w pliku 1234, na karcie 1235");
        // A null string still gets its pair of quotation marks, so an empty value stays visible.
        QCOMPARE(wCudzyslowie(QString()), "„”");
        QCOMPARE(takNie(true), "tak");
        QCOMPARE(takNie(false), "nie");
    }

    void lista_data()
    {
        QTest::addColumn<int>("ile");
        QTest::addColumn<int>("linii");
        QTest::addColumn<QString>("ostatnia");
        QTest::newRow("brak") << 0 << 0 << QString();
        QTest::newRow("jedna") << 1 << 1 << "Prezent 1: zapisano 1, na karcie 0";
        QTest::newRow("dziesiec") << 10 << 10 << "Prezent 10: zapisano 10, na karcie 0";
        // The summary comes on top of the ten lines, so 11 differences also take 11 lines: ten
        // shown and one counted.
        QTest::newRow("jedenascie") << 11 << 11 << "… i 1 innych";
        QTest::newRow("trzysta") << 300 << 11 << "… i 290 innych";
    }
    void lista()
    {
        QFETCH(int, ile);
        QFETCH(int, linii);
        QFETCH(QString, ostatnia);
        Roznice roznice;
        for (int i = 1; i <= ile; ++i)
            roznice.append({QStringLiteral("Prezent %1").arg(i), QString::number(i), "0"});
        const QString lista = listaRoznic(roznice, kZapisano, 10);
        // Splitting an empty string gives one empty element, which would count as a line, so the
        // empty list is handled apart.
        const QStringList l = lista.isEmpty() ? QStringList() : lista.split(QLatin1Char('\n'));
        QCOMPARE(l.size(), linii);
        if (linii > 0) {
            QCOMPARE(l.first(), "Prezent 1: zapisano 1, na karcie 0");
            QCOMPARE(l.last(), ostatnia);
        }
    }
};

QTEST_GUILESS_MAIN(TestRoznice)
#include "tst_roznice.moc"
