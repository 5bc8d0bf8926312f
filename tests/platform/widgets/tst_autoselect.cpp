#include "platform/widgets/autoselect.h"
#include "platform/widgets/spinfield.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A window of the four kinds of field, in tab order: an edit, a spin field, an editable combo
// box, another edit; a check box before them and a date picker after them, which AutoSelect
// leaves alone.
struct Window
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QCheckBox* box = new QCheckBox(window.get());
    QLineEdit* first = new QLineEdit(QStringLiteral("abc"), window.get());
    SpinField* spin = new SpinField(window.get());
    QComboBox* combo = new QComboBox(window.get());
    QLineEdit* last = new QLineEdit(QStringLiteral("xyz"), window.get());
    QDateEdit* date = new QDateEdit(QDate(2026, 5, 14), window.get());

    Window()
    {
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(box);
        for (QWidget* w : fields())
            layout->addWidget(w);
        layout->addWidget(date);
        spin->setRange(0, 999);
        spin->setText(QStringLiteral("5"));
        combo->setEditable(true);
        combo->addItem(QStringLiteral("COM 1"));
        new AutoSelect(*window);
        window->show();
        window->activateWindow();
    }
    [[nodiscard]] QList<QWidget*> fields() const { return {first, spin, combo, last}; }
};

QString selected(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->lineEdit()->selectedText();
    return (qobject_cast<QLineEdit*>(w) ? qobject_cast<QLineEdit*>(w) : w->findChild<QLineEdit*>())
        ->selectedText();
}

QString text(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* spin = qobject_cast<SpinField*>(w))
        return spin->text();
    return qobject_cast<QLineEdit*>(w)->text();
}

// The edit a click on the field lands in.
QWidget* clickTarget(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(w) ? w : w->findChild<QLineEdit*>();
}

} // namespace

class TestAutoSelect : public QObject
{
    Q_OBJECT

private slots:
    void arrivalSelectsWholeText_data();
    void arrivalSelectsWholeText();
    void mouseClickPlacesCaret();
    void windowComingBackKeepsSelection();
    void datePickerKeepsItsSection();
    void mouseEntryField();
};

void TestAutoSelect::arrivalSelectsWholeText_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("how");
    for (int f = 0; f < 4; ++f) {
        for (const char* how : {"tab", "backtab", "program"})
            QTest::addRow("%d, %s", f, how) << f << QString::fromLatin1(how);
    }
}

void TestAutoSelect::arrivalSelectsWholeText()
{
    // The field selects its whole text, and the next key replaces it.
    QFETCH(int, field);
    QFETCH(QString, how);
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    const QList<QWidget*> fields = w.fields();
    QWidget* target = fields[field];
    if (how == "tab") {
        QWidget* before = field > 0 ? fields[field - 1] : w.box;
        before->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
    } else if (how == "backtab") {
        QWidget* after = field < 3 ? fields[field + 1] : w.date;
        after->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        w.box->setFocus(Qt::MouseFocusReason);
        target->setFocus(); // the program's own request
    }
    QCOMPARE(QApplication::focusWidget(), target);
    QCOMPARE(selected(target), text(target));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
    QCOMPARE(text(target), QStringLiteral("7"));
}

void TestAutoSelect::mouseClickPlacesCaret()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    for (QWidget* f : w.fields()) {
        QWidget* edit = clickTarget(f);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
        QCOMPARE(QApplication::focusWidget(), f);
        QCOMPARE(selected(f), QString());
    }
}

void TestAutoSelect::windowComingBackKeepsSelection()
{
    // The focus coming back with the window is no arrival: the caret stays as it was.
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QTest::mouseClick(w.first, Qt::LeftButton, {}, QPoint(2, w.first->height() / 2));
    QCOMPARE(selected(w.first), QString());
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QCOMPARE(QApplication::focusWidget(), w.first);
    QCOMPARE(selected(w.first), QString());
}

void TestAutoSelect::datePickerKeepsItsSection()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w.date->setFocus();
    QCOMPARE(QApplication::focusWidget(), w.date);
    QVERIFY(w.date->findChild<QLineEdit*>()->selectedText() != w.date->text());
}

void TestAutoSelect::mouseEntryField()
{
    // A field made to select on any arrival selects its whole text after the click that
    // brought the focus; a later click in it places the caret.
    Window w;
    selectAllOnMouseEntry(*w.spin);
    w.spin->setText(QStringLiteral("250"));
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w.first->setFocus();
    QWidget* edit = clickTarget(w.spin);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
    QCOMPARE(QApplication::focusWidget(), w.spin);
    QCOMPARE(selected(w.spin), QStringLiteral("250"));
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
    QCOMPARE(selected(w.spin), QString());
}

QTEST_MAIN(TestAutoSelect)
#include "tst_autoselect.moc"
