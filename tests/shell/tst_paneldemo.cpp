// The demo panel: which card lies in the demo reader, and that a card keeps what was written
// on it while it is out of the reader.
#include "card/commands.h"
#include "shell/paneldemo.h"
#include "testsupport.h"

#include <QRadioButton>
#include <QTest>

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
};

QTEST_MAIN(TestPanelDemo)
#include "tst_paneldemo.moc"
