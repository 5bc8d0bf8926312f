// What the window does for the service page: the progress bar of its card routines, and the
// page shown while a file load sets its fields, then the page that was showing again.
#include "oknotestowe.h"

#include "service/karta/plikserwisowy.h"
#include "service/strona/stronaserwisowa.h"
#include "shell/pasekpostepu.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Position 0, then `kroki` steps of 10 that start again from 0 after 100.
QList<int> kroki(int ile)
{
    QList<int> out;
    for (int i = 0; i <= ile; ++i)
        out << (i % 11) * 10;
    return out;
}

void kliknijZakladke(OknoTestowe& o, int numer)
{
    QTabBar* pasek = o.el<QTabWidget>("TPageControl1")->tabBar();
    QTest::mouseClick(pasek, Qt::LeftButton, {}, pasek->tabRect(numer).center());
}

// The window on the service page over a service card, the data file in a fresh folder, and
// every value the progress bar takes.
struct Stanowisko
{
    Stanowisko() : o({1}, 1, VirtualReader::sampleServiceCard())
    {
        if (!o.pokaz())
            qFatal("window not active");
        kliknijZakladke(o, 1);
        NazwaPlikuSerwisowego = katalog.filePath("serwis.txt");
        pb = o.el<QProgressBar>("pb");
        // Any start value but 0, so that the routine's "position 0" shows in the history.
        pb->setValue(50);
        QObject::connect(pb, &QProgressBar::valueChanged, [this](int v) { historia << v; });
    }
    ~Stanowisko() { NazwaPlikuSerwisowego.clear(); }

    QTemporaryDir katalog;
    OknoTestowe o;
    QProgressBar* pb = nullptr;
    QList<int> historia;
};

} // namespace

class TestProsbyStronySerwisowej : public QObject
{
    Q_OBJECT

private slots:
    void pasekSam()
    {
        QProgressBar pb;
        pb.setRange(0, 100);
        pb.setValue(50);
        QList<int> historia;
        connect(&pb, &QProgressBar::valueChanged, [&historia](int v) { historia << v; });
        PasekPostepu pasek(pb);

        pasek.pokaz();
        QVERIFY(!pb.isHidden());
        for (int i = 0; i < 25; ++i)
            pasek.przesun();
        QCOMPARE(historia, kroki(25));
        pasek.ukryj();
        QVERIFY(pb.isHidden());
    }

    void odczytKarty()
    {
        Stanowisko s;
        QTest::mouseClick(s.o.el<QPushButton>("bOdczytKarta1"), Qt::LeftButton);
        QVERIFY(s.o.czytnik.prompts.boxes.isEmpty());
        QCOMPARE(s.historia, kroki(312));
        QVERIFY(s.pb->isHidden());
    }

    void zapisKarty()
    {
        // The write's 311 steps, then the read-back's 312 from the beginning again.
        Stanowisko s;
        QTest::mouseClick(s.o.el<QPushButton>("bZapisKartaPlik1"), Qt::LeftButton);
        QCOMPARE(s.o.czytnik.prompts.texts(), QStringList{"Zapis danych karty serwisowej: OK"});
        QCOMPARE(s.historia, kroki(311) + kroki(312));
        QVERIFY(s.pb->isHidden());
    }

    void odczytPlikuZInnejStrony()
    {
        Stanowisko s;
        auto* strony = s.o.el<QTabWidget>("TPageControl1");
        auto* strona = s.o.okno->findChild<StronaSerwisowa*>();
        QCOMPARE(strona->ZapisPlikuSerwisowego(), 0);

        // On the service page nothing switches.
        QSignalSpy zmianyStron(strony, &QTabWidget::currentChanged);
        QCOMPARE(strona->OdczytPlikuSerwisowego(), 1);
        QCOMPARE(strony->currentIndex(), 1);
        QVERIFY(zmianyStron.isEmpty());

        // From the customer page through the settings page: the service page is shown while
        // loading, then the settings page comes back. Program changes run no page change
        // handler: the write button keeps the customer caption the settings page left it.
        kliknijZakladke(s.o, 0);
        kliknijZakladke(s.o, 2);
        zmianyStron.clear();
        QCOMPARE(strona->OdczytPlikuSerwisowego(), 1);
        QCOMPARE(strony->currentIndex(), 2);
        QCOMPARE(zmianyStron.size(), 2);
        QCOMPARE(zmianyStron.first().first().toInt(), 1);
        QCOMPARE(s.o.el<QPushButton>("bZapisKartaPlik1")->text(),
                 QStringLiteral("Zapis na kartę klienta i do pliku"));
        QVERIFY(s.o.el<QPushButton>("bZapisKartaPlik1")->isHidden());
    }
};

QTEST_MAIN(TestProsbyStronySerwisowej)
#include "tst_prosbystronyserwisowej.moc"
