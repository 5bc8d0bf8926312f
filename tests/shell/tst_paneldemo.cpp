// The demo panel: which card lies in the demo reader, that a card keeps what was written on it
// while it is out of the reader, and that it closes with the main window.
#include "card/commands.h"
#include "recordingprompts.h"
#include "shell/paneldemo.h"
#include "shell/tfglowna.h"
#include "testsupport.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

class TestPanelDemo : public QObject
{
    Q_OBJECT

private slots:
    void wyborKarty()
    {
        CzytnikDemonstracyjny demo(KartaDemo::Klienta);
        VirtualReader& czytnik = demo.czytnik();
        PanelDemo panel(demo);
        panel.show();
        auto klik = [&](const char* nazwa) {
            auto* rb = panel.findChild<QRadioButton*>(QString::fromLatin1(nazwa));
            QVERIFY(rb);
            QTest::mouseClick(rb, Qt::LeftButton);
            QVERIFY(rb->isChecked());
        };
        QVERIFY(panel.findChild<QRadioButton*>("rbKartaKlienta")->isChecked());
        // Record 1 written through the reader, as the editor writes it.
        QCOMPARE(
            czytnik.execute(commands::kWritePointsRecord.number, rawBytes({1, 77, 0, 0, 0})).code,
            KodBledu(0));

        klik("rbKartaSerwisowa");
        QVERIFY(czytnik.hasCard());
        QCOMPARE(czytnik.card().format, VirtualCard::Format::Service);

        klik("rbBrakKarty");
        QVERIFY(!czytnik.hasCard());

        klik("rbKartaKlienta");
        QVERIFY(czytnik.hasCard());
        QCOMPARE(czytnik.card().format, VirtualCard::Format::Customer);
        QCOMPARE(czytnik.card().customer.points[0], 77u);
        panel.close();
    }

    // Closing the main window ends the demo: the panel beside it closes too, and the event
    // loop returns as when the last window closes. Closing the panel alone leaves the window.
    void zamkniecie_data()
    {
        QTest::addColumn<bool>("oknoGlowne");
        QTest::newRow("okno główne") << true;
        QTest::newRow("sam panel") << false;
    }
    void zamkniecie()
    {
        QFETCH(bool, oknoGlowne);
        CzytnikDemonstracyjny demo(KartaDemo::Klienta);
        RecordingPrompts prompts;
        TfGlowna okno(demo.lacze(), prompts);
        okno.show();
        const std::unique_ptr<PanelDemo> panel = pokazPanelObok(okno, demo);
        QVERIFY(panel->isVisible());
        if (!oknoGlowne) {
            panel->close();
            QVERIFY(okno.isVisible());
            okno.close();
            return;
        }
        QVERIFY(QApplication::quitOnLastWindowClosed());
        QTimer::singleShot(0, &okno, &QWidget::close);
        // A loop that would not end on its own: ended after a while, with another code.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!okno.isVisible());
        QVERIFY(!panel->isVisible());
    }
};

QTEST_MAIN(TestPanelDemo)
#include "tst_paneldemo.moc"
