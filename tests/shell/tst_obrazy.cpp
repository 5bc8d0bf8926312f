// Renders the window with each page showing into PNG files for a look by eye, and checks
// that the absolutely placed controls of the settings page and of the bottom row neither
// overlap nor clip their captions with the fonts of this system.
#include "oknotestowe.h"
#include "platform/widgets/translations.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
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

} // namespace

class TestObrazy : public QObject
{
    Q_OBJECT

private slots:
    // The pictures show what the operator sees: Qt's texts and dates in Polish.
    void initTestCase() { installQtTranslations(*QCoreApplication::instance()); }

    void strony()
    {
        OknoTestowe o;
        QVERIFY(o.pokaz());
        const QString katalog = QStringLiteral(MERVO_OBRAZY);
        QVERIFY(QDir().mkpath(katalog));
        QTabBar* pasek = o.el<QTabWidget>("TPageControl1")->tabBar();
        const char* nazwy[] = {"karta-klienta", "karta-serwisowa", "ustawienia"};
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(pasek, Qt::LeftButton, {}, pasek->tabRect(i).center());
            const QImage obraz = o.okno->grab().toImage();
            QVERIFY(!obraz.isNull());
            QVERIFY(obraz.save(katalog + "/" + nazwy[i] + ".png"));
        }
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
