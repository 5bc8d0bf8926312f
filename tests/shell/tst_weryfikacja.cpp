// "Zapis na kartę … i do pliku" checks what reached the card: a reader that spoils one field
// of the write gives, after the read-back and before the save, the box naming the field; the
// file then holds what the card holds.
#include "oknotestowe.h"

#include "customer/karta/plikklienta.h"
#include "platform/core/profilefile.h"
#include "service/karta/plikserwisowy.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using Box = RecordingPrompts::Box;

const QString kTekst = QStringLiteral("KARTA PO ZAPISIE RÓŻNI SIĘ OD DANYCH STRONY");

struct Stanowisko : StanowiskoTestowe
{
    using StanowiskoTestowe::StanowiskoTestowe;
    // Every `ktore`-th call of `komenda` (0: every call) spoils the first byte it writes.
    void psuj(int komenda, int ktore)
    {
        o.czytnik.reader.injectFault({Fault::Kind::Corrupt, komenda, ktore, 0});
    }
};

void porownajOknoRoznic(const Box& b, const QStringList& linie)
{
    QCOMPARE(b.caption, QStringLiteral("BŁĄD"));
    QCOMPARE(b.text, kTekst);
    QCOMPARE(b.icon, Prompts::Icon::Error);
    QCOMPARE(b.buttons, Prompts::Buttons::Ok);
    QCOMPARE(b.informative.split(QLatin1Char('\n')), linie);
}

} // namespace

class TestWeryfikacja : public QObject
{
    Q_OBJECT

private slots:
    // The number typed on the page reaches the card spoilt: the box, then the save, whose
    // file holds the card's number.
    void numerKarty()
    {
        Stanowisko s(0, VirtualReader::sampleCustomerCard());
        auto* numer = s.o.el<QLineEdit>("seNumerKarty");
        numer->setFocus();
        numer->selectAll();
        QTest::keyClicks(numer, QStringLiteral("1234"));
        s.psuj(6, 1);
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.okna().size(), 2);
        porownajOknoRoznic(s.okna().at(0), {"Numer karty: zapisano 1234, na karcie 1235"});
        QCOMPARE(s.okna().at(1).text, QStringLiteral("Zapis danych karty klienta: OK"));
        QCOMPARE(numer->text(), QStringLiteral("1235"));
        const ProfileFile plik(NazwaPlikuKlienta);
        QCOMPARE(plik.readString("numery", "numer_karty", {}), QStringLiteral("1235"));
    }

    // The points records count only when the write sent them.
    void rekordPunktow_data()
    {
        QTest::addColumn<bool>("nadpisywanie");
        QTest::addColumn<QStringList>("linie");
        QTest::newRow("wysłane") << true << QStringList{"Rekord 3: zapisano 7, na karcie 6"};
        QTest::newRow("niewysłane") << false << QStringList{};
    }
    void rekordPunktow()
    {
        QFETCH(bool, nadpisywanie);
        QFETCH(QStringList, linie);
        Stanowisko s(0, VirtualReader::sampleCustomerCard());
        s.nacisnij("bOdczytKarta1"); // the sample card's records: record 4 holds 7
        if (nadpisywanie) {
            auto* pole = s.o.el<QCheckBox>("cbNadpisywanie");
            pole->setFocus();
            QTest::keyClick(pole, Qt::Key_Space);
            QVERIFY(pole->isChecked());
        }
        s.psuj(9, 4);
        s.nacisnij("bZapisKartaPlik1");
        if (linie.isEmpty()) {
            QCOMPARE(s.okna().size(), 1);
            QCOMPARE(s.okna().at(0).text, QStringLiteral("Zapis danych karty klienta: OK"));
            return;
        }
        QCOMPARE(s.okna().size(), 2);
        porownajOknoRoznic(s.okna().at(0), linie);
    }

    // A read-back that did not get every field compares nothing: its own boxes only.
    void odczytZwrotnyNiepelny()
    {
        Stanowisko s(0, VirtualReader::sampleCustomerCard());
        s.psuj(6, 1);
        s.o.czytnik.reader.injectFault({Fault::Kind::Code, 20, 1, 24});
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.o.czytnik.prompts.texts(), (QStringList{"NAK NA SEKWENCJĘ STERUJĄCĄ",
                                                           "Odczyt danych z karty został przerwany",
                                                           "Zapis danych karty klienta: OK"}));
    }

    void prezent()
    {
        Stanowisko s(1, VirtualReader::sampleServiceCard());
        s.nacisnij("bOdczytKarta1"); // gift 150 of the sample card: 16777215
        s.psuj(15, 150);
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.okna().size(), 2);
        porownajOknoRoznic(s.okna().at(0), {"Prezent 150: zapisano 16777215, na karcie 16777214"});
        QCOMPARE(s.okna().at(1).text, QStringLiteral("Zapis danych karty serwisowej: OK"));
        const ProfileFile plik(NazwaPlikuSerwisowego);
        QCOMPARE(plik.readString("prezenty", "prez149", {}), QStringLiteral("16777214"));
    }

    // Every gift spoilt: ten lines, then the count of the rest.
    void wieleRoznic()
    {
        Stanowisko s(1, VirtualReader::sampleServiceCard());
        s.psuj(15, 0);
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.okna().size(), 2);
        const QStringList linie = s.okna().at(0).informative.split(QLatin1Char('\n'));
        QCOMPARE(linie.size(), 11);
        QCOMPARE(linie.first(), QStringLiteral("Prezent 1: zapisano 0, na karcie 1"));
        QCOMPARE(linie.at(9), QStringLiteral("Prezent 10: zapisano 0, na karcie 1"));
        QCOMPARE(linie.last(), QStringLiteral("… i 290 innych"));
    }

    // The configuration the write sends back with the card's own bits kept.
    void konfiguracja()
    {
        Stanowisko s(1, VirtualReader::sampleServiceCard());
        s.nacisnij("bOdczytKarta1"); // discount on, active record 2
        s.psuj(18, 1);
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.okna().size(), 2);
        porownajOknoRoznic(s.okna().at(0),
                           {"Konfiguracja (udzielanie rabatu): zapisano tak, na karcie nie"});
        // The card's own bits of the byte came through as they were.
        QCOMPARE(int(s.o.czytnik.reader.card().service.configuration[0]), 0xA0);
    }
};

QTEST_MAIN(TestWeryfikacja)
#include "tst_weryfikacja.moc"
