// The service page's controls, captions, start state and placement.

#include "tst_strona_pomoc.h"

#include <QGroupBox>

// Checks the page as built and prepared, before any card or file is involved: object names, limits
// and captions, the start values, and the geometry at 761 x 325. Each test builds its own
// StronaTestowa and finds the controls by object name, so renaming a control breaks these tests
// even if the page looks the same. Only the placement test shows the page, since the others need
// no layout.
class TestStronaSerwisowa : public QObject
{
    Q_OBJECT

private slots:
    void kontrolkiINazwy();
    void napisy();
    void stanPoStarcie();
    void rozmieszczenie();
};

namespace {
// Checks one spin field's limits and text length. A failed check returns from this helper only, so
// the calling test goes on to the next field.
void sprawdzPole(const StronaTestowa& s, const QString& nazwa, int min, int max, int dlugosc)
{
    auto* f = s.pole<SpinField>(nazwa);
    QVERIFY2(f, qPrintable(nazwa));
    QCOMPARE(f->minimum(), min);
    QCOMPARE(f->maximum(), max);
    QCOMPARE(f->maxLength(), dlugosc);
}
} // namespace

void TestStronaSerwisowa::kontrolkiINazwy()
{
    StronaTestowa s;
    QCOMPARE(s.strona.objectName(), QStringLiteral("tsKartaSerw"));
    for (int k = 0; k < 10; ++k) {
        QVERIFY(s.p(k));
        QCOMPARE(s.p(k)->maxLength(), 9);
        sprawdzPole(s, QStringLiteral("sp%1").arg(k), 0, 999999999, 9);
        sprawdzPole(s, QStringLiteral("spr%1").arg(k), 0, 99, 2);
        QCOMPARE(s.spr(k)->singleStep(), 1);
    }
    sprawdzPole(s, QStringLiteral("sePunkt"), 0, 999999, 6);
    // 65535 is the largest value of the card's 16-bit point value. Likewise the 0 to 7 of seRekord
    // below fills the three configuration bits that hold the record number.
    sprawdzPole(s, QStringLiteral("sePrzelicz"), 0, 65535, 5);
    sprawdzPole(s, QStringLiteral("seRekord"), 0, 7, 1);
    QCOMPARE(s.pole<SpinField>(QStringLiteral("sePrzelicz"))->toolTip(),
             QStringLiteral("Przelicznik groszy na punkty"));
    QVERIFY(s.pole<QLabel>(QStringLiteral("lNumer")));
    QVERIFY(!s.lista()->rootIsDecorated());
    QCOMPARE(s.lista()->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(s.lista()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(s.lista()->headerItem()->text(0), QStringLiteral("Nr prezentu"));
    QCOMPARE(s.lista()->headerItem()->text(1), QStringLiteral("Punktów"));
    const QList<std::pair<const char*, const char*>> pola{
        {"cb6", "Udzielanie rabatu przy sprzedaży"},
        {"cb2", "Tabela rabatów"},
        {"cb1", "Baza prezentów"},
        {"cb3", "Wartość punktu"},
        {"cb4", "Konfiguracja"}};
    for (const auto& [nazwa, napis] : pola) {
        auto* cb = s.pole<QCheckBox>(QString::fromLatin1(nazwa));
        QVERIFY2(cb, nazwa);
        // The captions contain Polish letters and are decoded as UTF-8; the object names are plain
        // ASCII, so Latin-1 is enough for them.
        QCOMPARE(cb->text(), QString::fromUtf8(napis));
    }
}

void TestStronaSerwisowa::napisy()
{
    StronaTestowa s;
    QStringList teksty;
    // Texts of labels and titles of group boxes go into one list that is only searched, so neither
    // their order nor extra texts matter.
    for (const QLabel* l : s.strona.findChildren<QLabel*>())
        teksty << l->text();
    for (const QGroupBox* g : s.strona.findChildren<QGroupBox*>())
        teksty << g->title();
    QStringList wymagane{"Zakres punktów",
                         "-",
                         "% rabatu",
                         "Tabela rabatów",
                         "Prezent",
                         "=",
                         "pkt",
                         "Baza prezentów",
                         "Wartość punktu",
                         "1 punkt = ",
                         "groszy",
                         "Konfiguracja",
                         "Nr aktywnego rekordu rab.",
                         "Dane do przepisania ",
                         "z karty serwisowej do czytnika"};
    for (int n = 1; n <= 10; ++n)
        wymagane << QString::number(n);
    for (const QString& w : wymagane)
        QVERIFY2(teksty.contains(w), qPrintable(w));
    // The cb2..cb4 group: "Tabela rabatów" first.
    auto* grupa = qobject_cast<QGroupBox*>(s.pole<QCheckBox>(QStringLiteral("cb2"))->parent());
    // The cast gives null unless the direct parent of cb2 is a group box, so putting another
    // widget between them fails here.
    QVERIFY(grupa);
    QCOMPARE(grupa->title(), QStringLiteral("Dane do przepisania "));
}

void TestStronaSerwisowa::stanPoStarcie()
{
    StronaTestowa s;
    QCOMPARE(bladTabeli(s), QString());
    // One row covers the whole range at 0 %: its end is already the top, so the second row has
    // nothing left to cover and is disabled.
    QCOMPARE(s.sp(0)->text(), QStringLiteral("999999999"));
    QCOMPARE(s.spr(0)->text(), QStringLiteral("0"));
    QVERIFY(!s.sp(1)->isEnabled());
    QCOMPARE(s.pole<SpinField>(QStringLiteral("sePrzelicz"))->text(), QStringLiteral("0"));
    QCOMPARE(s.pole<SpinField>(QStringLiteral("seRekord"))->text(), QStringLiteral("0"));
    QVERIFY(!s.pole<QCheckBox>(QStringLiteral("cb6"))->isChecked());
    for (const char* nazwa : {"cb1", "cb2", "cb3", "cb4"})
        QVERIFY2(s.pole<QCheckBox>(QString::fromLatin1(nazwa))->isChecked(), nazwa);
    for (int k = 0; k < 10; ++k)
        QVERIFY(!s.p(k)->isEnabled());
}

void TestStronaSerwisowa::rozmieszczenie()
{
    StronaTestowa s;
    // Checked before resizing: if the layout needed more room than this, the placement checks
    // below would not describe the page at its intended size.
    const QSize najmniej = s.strona.minimumSizeHint();
    QVERIFY2(najmniej.width() <= 761 && najmniej.height() <= 325,
             qPrintable(QStringLiteral("%1 x %2").arg(najmniej.width()).arg(najmniej.height())));
    s.strona.resize(761, 325);
    // Must come before the controls are collected: isVisible() is false for children of a page
    // that has not been shown.
    QVERIFY(s.pokaz());
    const QRect strona = s.strona.rect();
    QList<QWidget*> kontrolki;
    for (QWidget* w : s.strona.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
            continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QTreeWidget*>(w)) {
            // The line edit inside a spin field lies within that field, so counting it would
            // report an overlap of the field with itself.
            if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parent()))
                continue;
            kontrolki << w;
        }
    }
    for (QWidget* w : kontrolki) {
        // Controls inside group boxes have positions relative to their group; mapping them to the
        // page makes the rectangles comparable.
        const QRect r(w->mapTo(&s.strona, QPoint(0, 0)), w->size());
        QVERIFY2(strona.contains(r), qPrintable(w->objectName()));
        // Captions are shown whole.
        if (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w))
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
        for (QWidget* inny : kontrolki) {
            if (inny == w)
                continue;
            const QRect r2(inny->mapTo(&s.strona, QPoint(0, 0)), inny->size());
            QVERIFY2(!r.intersects(r2), qPrintable(w->objectName() + " / " + inny->objectName()));
        }
    }
    // "Tabela rabatów" heads the transfer group.
    QVERIFY(s.pole<QCheckBox>(QStringLiteral("cb2"))->y() <
            s.pole<QCheckBox>(QStringLiteral("cb1"))->y());
    // Every field shows its longest text whole.
    for (const SpinField* f : s.strona.findChildren<SpinField*>()) {
        const QLineEdit* e = f->findChild<QLineEdit*>();
        // The widest entry is taken as maxLength nines, for example "99999" for sePrzelicz, and
        // the edit must leave 4 pixels beyond it.
        const QString najdluzszy(f->maxLength(), u'9');
        QVERIFY2(e->width() >= e->fontMetrics().horizontalAdvance(najdluzszy) + 4,
                 qPrintable(f->objectName()));
    }
    for (const QGroupBox* g : s.strona.findChildren<QGroupBox*>()) {
        const QFontMetrics fm(g->font());
        // The title needs 16 pixels to spare, as it shares the top edge with the frame of the
        // group.
        QVERIFY2(g->width() > fm.horizontalAdvance(g->title()) + 16, qPrintable(g->title()));
    }
}

QTEST_MAIN(TestStronaSerwisowa)
#include "tst_stronaserwisowa.moc"
