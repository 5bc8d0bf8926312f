/*
 * Checks two ways of showing message prompts: a recorder that stores each box and answers from
 * prepared lists, and a real QMessageBox opened on the screen. The recorder's answers are used up
 * in turn, so the order of the calls decides what each check expects. The real box blocks its
 * caller, so a probe is queued before it opens, reads it from inside its event loop, presses a
 * button and leaves what it saw in local variables for the checks afterwards.
 */
#include "platform/qtprompts.h"
#include "platform/recordingprompts.h"
#include "platform/tlumaczenia.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TstPrompts : public QObject
{
    Q_OBJECT

private slots:
    void recordingPromptsRecordAndAnswerFromScript();
    void realBoxSpeaksPolish();
};

void TstPrompts::recordingPromptsRecordAndAnswerFromScript()
{
    RecordingPrompts p;
    // Answers are taken from the front: No goes to the first Yes/No box and Yes to the second.
    p.yesNoAnswers = {Prompts::Answer::No, Prompts::Answer::Yes};
    p.chosenFiles = {QStringLiteral("/tmp/a.txt")};

    QCOMPARE(p.message("Błąd", "x", Prompts::Icon::Error), Prompts::Answer::Ok);
    // Ok boxes do not use up the scripted Yes/No answers.
    QCOMPARE(p.message("Uwaga", " Czy nadpisać istniejący plik?", Prompts::Icon::Question,
                       Prompts::Buttons::YesNo),
             Prompts::Answer::No);
    QCOMPARE(p.message("Uwaga", "b", Prompts::Icon::Question, Prompts::Buttons::YesNo),
             Prompts::Answer::Yes);
    // A third question still gets Yes, so a test that scripts too few answers goes on along the
    // Yes path instead of stopping.
    QCOMPARE(p.message("Uwaga", "c", Prompts::Icon::Question, Prompts::Buttons::YesNo),
             Prompts::Answer::Yes); // script used up

    // The Ok box is recorded too, which puts the first question at index 1.
    QCOMPARE(p.boxes.size(), 4);
    QCOMPARE(p.boxes[1].caption, QStringLiteral("Uwaga"));
    QCOMPARE(p.boxes[1].text, QStringLiteral(" Czy nadpisać istniejący plik?"));
    QCOMPARE(p.boxes[1].icon, Prompts::Icon::Question);
    QCOMPARE(p.boxes[1].buttons, Prompts::Buttons::YesNo);
    QCOMPARE(p.texts(), (QStringList{"x", " Czy nadpisać istniejący plik?", "b", "c"}));

    QCOMPARE(p.openFile("Plik", "Plik danych (*.txt)", "/tmp"), QStringLiteral("/tmp/a.txt"));
    // One file was scripted, so the second chooser returns an empty name, yet it is recorded like
    // the first.
    QCOMPARE(p.openFile("Plik", "Plik danych (*.txt)", "/tmp"), QString()); // cancelled
    QCOMPARE(p.choosers.size(), 2);
    QCOMPARE(p.choosers[0].startFolder, QStringLiteral("/tmp"));

    p.clear();
    QVERIFY(p.boxes.isEmpty() && p.choosers.isEmpty());
}

void TstPrompts::realBoxSpeaksPolish()
{
    // Must come before the box is built, because the button labels checked below come from the
    // installed translations.
    QVERIFY(zainstalujTlumaczeniaQt(*qApp));
    QVERIFY(zainstalujTlumaczeniaQt(*qApp)); // a second call does no harm
    QCOMPARE(QLocale().language(), QLocale::Polish);
    // "maja" is the form a Polish date takes after the day number; the bare month name "maj" would
    // not match.
    QVERIFY(QLocale().toString(QDate(2026, 5, 14), QLocale::LongFormat).contains("maja"));

    QStringList przyciski;
    QString tytul, tekst;
    bool domyslnyTak = false;
    QMessageBox::Icon ikona = QMessageBox::NoIcon;
    // Looks at the box once it is up, then answers "Nie"; gives up after a bounded wait.
    int proby = 0;
    // A named std::function, because the lambda has to hand itself to the next timer.
    std::function<void()> zajrzyj = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++proby < 200)
                QTimer::singleShot(10, qApp, zajrzyj);
            return;
        }
        tytul = box->windowTitle();
        tekst = box->text();
        ikona = box->icon();
        domyslnyTak = box->defaultButton() == box->button(QMessageBox::Yes);
        QAbstractButton* nie = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            przyciski << b->text().remove(u'&');
            // Found by role and not by label, so a wrong translation shows up in the label check
            // and does not stop the box from being answered.
            if (box->buttonRole(b) == QMessageBox::NoRole)
                nie = b;
        }
        // One of the two branches must close the box, or message() would not return.
        if (nie)
            nie->click();
        else
            box->reject();
    };
    QTimer::singleShot(0, qApp, zajrzyj);
    QtPrompts prompts;
    const auto odp =
        prompts.message(QStringLiteral("Uwaga"), QStringLiteral(" Czy nadpisać istniejący plik?"),
                        Prompts::Icon::Question, Prompts::Buttons::YesNo);
    QCOMPARE(odp, Prompts::Answer::No);
    QCOMPARE(tytul, QStringLiteral("Uwaga"));
    QCOMPARE(tekst, QStringLiteral(" Czy nadpisać istniejący plik?"));
    QCOMPARE(ikona, QMessageBox::Question);
    QVERIFY(domyslnyTak);
    // The order of the buttons depends on the platform's style, so the labels are sorted before
    // they are compared.
    przyciski.sort();
    QCOMPARE(przyciski, (QStringList{"Nie", "Tak"}));
}

QTEST_MAIN(TstPrompts)
#include "tst_prompts.moc"
