// Comparing a service card with what a write sent: the written form (gifts' low 24 bits), the
// lines in field terms in the order of the write, and only what the read got.
#include "service/karta/kartaserwisowa.h"
#include "service/karta/porownanieserwisowe.h"

#include <QTest>

// QTest::addColumn and QFETCH carry values in QVariant, which needs these types declared to the
// meta-type system.
Q_DECLARE_METATYPE(TDaneSerwisowe)
Q_DECLARE_METATYPE(OdczytSerwisowy)

namespace {

// What the write sent: the sample card's kind of content.
TDaneSerwisowe wzor()
{
    TDaneSerwisowe d;
    d.Przelicznik = 10;
    d.Rabaty[0] = {100, 5};
    d.Rabaty[1] = {500, 10};
    d.Rabaty[2] = {999999999, 15};
    // Arrays count from 0 and the messages from 1, so index 149 is reported as "Prezent 150".
    d.Prezenty[149] = 40;
    d.Rabat = true;
    d.AktywnyRekord = 2;
    // The four transfer flags are all set: bit 0 gifts, bit 1 discount table, bit 2 point value,
    // bit 3 configuration.
    d.Rozkaz = 0x0F;
    return d;
}

OdczytSerwisowy odczyt(const TDaneSerwisowe& dane, Przeczytano przeczytano = Przeczytano::Wszystko)
{
    OdczytSerwisowy o;
    o.dane = dane;
    o.przeczytano = przeczytano;
    return o;
}

} // namespace

// The cases change a copy of the sample, named k, which is reset from w so that differences do not
// carry over unless a case means to share them.
class TestPorownanieSerwisowe : public QObject
{
    Q_OBJECT

private slots:
    void porownanie_data()
    {
        QTest::addColumn<TDaneSerwisowe>("zapisano");
        QTest::addColumn<OdczytSerwisowy>("naKarcie");
        QTest::addColumn<QStringList>("roznice");

        const TDaneSerwisowe w = wzor();
        QTest::newRow("zgodne") << w << odczyt(w) << QStringList{};

        TDaneSerwisowe k = w;
        k.Prezenty[149] = 0;
        QTest::newRow("prezent 150")
            << w << odczyt(k) << QStringList{"Prezent 150: zapisano 40, na karcie 0"};

        TDaneSerwisowe z = w;
        // 16777216 is 2 to the 24th, so the low 24 bits of this value are 7. The card holding 7 is
        // therefore no difference.
        z.Prezenty[0] = 16777216 + 7; // the card keeps 24 bits
        k = w;
        k.Prezenty[0] = 7;
        QTest::newRow("prezent ponad 24 bitami") << z << odczyt(k) << QStringList{};

        k = w;
        // One changed row gives two lines, the threshold before the percent.
        k.Rabaty[1] = {501, 11};
        QTest::newRow("wiersz 2") << w << odczyt(k)
                                  << QStringList{"Próg 2: zapisano 500, na karcie 501",
                                                 "Rabat 2: zapisano 10, na karcie 11"};
        k = w;
        k.Przelicznik = 65535;
        QTest::newRow("przelicznik")
            << w << odczyt(k) << QStringList{"Przelicznik: zapisano 10, na karcie 65535"};

        k = w;
        k.Rabat = false;
        k.AktywnyRekord = 3;
        QTest::newRow("konfiguracja")
            << w << odczyt(k)
            << QStringList{"Konfiguracja (udzielanie rabatu): zapisano tak, na karcie nie",
                           "Konfiguracja (aktywny rekord): zapisano 2, na karcie 3"};
        k = w;
        // 0x0D is binary 1101: bit 1 is clear, so just the discount table is reported.
        k.Rozkaz = 0x0D;
        QTest::newRow("rozkaz") << w << odczyt(k)
                                << QStringList{
                                       "Rozkaz (Tabela rabatów): zapisano tak, na karcie nie"};

        // A read that stopped: only what it got is compared.
        k = w;
        // This gift differs as well, yet neither of the two partial reads below reports it,
        // because they stopped before the gifts. The configuration counts as read before the
        // transfer flags.
        k.Prezenty[0] = 1;
        k.Rabat = false;
        k.Rozkaz = 0;
        QTest::newRow("odczyt do konfiguracji")
            << w << odczyt(k, Przeczytano::Konfiguracja)
            << QStringList{"Konfiguracja (udzielanie rabatu): zapisano tak, na karcie nie"};
        QTest::newRow("odczyt do rozkazu")
            << w << odczyt(k, Przeczytano::Rozkaz)
            << QStringList{"Konfiguracja (udzielanie rabatu): zapisano tak, na karcie nie",
                           "Rozkaz (Baza prezentów): zapisano tak, na karcie nie",
                           "Rozkaz (Tabela rabatów): zapisano tak, na karcie nie",
                           "Rozkaz (Wartość punktu): zapisano tak, na karcie nie",
                           "Rozkaz (Konfiguracja): zapisano tak, na karcie nie"};
        // With nothing read the result is an empty list, although the data differ in three places.
        QTest::newRow("nic nie odczytano") << w << odczyt(k, Przeczytano::Nic) << QStringList{};

        // In the order of the write: rows, gifts, point value, configuration, transfer.
        k = w;
        // The changes are made in the reverse of the expected order, so the order of the lines
        // must come from the comparison. 0x07 clears bit 3, the configuration flag.
        k.Rozkaz = 0x07;
        k.AktywnyRekord = 0;
        k.Przelicznik = 11;
        k.Prezenty[299] = 1;
        k.Rabaty[9].Procent = 1;
        const QString konfiguracja = "Konfiguracja (aktywny rekord): zapisano 2, na karcie 0";
        const QString rozkaz = "Rozkaz (Konfiguracja): zapisano tak, na karcie nie";
        QTest::newRow("kolejnosc")
            << w << odczyt(k)
            << QStringList{"Rabat 10: zapisano 0, na karcie 1",
                           "Prezent 300: zapisano 0, na karcie 1",
                           "Przelicznik: zapisano 10, na karcie 11", konfiguracja, rozkaz};
    }
    void porownanie()
    {
        QFETCH(TDaneSerwisowe, zapisano);
        QFETCH(OdczytSerwisowy, naKarcie);
        // QTEST compares with the "roznice" column of the current row, so the wording and order of
        // the lines are checked together with their number.
        QTEST(opisyRoznic(roznicePoZapisie(zapisano, naKarcie), kZapisano), "roznice");
    }

    // The written form of a page: texts as the write converts them, row 1's end fixed.
    void postacZObrazu()
    {
        ZawartoscStronySerwisowej obraz;
        obraz.prezenty[0] = QStringLiteral("abc");
        // 16777217 is 2 to the 24th plus 1, so 1 is left after the cut to 24 bits.
        obraz.prezenty[1] = QStringLiteral("16777217");
        obraz.prezenty[2] = QStringLiteral("40");
        obraz.tabela.ustawTekstKonca(0, QStringLiteral("0"));
        // The end of 0 has to be corrected before the conversion. The call returns true here and
        // the first threshold becomes 999999999.
        QVERIFY(poprawKoniecWiersza1(obraz.tabela));
        // The order matters: daneZObrazu turns the texts into numbers, with "abc" giving 0, and
        // postacNaKarcie then reduces those to what the card can hold.
        const TDaneSerwisowe naKarcie = postacNaKarcie(daneZObrazu(obraz));
        QCOMPARE(naKarcie.Prezenty[0], 0u);
        QCOMPARE(naKarcie.Prezenty[1], 1u);
        QCOMPARE(naKarcie.Prezenty[2], 40u);
        QCOMPARE(naKarcie.Rabaty[0].Prog, 999999999u);
        // The start image has its four flags set, which gives 0x0F. The cast is there because
        // QCOMPARE wants both sides of the same type.
        QCOMPARE(naKarcie.Rozkaz, std::uint8_t(0x0F));
    }
};

QTEST_GUILESS_MAIN(TestPorownanieSerwisowe)
#include "tst_porownanieserwisowe.moc"
