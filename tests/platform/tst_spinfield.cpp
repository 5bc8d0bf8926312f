/*
 * Checks a whole-number field whose text is its state: the value is parsed from the text on
 * demand, and text may stand there that is out of range or no number at all. Code can write any
 * text, typed keys are filtered and bound by the length limit, while setValue, the steps and
 * leaving the field clamp to the range. Tests that need keys, clicks or focus open the two-field
 * window and wait until it is active before they send events; the others use a bare field. Signal
 * spies are attached after the starting text is set, so they count just the changes under test.
 */
#include "platform/spinfield.h"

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
struct Okno
{
    // Owns both fields, which are its children, so the raw pointers below must not be deleted. It
    // has to stay the first member, because their initialisers use it.
    std::unique_ptr<QWidget> okno = std::make_unique<QWidget>();
    SpinField* pole = new SpinField(okno.get());
    // Created after pole, which makes it the next stop for Tab.
    SpinField* sasiad = new SpinField(okno.get());

    Okno()
    {
        auto* uklad = new QVBoxLayout(okno.get());
        uklad->addWidget(pole);
        uklad->addWidget(sasiad);
        pole->setObjectName(QStringLiteral("pole"));
        // Fixes the comma as the decimal separator, whatever the machine's own locale; the typing
        // rows depend on it.
        pole->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
        okno->show();
        okno->activateWindow();
    }
    // Gives false when the wait runs out, so callers wrap it in QVERIFY. Without an active window
    // the fields would not get the keyboard focus.
    [[nodiscard]] bool aktywne() const { return QTest::qWaitForWindowActive(okno.get()); }
};

// A slot ending in _data fills a table for the slot of the same name, which then runs once for
// each row. QFETCH finds a column by its name and type at run time, so a renamed column must be
// changed in both slots.
class TstSpinField : public QObject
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

void TstSpinField::valueReadsTextWithoutClamping_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<int>("wartosc");
    // What parse() should return for the text; wartosc is what value() should give, also when
    // parsing fails.
    QTest::addColumn<bool>("liczba");
    // Limits 10..100 in every row: a non-number reads as 10.
    QTest::newRow("digits") << "42" << 42 << true;
    QTest::newRow("above max, not clamped") << "5000" << 5000 << true;
    QTest::newRow("below min, not clamped") << "3" << 3 << true;
    QTest::newRow("negative") << "-7" << -7 << true;
    QTest::newRow("plus sign") << "+8" << 8 << true;
    QTest::newRow("leading blanks") << "  15" << 15 << true;
    // The two ends of int are still numbers. One more, in the "beyond 32 bits" row, does not wrap
    // round but falls back to the minimum.
    QTest::newRow("int max") << "2147483647" << std::numeric_limits<int>::max() << true;
    QTest::newRow("int min") << "-2147483648" << std::numeric_limits<int>::min() << true;
    QTest::newRow("empty") << "" << 10 << false;
    QTest::newRow("minus only") << "-" << 10 << false;
    // The comma can be typed, yet a text with one in it does not read as a whole number.
    QTest::newRow("decimal comma") << "1,5" << 10 << false;
    // Blanks are accepted in front of the number but not after it.
    QTest::newRow("trailing blank") << "15 " << 10 << false;
    QTest::newRow("letters") << "12a" << 10 << false;
    QTest::newRow("beyond 32 bits") << "2147483648" << 10 << false;
    QTest::newRow("far beyond 32 bits") << "99999999999999999999" << 10 << false;
}

void TstSpinField::valueReadsTextWithoutClamping()
{
    QFETCH(QString, tekst);
    QFETCH(int, wartosc);
    QFETCH(bool, liczba);
    SpinField pole;
    pole.setRange(10, 100);
    pole.setText(tekst);
    QCOMPARE(pole.value(), wartosc);
    QCOMPARE(pole.text(), tekst); // reading leaves the text alone
    // No row expects -1, so a parse() that reported success without storing a number would be
    // noticed.
    int odczytana = -1;
    QCOMPARE(SpinField::parse(tekst, odczytana), liczba);
    if (liczba)
        QCOMPARE(odczytana, wartosc);
}

void TstSpinField::setValueClamps_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("ustawiana");
    QTest::addColumn<QString>("tekst");
    QTest::newRow("inside") << 0 << 999999999 << 1234 << "1234";
    QTest::newRow("above") << 0 << 999999999 << 1000000000 << "999999999";
    QTest::newRow("below") << 1002 << 999999999 << 5 << "1002";
    QTest::newRow("negative into 0..99") << 0 << 99 << -3 << "0";
    // With equal limits there is one value left, and whatever is set becomes that value.
    QTest::newRow("single allowed value") << 999999999 << 999999999 << 0 << "999999999";
    QTest::newRow("0..0") << 0 << 0 << 7 << "0";
}

void TstSpinField::setValueClamps()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, ustawiana);
    QFETCH(QString, tekst);
    SpinField pole;
    pole.setRange(min, max);
    pole.setValue(ustawiana);
    QCOMPARE(pole.text(), tekst);
}

void TstSpinField::changeRaisedInsideSetterOnlyForNewText()
{
    SpinField pole;
    pole.setRange(0, 100);
    QStringList widziane; // the text as the handler saw it, inside the call
    // Reading the text inside the handler shows that the new text is already in place when the
    // signal is raised.
    connect(&pole, &SpinField::changed, &pole, [&] { widziane << pole.text(); });

    pole.setValue(50);
    QCOMPARE(widziane, QStringList{"50"});
    pole.setValue(50); // same text: no event
    pole.setText(QStringLiteral("50"));
    pole.setValue(500); // clamps to 100
    pole.setValue(101); // clamps to the 100 already shown: no event
    pole.setText(QStringLiteral("abc"));
    pole.setText(QString());
    // Seven setter calls leave four entries: the comparison is made on the final text after
    // clamping, so 101 turned into 100 counts as no change.
    QCOMPARE(widziane, (QStringList{"50", "100", "abc", ""}));

    // A handler that sets the field again nests inside the first call.
    SpinField inne;
    inne.setRange(0, 10);
    QStringList kolejnosc;
    // Setting 7 calls the handler, which sets 3 and so is called again before the first call has
    // returned. The second time the text is "3", the condition fails and the nesting ends. The
    // outer setValue(7) must not write its own text again afterwards, or "3" would be lost.
    connect(&inne, &SpinField::changed, &inne, [&] {
        kolejnosc << inne.text();
        if (inne.text() == QStringLiteral("7"))
            inne.setValue(3);
    });
    inne.setValue(7);
    QCOMPARE(kolejnosc, (QStringList{"7", "3"}));
    QCOMPARE(inne.text(), QStringLiteral("3"));
}

void TstSpinField::typingFilter_data()
{
    QTest::addColumn<QString>("wpisane");
    QTest::addColumn<QString>("tekst");
    QTest::newRow("digits") << "0123456789"
                            << "0123456789";
    // Characters are judged one at a time and not as a sequence, so two signs in a row get in.
    QTest::newRow("signs") << "+-12"
                           << "+-12";
    QTest::newRow("decimal separator of the locale") << "1,5"
                                                     << "1,5";
    // A refused character is dropped and typing goes on, which turns "1.5" into "15".
    QTest::newRow("other separator refused") << "1.5"
                                             << "15";
    QTest::newRow("letters and blanks refused") << "1a b2"
                                                << "12";
    QTest::newRow("polish letter refused") << QStringLiteral("ą9") << "9";
    QTest::newRow("symbols refused") << "#$%=/9"
                                     << "9";
}

void TstSpinField::typingFilter()
{
    QFETCH(QString, wpisane);
    QFETCH(QString, tekst);
    Okno o;
    QVERIFY(o.aktywne());
    // Starts from empty text, so that the result holds nothing but the typed characters.
    o.pole->setText(QString());
    o.pole->setFocus();
    for (const QChar c : wpisane) // text beyond Latin-1 too, as a keyboard layout sends it
        QTest::sendKeyEvent(QTest::Click, o.pole, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(o.pole->text(), tekst);
    // Control characters pass: Backspace deletes.
    QTest::keyClick(o.pole, Qt::Key_Backspace);
    // For "1,5" this leaves "1,": a text that is unfinished as a number is allowed while editing.
    QCOMPARE(o.pole->text(), tekst.chopped(1));
    // A letter typed with AltGr (Ctrl+Alt) is filtered like any other.
    QTest::sendKeyEvent(QTest::Click, o.pole, Qt::Key_unknown, QStringLiteral("ą"),
                        Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(o.pole->text(), tekst.chopped(1));
}

void TstSpinField::enterIsNeverInsertedAndReachesFilters()
{
    Okno o;
    QVERIFY(o.aktywne());
    o.pole->setText(QStringLiteral("12"));
    o.pole->setFocus();
    QSignalSpy zmiany(o.pole, &SpinField::changed);

    // A page watches the key through an event filter, the way the card pages do.
    struct Filtr : QObject
    {
        int enter = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress) {
                const int k = static_cast<QKeyEvent*>(e)->key();
                // Return is the main key and Enter the one on the keypad; the comparison adds one
                // for either.
                enter += k == Qt::Key_Return || k == Qt::Key_Enter;
            }
            // Lets the key go on to the field, so the text check below also covers the field's own
            // handling of it.
            return false;
        }
    } filtr;
    o.pole->installEventFilter(&filtr);

    QTest::keyClick(o.pole, Qt::Key_Return);
    QTest::keyClick(o.pole, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(filtr.enter, 2);
    QCOMPARE(o.pole->text(), QStringLiteral("12"));
    QCOMPARE(zmiany.count(), 0);
}

void TstSpinField::maxLengthBindsTypingOnly()
{
    Okno o;
    QVERIFY(o.aktywne());
    o.pole->setRange(0, 999999999);
    // The length limit is separate from the range: three characters here, though the range allows
    // nine digits.
    o.pole->setMaxLength(3);
    o.pole->setText(QString());
    o.pole->setFocus();
    QTest::keyClicks(o.pole, QStringLiteral("12345"));
    QCOMPARE(o.pole->text(), QStringLiteral("123"));

    // Selected text makes room: typing replaces it.
    o.pole->selectAll();
    // The first key replaces the selected "123" and the second is added after it, so the limit has
    // to be checked against the text without the selection.
    QTest::keyClicks(o.pole, QStringLiteral("98"));
    QCOMPARE(o.pole->text(), QStringLiteral("98"));

    // A longer text from code stays; typing cannot lengthen it, deleting still works.
    o.pole->setText(QStringLiteral("123456"));
    QCOMPARE(o.pole->text(), QStringLiteral("123456"));
    // Puts the caret behind the last digit, so that both the refused key and Backspace act there.
    QTest::keyClick(o.pole, Qt::Key_End);
    QTest::keyClick(o.pole, Qt::Key_7);
    QCOMPARE(o.pole->text(), QStringLiteral("123456"));
    QTest::keyClick(o.pole, Qt::Key_Backspace);
    // Still longer than the limit of three: deleting is allowed even when the result remains too
    // long.
    QCOMPARE(o.pole->text(), QStringLiteral("12345"));
    // A paste that would overflow the limit is refused; one that fits goes in.
    o.pole->setText(QStringLiteral("1"));
    QTest::keyClick(o.pole, Qt::Key_End);
    QGuiApplication::clipboard()->setText(QStringLiteral("2345"));
    QTest::keyClick(o.pole, Qt::Key_V, Qt::ControlModifier);
    // One character plus four exceeds three, and the paste is refused as a whole. Cutting it to
    // fit would have given "123".
    QCOMPARE(o.pole->text(), QStringLiteral("1"));
    QGuiApplication::clipboard()->setText(QStringLiteral("23"));
    QTest::keyClick(o.pole, Qt::Key_V, Qt::ControlModifier);
    // One plus two is exactly the limit, which is still allowed.
    QCOMPARE(o.pole->text(), QStringLiteral("123"));

    // The setter writes the whole number whatever the length.
    o.pole->setValue(123456789);
    QCOMPARE(o.pole->text(), QStringLiteral("123456789"));
}

void TstSpinField::arrowKeysStepThroughClampingSetter_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<int>("krok");
    QTest::addColumn<int>("klawisz");
    QTest::addColumn<QString>("wynik");
    // Expected number of change signals for the single key press.
    QTest::addColumn<int>("zmiany");
    // Limits 0..1000 in every row.
    QTest::newRow("up adds the step") << "30" << 50 << int(Qt::Key_Up) << "80" << 1;
    QTest::newRow("down subtracts the step") << "80" << 50 << int(Qt::Key_Down) << "30" << 1;
    // 30 - 50 is -20, which the setter raises to 0.
    QTest::newRow("down stops at min") << "30" << 50 << int(Qt::Key_Down) << "0" << 1;
    QTest::newRow("up stops at max") << "990" << 50 << int(Qt::Key_Up) << "1000" << 1;
    QTest::newRow("at max: no change event") << "1000" << 1 << int(Qt::Key_Up) << "1000" << 0;
    // Empty text reads as the minimum 0, and the step of 5 is added to that.
    QTest::newRow("non-number counts as min") << "" << 5 << int(Qt::Key_Up) << "5" << 1;
    // The step starts from the unclamped 5000: 5000 - 1 is 4999, which clamps to 1000. Clamping
    // before the step would give 999.
    QTest::newRow("out of range text clamps") << "5000" << 1 << int(Qt::Key_Down) << "1000" << 1;
}

void TstSpinField::arrowKeysStepThroughClampingSetter()
{
    QFETCH(QString, tekst);
    QFETCH(int, krok);
    QFETCH(int, klawisz);
    QFETCH(QString, wynik);
    QFETCH(int, zmiany);
    Okno o;
    QVERIFY(o.aktywne());
    o.pole->setRange(0, 1000);
    o.pole->setSingleStep(krok);
    o.pole->setText(tekst);
    o.pole->setFocus();
    QSignalSpy spy(o.pole, &SpinField::changed);
    QTest::keyClick(o.pole, Qt::Key(klawisz));
    QCOMPARE(o.pole->text(), wynik);
    QCOMPARE(spy.count(), zmiany);
}

void TstSpinField::spinButtonsStep()
{
    Okno o;
    QVERIFY(o.aktywne());
    o.pole->setRange(0, 100);
    o.pole->setSingleStep(10);
    o.pole->setValue(95);
    // The arrows are not widgets of their own, so the style is asked where it places them. The
    // option has to describe a spin box with up and down arrows of the field's size, or the clicks
    // would land elsewhere.
    QStyleOptionSpinBox opt;
    opt.initFrom(o.pole);
    opt.subControls = QStyle::SC_All;
    opt.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect gora =
        o.pole->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, o.pole);
    const QRect dol =
        o.pole->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxDown, o.pole);
    // A style that gives an arrow no area would make the clicks below meaningless, so the test
    // stops here.
    QVERIFY(gora.isValid() && dol.isValid());
    QTest::mouseClick(o.pole, Qt::LeftButton, {}, gora.center());
    // 95 + 10 is 105, held at the maximum of 100.
    QCOMPARE(o.pole->text(), QStringLiteral("100"));
    QTest::mouseClick(o.pole, Qt::LeftButton, {}, dol.center());
    QTest::mouseClick(o.pole, Qt::LeftButton, {}, dol.center());
    // Two steps down from the clamped 100; the earlier 95 is not remembered.
    QCOMPARE(o.pole->text(), QStringLiteral("80"));
}

void TstSpinField::pageKeysAndWheelDoNothing()
{
    Okno o;
    QVERIFY(o.aktywne());
    o.pole->setRange(0, 1000);
    // In the middle of the range, so that a step in either direction would show.
    o.pole->setValue(500);
    o.pole->setFocus();
    // A Page Up and a Page Down that both stepped would cancel out and leave 500 again; the signal
    // count would still give them away.
    QSignalSpy spy(o.pole, &SpinField::changed);
    QTest::keyClick(o.pole, Qt::Key_PageUp);
    QTest::keyClick(o.pole, Qt::Key_PageDown);
    const QPointF srodek = o.pole->rect().center();
    // A positive vertical angle is a turn away from the user, which steps a plain QSpinBox up. The
    // event is built by hand and sent straight to the field, so the real pointer position does not
    // matter.
    QWheelEvent kolko(srodek, o.pole->mapToGlobal(srodek), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(o.pole, &kolko);
    QCOMPARE(o.pole->text(), QStringLiteral("500"));
    QCOMPARE(spy.count(), 0);
}

void TstSpinField::leavingClampsOutOfRangeValue_data()
{
    QTest::addColumn<QString>("wpisane");
    QTest::addColumn<QString>("poWyjsciu");
    // Changes raised by leaving alone, without those raised by the typing before it.
    QTest::addColumn<int>("zmianyPrzyWyjsciu");
    // Limits 1002..999999999.
    QTest::newRow("below min") << "100"
                               << "1002" << 1;
    QTest::newRow("inside") << "5000"
                            << "5000" << 0;
    // Empty text reads as 1002, which is within the limits, so there is nothing to correct and the
    // text is not filled in.
    QTest::newRow("emptied reads as min: stays empty") << ""
                                                       << "" << 0;
    QTest::newRow("minus only stays") << "-"
                                      << "-" << 0;
    // Unlike a lone minus, "-5" is a number, so it is out of range and gets clamped.
    QTest::newRow("negative") << "-5"
                              << "1002" << 1;
}

void TstSpinField::leavingClampsOutOfRangeValue()
{
    QFETCH(QString, wpisane);
    QFETCH(QString, poWyjsciu);
    QFETCH(int, zmianyPrzyWyjsciu);
    Okno o;
    QVERIFY(o.aktywne());
    o.pole->setRange(1002, 999999999);
    o.pole->setValue(999999999);
    o.pole->setFocus();
    o.pole->selectAll();
    // Clears the field before typing; in the row that types nothing, the old number would
    // otherwise stay.
    QTest::keyClick(o.pole, Qt::Key_Backspace);
    QTest::keyClicks(o.pole, wpisane);
    QCOMPARE(o.pole->text(), wpisane); // typing never clamps
    QSignalSpy spy(o.pole, &SpinField::changed);
    // Sent to the window, which moves the focus from pole to the next field, as a user's Tab
    // would.
    QTest::keyClick(o.okno.get(), Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(o.sasiad->hasFocus(), 2000);
    QCOMPARE(o.pole->text(), poWyjsciu);
    QCOMPARE(spy.count(), zmianyPrzyWyjsciu);

    // Focus taken by another window is no leaving of the field.
    o.pole->setFocus();
    // Below the minimum of 1002, so a clamp would be visible. It is set after the focus is back in
    // the field, because the first part ended in the neighbour.
    o.pole->setText(QStringLiteral("7"));
    // A second top-level window. The field loses the keyboard focus to it as well, but the reason
    // is the change of active window and not a move to another field.
    QWidget inne;
    inne.show();
    inne.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&inne));
    QCOMPARE(o.pole->text(), QStringLiteral("7"));
}

void TstSpinField::sizeHintFitsWidestText()
{
    SpinField waskie;
    waskie.setRange(0, 7);
    waskie.setMaxLength(1);
    SpinField szerokie;
    szerokie.setRange(0, 999999999);
    szerokie.setMaxLength(9);
    QVERIFY(szerokie.sizeHint().width() > waskie.sizeHint().width());
    const int tekst = QFontMetrics(szerokie.font()).horizontalAdvance(QStringLiteral("999999999"));
    // Strictly wider than the digits alone, since the frame and the arrows need room beside them.
    QVERIFY(szerokie.sizeHint().width() > tekst);
    QVERIFY(waskie.sizeHint().height() > 0);
}

// Creates the QApplication and runs the slots. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TstSpinField)
#include "tst_spinfield.moc"
