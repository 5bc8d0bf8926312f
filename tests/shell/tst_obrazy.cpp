// Renders the window with each page showing (a sample card read into it, the connect command's
// lines on the settings page) and the demo panel into PNG files for a look by eye, and checks
// that the absolutely placed controls of the settings page and of the bottom row neither
// overlap nor clip their captions with the fonts of this system.
//
// The README and the operator's guide show these pictures from docs/obrazy/. Each one made here
// must be there with the same size (the window's layout is fixed, so a size that differs means
// the committed picture is out of date); the pixels are not compared, because text renders a
// little differently with each font version. With MERVO_OBRAZY_ODSWIEZ=1 in the environment
// the pictures are written into docs/obrazy/ as well (scripts/update-pictures.sh).
#include "oknotestowe.h"
#include "platform/widgets/translations.h"
#include "shell/paneldemo.h"

#include <QAbstractButton>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Frames only group other controls; they lie under them by design.
bool ramka(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) == "QFrame";
}

// What a control needs to show its caption whole. A push button's size hint holds a minimum
// width of its own, so for buttons the caption and the style's margins are measured instead.
QSize potrzebnyRozmiar(QWidget* w)
{
    auto* b = qobject_cast<QPushButton*>(w);
    if (!b)
        return w->sizeHint();
    const int margines = 2 * (b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                              b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
    return {b->fontMetrics().horizontalAdvance(b->text()) + margines,
            b->fontMetrics().height() + margines / 2};
}

QList<QWidget*> rodzenstwo(QWidget* rodzic)
{
    QList<QWidget*> out;
    for (QObject* o : rodzic->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && !w->isHidden() && !w->objectName().startsWith("qt_"))
            out << w;
    }
    return out;
}

void sprawdzUklad(QWidget* rodzic, const QList<QWidget*>& kontrolki)
{
    for (int i = 0; i < kontrolki.size(); ++i) {
        QWidget* a = kontrolki[i];
        QVERIFY2(rodzic->rect().contains(a->geometry()), qPrintable(a->objectName()));
        if (qobject_cast<QLabel*>(a) || qobject_cast<QAbstractButton*>(a)) {
            const QSize potrzeba = potrzebnyRozmiar(a);
            QVERIFY2(potrzeba.width() <= a->width() && potrzeba.height() <= a->height() + 4,
                     qPrintable(QStringLiteral("%1 needs %2x%3, has %4x%5")
                                    .arg(a->objectName())
                                    .arg(potrzeba.width())
                                    .arg(potrzeba.height())
                                    .arg(a->width())
                                    .arg(a->height())));
        }
        for (int j = i + 1; j < kontrolki.size(); ++j) {
            QWidget* b = kontrolki[j];
            if (ramka(a) != ramka(b))
                continue;
            QVERIFY2(!a->geometry().intersects(b->geometry()),
                     qPrintable(a->objectName() + " overlaps " + b->objectName()));
        }
    }
}

// Writes the picture into the build's picture folder (and into docs/obrazy/ when asked to),
// then checks that docs/obrazy/ holds it with the same size.
void zapisz(const QImage& obraz, const QString& nazwa)
{
    QVERIFY(!obraz.isNull());
    const QString plik = nazwa + QStringLiteral(".png");
    QVERIFY(QDir().mkpath(QStringLiteral(MERVO_OBRAZY)));
    QVERIFY(obraz.save(QStringLiteral(MERVO_OBRAZY "/") + plik));
    const QString wDokumentacji = QStringLiteral(MERVO_OBRAZY_DOCS "/") + plik;
    if (qEnvironmentVariableIntValue("MERVO_OBRAZY_ODSWIEZ") == 1)
        QVERIFY(obraz.save(wDokumentacji));
    const QImageReader zapisany(wDokumentacji);
    QVERIFY2(zapisany.canRead(),
             qPrintable(wDokumentacji + " is missing: scripts/update-pictures.sh makes it"));
    QVERIFY2(zapisany.size() == obraz.size(),
             qPrintable(wDokumentacji + " is out of date: scripts/update-pictures.sh"));
}

} // namespace

class TestObrazy : public QObject
{
    Q_OBJECT

private slots:
    // The pictures show what the operator sees: Qt's texts and dates in Polish.
    void initTestCase() { installQtTranslations(*QCoreApplication::instance()); }

    void strony_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<bool>("serwisowa");
        QTest::newRow("karta-klienta") << 0 << false;
        QTest::newRow("karta-serwisowa") << 1 << true;
        QTest::newRow("ustawienia") << 2 << false;
    }
    void strony()
    {
        QFETCH(int, strona);
        QFETCH(bool, serwisowa);
        OknoTestowe o({1}, 1,
                      serwisowa ? VirtualReader::sampleServiceCard()
                                : VirtualReader::sampleCustomerCard());
        QVERIFY(o.pokaz());
        // The data files as in a shop, not in the folder the test runs in.
        o.el<QLineEdit>("ePlikUz")->setText(QStringLiteral("/home/sklep/klient.txt"));
        o.el<QLineEdit>("ePlikSerw")->setText(QStringLiteral("/home/sklep/serwis.txt"));
        QTabBar* pasek = o.el<QTabWidget>("TPageControl1")->tabBar();
        QTest::mouseClick(pasek, Qt::LeftButton, {}, pasek->tabRect(strona).center());
        // What the operator sees after the first step on each page.
        QTest::mouseClick(o.el<QPushButton>(strona == 2 ? "SpeedButton2" : "bOdczytKarta1"),
                          Qt::LeftButton);
        zapisz(o.okno->grab().toImage(), QString::fromLatin1(QTest::currentDataTag()));
    }

    void panelDemo()
    {
        CzytnikDemonstracyjny demo(KartaDemo::Klienta);
        PanelDemo panel(demo);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        zapisz(panel.grab().toImage(), QStringLiteral("panel-demo"));
    }

    void ukladUstawien()
    {
        OknoTestowe o;
        QVERIFY(o.pokaz());
        QWidget* strona = o.el("Kom");
        o.el<QTabWidget>("TPageControl1")->setCurrentWidget(strona);
        for (const char* l : {"Label6", "Label29", "Label38", "Label31", "Label32"})
            QCOMPARE(QFontInfo(o.el(l)->font()).pixelSize(), 16);
        sprawdzUklad(strona, rodzenstwo(strona));
    }

    void dolnyRzad_data()
    {
        QTest::addColumn<int>("strona");
        QTest::newRow("klienta") << 0;
        QTest::newRow("serwisowa") << 1;
    }
    void dolnyRzad()
    {
        QFETCH(int, strona);
        OknoTestowe o;
        QVERIFY(o.pokaz());
        QTabBar* pasek = o.el<QTabWidget>("TPageControl1")->tabBar();
        QTest::mouseClick(pasek, Qt::LeftButton, {}, pasek->tabRect(strona).center());
        QList<QWidget*> rzad;
        for (const char* n : {"pb", "bOdczytKarta1", "bOdczytPlik1", "BitBtn1", "bZapisKartaPlik1"})
            rzad << o.el(n);
        rzad.first()->show(); // the progress bar shows while a service card is read or written
        sprawdzUklad(o.okno.get(), rodzenstwo(o.okno.get()));
    }
};

QTEST_MAIN(TestObrazy)
#include "tst_obrazy.moc"
