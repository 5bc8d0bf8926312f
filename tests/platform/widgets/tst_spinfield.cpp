/*
 * Tests a number field that may hold any text: value() reads it without changing it, while
 * setValue(), the arrow keys, the spin buttons and leaving the field bring it into the range.
 * Tests of plain reading and writing use a bare SpinField. Tests with keys or focus use Window and
 * wait until it is active, since keyboard focus works only in an active window. Where changed is
 * counted with a spy, the spy is created after the field has been prepared, so that only the
 * action under test counts.
 */
#include "platform/core/numbers.h"
#include "platform/widgets/spinfield.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <limits>
#include <memory>

// A window with the field under test and a neighbour to move the focus to.
struct Window
{
    // Stands before the two fields because members are initialised in this order and both take it
    // as parent. The window then owns them, so the raw pointers are valid as long as this object
    // lives.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    SpinField* field = new SpinField(window.get());
    SpinField* neighbour = new SpinField(window.get());

    Window()
    {
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(field);
        layout->addWidget(neighbour);
        field->setObjectName(QStringLiteral("field"));
        // Fixed here so that the comma is the decimal separator whatever the machine's settings;
        // the typing rows "1,5" and "1.5" rely on it.
        field->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
        window->show();
        window->activateWindow();
    }
    // activateWindow() only asks the window system, so callers have to wait for the result here
    // before they send keys. False means that the window did not become active in time.
    [[nodiscard]] bool active() const { return QTest::qWaitForWindowActive(window.get()); }
};

class TestSpinField : public QObject
{
    Q_OBJECT

private slots:
    void valueReadsTextWithoutClamping_data();
    void valueReadsTextWithoutClamping();
    void setValueClamps_data();
    void setValueClamps();
    void changeRaisedInsideSetterOnlyForNewText();
    void typingFilter_data();
    void typingFilter();
    void enterIsNeverInsertedAndReachesFilters();
    void maxLengthBindsTypingOnly();
    void arrowKeysStepThroughClampingSetter_data();
    void arrowKeysStepThroughClampingSetter();
    void spinButtonsStep();
    void pageKeysAndWheelDoNothing();
    void leavingClampsOutOfRangeValue_data();
    void leavingClampsOutOfRangeValue();
    void sizeHintFitsWidestText();
};

void TestSpinField::valueReadsTextWithoutClamping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // Needed beside the value, since 10 is a proper number as well as the fallback: the result of
    // value() alone cannot tell which of the two it was.
    QTest::addColumn<bool>("isNumber");
    // Limits 10..100 in every row: a non-number reads as 10.
    QTest::newRow("digits") << "42" << 42 << true;
    QTest::newRow("above max, not clamped") << "5000" << 5000 << true;
    QTest::newRow("below min, not clamped") << "3" << 3 << true;
    QTest::newRow("negative") << "-7" << -7 << true;
    QTest::newRow("plus sign") << "+8" << 8 << true;
    // Blanks are accepted in front only: "  15" reads as 15, while "15 " further down is no number
    // and reads as 10.
    QTest::newRow("leading blanks") << "  15" << 15 << true;
    QTest::newRow("int max") << "2147483647" << std::numeric_limits<int>::max() << true;
    QTest::newRow("int min") << "-2147483648" << std::numeric_limits<int>::min() << true;
    QTest::newRow("empty") << "" << 10 << false;
    QTest::newRow("minus only") << "-" << 10 << false;
    QTest::newRow("decimal comma") << "1,5" << 10 << false;
    QTest::newRow("trailing blank") << "15 " << 10 << false;
    QTest::newRow("letters") << "12a" << 10 << false;
    // One more than the largest int. Such a text neither wraps round nor stops at the limit but
    // counts as no number, so the minimum 10 comes back.
    QTest::newRow("beyond 32 bits") << "2147483648" << 10 << false;
    QTest::newRow("far beyond 32 bits") << "99999999999999999999" << 10 << false;
}

void TestSpinField::valueReadsTextWithoutClamping()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(bool, isNumber);
    SpinField field;
    // Must differ from zero at the lower end, so that the fallback shows up as the minimum and not
    // as a plain 0.
    field.setRange(10, 100);
    field.setText(text);
    QCOMPARE(field.value(), value);
    QCOMPARE(field.text(), text); // reading leaves the text alone
    // The field reads by the decimal rule: a number exactly where that rule finds one.
    const std::optional<int> read = parseDecimal32(text);
    QCOMPARE(read.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*read, value);
}

void TestSpinField::setValueClamps_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("text");
    QTest::newRow("inside") << 0 << 999999999 << 1234 << "1234";
    // One above the maximum, so the last allowed value is written instead.
    QTest::newRow("above") << 0 << 999999999 << 1000000000 << "999999999";
    QTest::newRow("below") << 1002 << 999999999 << 5 << "1002";
    QTest::newRow("negative into 0..99") << 0 << 99 << -3 << "0";
    // With equal limits whatever is set ends as that one value, here 0 as 999999999.
    QTest::newRow("single allowed value") << 999999999 << 999999999 << 0 << "999999999";
    QTest::newRow("0..0") << 0 << 0 << 7 << "0";
}

void TestSpinField::setValueClamps()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, set);
    QFETCH(QString, text);
    SpinField field;
    field.setRange(min, max);
    // The range has to be in place by now, as the number is clamped while it is being written:
    // with 1002..999999999 a 5 becomes the text "1002".
    field.setValue(set);
    QCOMPARE(field.text(), text);
}

void TestSpinField::changeRaisedInsideSetterOnlyForNewText()
{
    SpinField field;
    field.setRange(0, 100);
    QStringList seen; // the text as the handler saw it, inside the call
    // Sender and receiver live in one thread, so the slot is called directly, before the setter
    // returns. The order checked further down depends on that.
    connect(&field, &SpinField::changed, &field, [&] { seen << field.text(); });

    field.setValue(50);
    QCOMPARE(seen, QStringList{"50"});
    field.setValue(50); // same text: no event
    // setText() follows the same rule as setValue(): the field already shows "50", so nothing is
    // raised.
    field.setText(QStringLiteral("50"));
    field.setValue(500); // clamps to 100
    field.setValue(101); // clamps to the 100 already shown: no event
    field.setText(QStringLiteral("abc"));
    field.setText(QString());
    // Seven writes give four events. Text that is no number raises one too, and so does emptying
    // the field.
    QCOMPARE(seen, (QStringList{"50", "100", "abc", ""}));

    // A handler that sets the field again nests inside the first call.
    SpinField other;
    other.setRange(0, 10);
    QStringList order;
    connect(&other, &SpinField::changed, &other, [&] {
        // Recorded before the nested call, so "7" comes first and "3" second. The nesting ends
        // there because 3 does not meet the condition.
        order << other.text();
        if (other.text() == QStringLiteral("7"))
            other.setValue(3);
    });
    other.setValue(7);
    QCOMPARE(order, (QStringList{"7", "3"}));
    // The outer call must not write its 7 again after the handler has returned, or the handler's
    // value would be lost.
    QCOMPARE(other.text(), QStringLiteral("3"));
}

void TestSpinField::typingFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << "0123456789"
                            << "0123456789";
    // The filter judges single characters, not the text as a whole: "+-12" may be typed although
    // it is no number. Making sense of it is left to value().
    QTest::newRow("signs") << "+-12"
                           << "+-12";
    QTest::newRow("decimal separator of the locale") << "1,5"
                                                     << "1,5";
    // The dot is dropped and the digits around it stay, which turns "1.5" into "15".
    QTest::newRow("other separator refused") << "1.5"
                                             << "15";
    QTest::newRow("letters and blanks refused") << "1a b2"
                                                << "12";
    QTest::newRow("polish letter refused") << QStringLiteral("ą9") << "9";
    QTest::newRow("symbols refused") << "#$%=/9"
                                     << "9";
}

void TestSpinField::typingFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    Window o;
    QVERIFY(o.active());
    // A new field may already show something; the comparison needs the typed characters alone.
    o.field->setText(QString());
    o.field->setFocus();
    for (const QChar c : typed) // text beyond Latin-1 too, as a keyboard layout sends it
        QTest::sendKeyEvent(QTest::Click, o.field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(o.field->text(), text);
    // Control characters pass: Backspace deletes.
    QTest::keyClick(o.field, Qt::Key_Backspace);
    // One character fewer than after typing, "12" becoming "1" for instance. The same length is
    // expected again below, since the AltGr letter must add nothing.
    QCOMPARE(o.field->text(), text.chopped(1));
    // A letter typed with AltGr (Ctrl+Alt) is filtered like any other.
    QTest::sendKeyEvent(QTest::Click, o.field, Qt::Key_unknown, QStringLiteral("ą"),
                        Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(o.field->text(), text.chopped(1));
}

void TestSpinField::enterIsNeverInsertedAndReachesFilters()
{
    Window o;
    QVERIFY(o.active());
    o.field->setText(QStringLiteral("12"));
    o.field->setFocus();
    // Created after setText(), whose own event would otherwise be counted.
    QSignalSpy changes(o.field, &SpinField::changed);

    // A page watches the key through an event filter, the way the card pages do.
    struct Filter : QObject
    {
        int enter = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress) {
                const int k = static_cast<QKeyEvent*>(e)->key();
                // Return and the keypad's Enter are two different keys in Qt; each adds one, which
                // makes the two expected below.
                enter += k == Qt::Key_Return || k == Qt::Key_Enter;
            }
            // False lets the event go on to the field. The test can therefore see both that a
            // filter gets the key and that the field then leaves its text alone.
            return false;
        }
    } filter;
    o.field->installEventFilter(&filter);

    QTest::keyClick(o.field, Qt::Key_Return);
    QTest::keyClick(o.field, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(filter.enter, 2);
    QCOMPARE(o.field->text(), QStringLiteral("12"));
    QCOMPARE(changes.count(), 0);
}

void TestSpinField::maxLengthBindsTypingOnly()
{
    Window o;
    QVERIFY(o.active());
    o.field->setRange(0, 999999999);
    // Far shorter than the nine digits the range allows: the two limits are independent, and the
    // cases below show which actions obey the length.
    o.field->setMaxLength(3);
    o.field->setText(QString());
    o.field->setFocus();
    QTest::keyClicks(o.field, QStringLiteral("12345"));
    QCOMPARE(o.field->text(), QStringLiteral("123"));

    // Selected text makes room: typing replaces it.
    o.field->selectAll();
    // The limit applies to the length after the replacement. The three selected characters go when
    // 9 is typed, so 8 still fits behind it.
    QTest::keyClicks(o.field, QStringLiteral("98"));
    QCOMPARE(o.field->text(), QStringLiteral("98"));

    // A longer text from code stays; typing cannot lengthen it, deleting still works.
    o.field->setText(QStringLiteral("123456"));
    QCOMPARE(o.field->text(), QStringLiteral("123456"));
    // Puts the cursor behind the 6, so that the Backspace below removes that digit.
    QTest::keyClick(o.field, Qt::Key_End);
    QTest::keyClick(o.field, Qt::Key_7);
    QCOMPARE(o.field->text(), QStringLiteral("123456"));
    // Leaves five characters, still more than three: deleting is allowed even if it does not get
    // the text under the limit.
    QTest::keyClick(o.field, Qt::Key_Backspace);
    QCOMPARE(o.field->text(), QStringLiteral("12345"));
    // A paste that would overflow the limit is refused; one that fits goes in.
    o.field->setText(QStringLiteral("1"));
    QTest::keyClick(o.field, Qt::Key_End);
    // One character plus four makes five, above the limit of three. The paste is dropped whole and
    // not cut to what would fit, so "1" stays; the later "23" makes exactly three.
    QGuiApplication::clipboard()->setText(QStringLiteral("2345"));
    QTest::keyClick(o.field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(o.field->text(), QStringLiteral("1"));
    QGuiApplication::clipboard()->setText(QStringLiteral("23"));
    QTest::keyClick(o.field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(o.field->text(), QStringLiteral("123"));

    // The setter writes the whole number whatever the length.
    o.field->setValue(123456789);
    QCOMPARE(o.field->text(), QStringLiteral("123456789"));
}

void TestSpinField::arrowKeysStepThroughClampingSetter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("changes");
    // Limits 0..1000 in every row.
    QTest::newRow("up adds the step") << "30" << 50 << int(Qt::Key_Up) << "80" << 1;
    QTest::newRow("down subtracts the step") << "80" << 50 << int(Qt::Key_Down) << "30" << 1;
    // 30 - 50 is -20, which clamps to 0. The row below goes the other way: 990 + 50 is 1040 and
    // ends at 1000.
    QTest::newRow("down stops at min") << "30" << 50 << int(Qt::Key_Down) << "0" << 1;
    QTest::newRow("up stops at max") << "990" << 50 << int(Qt::Key_Up) << "1000" << 1;
    // The step gives 1001, which clamps to the 1000 already shown, and equal text raises no event.
    QTest::newRow("at max: no change event") << "1000" << 1 << int(Qt::Key_Up) << "1000" << 0;
    QTest::newRow("non-number counts as min") << "" << 5 << int(Qt::Key_Up) << "5" << 1;
    // The step starts from the unclamped 5000: 4999 clamps to 1000. Clamping first and stepping
    // afterwards would give 999.
    QTest::newRow("out of range text clamps") << "5000" << 1 << int(Qt::Key_Down) << "1000" << 1;
}

void TestSpinField::arrowKeysStepThroughClampingSetter()
{
    QFETCH(QString, text);
    QFETCH(int, step);
    QFETCH(int, key);
    QFETCH(QString, result);
    QFETCH(int, changes);
    Window o;
    QVERIFY(o.active());
    o.field->setRange(0, 1000);
    o.field->setSingleStep(step);
    o.field->setText(text);
    o.field->setFocus();
    // Watches from here on, so the events of setText() and of the preparation stay out of the
    // count.
    QSignalSpy spy(o.field, &SpinField::changed);
    QTest::keyClick(o.field, Qt::Key(key));
    QCOMPARE(o.field->text(), result);
    QCOMPARE(spy.count(), changes);
}

void TestSpinField::spinButtonsStep()
{
    Window o;
    QVERIFY(o.active());
    o.field->setRange(0, 100);
    o.field->setSingleStep(10);
    o.field->setValue(95);
    // Where the arrows are depends on the style, so their rectangles are asked from the field's
    // own style instead of being written as fixed points.
    QStyleOptionSpinBox opt;
    opt.initFrom(o.field);
    opt.subControls = QStyle::SC_All;
    opt.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect up =
        o.field->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, o.field);
    const QRect down =
        o.field->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxDown, o.field);
    QVERIFY(up.isValid() && down.isValid());
    // 95 + 10 is 105 and stops at 100. The two clicks down start from there and not from 105,
    // giving 90 and then 80.
    QTest::mouseClick(o.field, Qt::LeftButton, {}, up.center());
    QCOMPARE(o.field->text(), QStringLiteral("100"));
    QTest::mouseClick(o.field, Qt::LeftButton, {}, down.center());
    QTest::mouseClick(o.field, Qt::LeftButton, {}, down.center());
    QCOMPARE(o.field->text(), QStringLiteral("80"));
}

void TestSpinField::pageKeysAndWheelDoNothing()
{
    Window o;
    QVERIFY(o.active());
    o.field->setRange(0, 1000);
    o.field->setValue(500);
    o.field->setFocus();
    // Needed beside the text: a step up and an equal step down would cancel out and leave "500",
    // but they would still raise two events.
    QSignalSpy spy(o.field, &SpinField::changed);
    QTest::keyClick(o.field, Qt::Key_PageUp);
    QTest::keyClick(o.field, Qt::Key_PageDown);
    const QPointF centre = o.field->rect().center();
    // An angle of 120 is one notch of an ordinary wheel, enough to make a stock QSpinBox step.
    QWheelEvent wheel(centre, o.field->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(o.field, &wheel);
    QCOMPARE(o.field->text(), QStringLiteral("500"));
    QCOMPARE(spy.count(), 0);
}

void TestSpinField::leavingClampsOutOfRangeValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterLeaving");
    QTest::addColumn<int>("changesOnLeaving");
    // Limits 1002..999999999.
    QTest::newRow("below min") << "100"
                               << "1002" << 1;
    QTest::newRow("inside") << "5000"
                            << "5000" << 0;
    // The empty text reads as 1002, which lies within the limits, so there is nothing to clamp and
    // no text to write. A lone minus in the next row behaves alike.
    QTest::newRow("emptied reads as min: stays empty") << ""
                                                       << "" << 0;
    QTest::newRow("minus only stays") << "-"
                                      << "-" << 0;
    // Unlike the lone minus this is a number, and it is below the minimum, so it is replaced with
    // one event.
    QTest::newRow("negative") << "-5"
                              << "1002" << 1;
}

void TestSpinField::leavingClampsOutOfRangeValue()
{
    QFETCH(QString, typed);
    QFETCH(QString, afterLeaving);
    QFETCH(int, changesOnLeaving);
    Window o;
    QVERIFY(o.active());
    o.field->setRange(1002, 999999999);
    o.field->setValue(999999999);
    o.field->setFocus();
    o.field->selectAll();
    // Empties the field by key and not by setText(), so the whole edit up to leaving goes the way
    // of a user's typing.
    QTest::keyClick(o.field, Qt::Key_Backspace);
    QTest::keyClicks(o.field, typed);
    QCOMPARE(o.field->text(), typed); // typing never clamps
    // Starts after the typing, which raises events of its own; only what leaving causes is
    // counted.
    QSignalSpy spy(o.field, &SpinField::changed);
    QTest::keyClick(o.window.get(), Qt::Key_Tab);
    // Waits for the focus to arrive at the neighbour, since the texts may be compared only once
    // the field has been left.
    QTRY_VERIFY_WITH_TIMEOUT(o.neighbour->hasFocus(), 2000);
    QCOMPARE(o.field->text(), afterLeaving);
    QCOMPARE(spy.count(), changesOnLeaving);

    // Focus taken by another window is no leaving of the field.
    o.field->setFocus();
    // Far below the minimum of 1002, so a clamp on losing the window's focus would show up at once
    // as "1002".
    o.field->setText(QStringLiteral("7"));
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(o.field->text(), QStringLiteral("7"));
}

void TestSpinField::sizeHintFitsWidestText()
{
    SpinField narrow;
    narrow.setRange(0, 7);
    // The length goes with the range here, one digit against nine, so both settings ask for a
    // different width.
    narrow.setMaxLength(1);
    SpinField wide;
    wide.setRange(0, 999999999);
    wide.setMaxLength(9);
    QVERIFY(wide.sizeHint().width() > narrow.sizeHint().width());
    const int text = QFontMetrics(wide.font()).horizontalAdvance(QStringLiteral("999999999"));
    // The bare digits are not enough: the hint has to leave room for the rest of the field as
    // well.
    QVERIFY(wide.sizeHint().width() > text);
    QVERIFY(narrow.sizeHint().height() > 0);
}

// Creates a QApplication, which the widgets, the focus and the clipboard in these tests need.
QTEST_MAIN(TestSpinField)
#include "tst_spinfield.moc"
