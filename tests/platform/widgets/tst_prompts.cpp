/*
 * Checks the prompt interface from two sides: the recording double that answers from scripted
 * lists, and the real Qt message box and file chooser. A real dialog blocks its caller in a nested
 * event loop, so these tests queue a timer callback before they open one. The callback finds the
 * active modal widget, copies what it shows into the test's locals and then answers it. The
 * comparisons run only after the prompt call has returned.
 */
#include "platform/widgets/qtprompts.h"
#include "platform/widgets/translations.h"
#include "recordingprompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestPrompts : public QObject
{
    Q_OBJECT

private slots:
    void recordingPromptsRecordAndAnswerFromScript();
    void realBoxSpeaksPolish();
    void realChooser_data();
    void realChooser();
};

void TestPrompts::recordingPromptsRecordAndAnswerFromScript()
{
    RecordingPrompts p;
    // Three YesNo calls below draw on these two answers: No, then Yes, then Yes again when the
    // list has run out.
    p.yesNoAnswers = {Prompts::Answer::No, Prompts::Answer::Yes};
    p.chosenFiles = {QStringLiteral("/tmp/a.txt")};

    QCOMPARE(p.message("Błąd", "x", Prompts::Icon::Error), Prompts::Answer::Ok);
    // Ok boxes do not use up the scripted Yes/No answers.
    QCOMPARE(p.message("Uwaga", " Czy nadpisać istniejący plik?", Prompts::Icon::Question,
                       Prompts::Buttons::YesNo),
             Prompts::Answer::No);
    QCOMPARE(p.message("Uwaga", "b", Prompts::Icon::Question, Prompts::Buttons::YesNo),
             Prompts::Answer::Yes);
    QCOMPARE(p.message("Uwaga", "c", Prompts::Icon::Question, Prompts::Buttons::YesNo),
             Prompts::Answer::Yes); // script used up

    // The Ok box is recorded along with the three YesNo boxes, so the first YesNo call sits at
    // index 1.
    QCOMPARE(p.boxes.size(), 4);
    QCOMPARE(p.boxes[1].caption, QStringLiteral("Uwaga"));
    QCOMPARE(p.boxes[1].text, QStringLiteral(" Czy nadpisać istniejący plik?"));
    QCOMPARE(p.boxes[1].icon, Prompts::Icon::Question);
    QCOMPARE(p.boxes[1].buttons, Prompts::Buttons::YesNo);
    QCOMPARE(p.boxes[1].informative, QString());
    p.message("Błąd", "y", Prompts::Icon::Error, Prompts::Buttons::Ok, "/tmp/a.txt: powód");
    QCOMPARE(p.boxes.last().informative, QStringLiteral("/tmp/a.txt: powód"));
    // Takes the extra box off again so that texts() compares just the four calls made before it.
    p.boxes.removeLast();
    QCOMPARE(p.texts(), (QStringList{"x", " Czy nadpisać istniejący plik?", "b", "c"}));

    QCOMPARE(p.openFile("Plik", "Plik danych (*.txt)", "/tmp"), QStringLiteral("/tmp/a.txt"));
    // The single scripted path went to the previous call. A cancelled chooser is still recorded,
    // hence two entries below.
    QCOMPARE(p.openFile("Plik", "Plik danych (*.txt)", "/tmp"), QString()); // cancelled
    QCOMPARE(p.choosers.size(), 2);
    QCOMPARE(p.choosers[0].startFolder, QStringLiteral("/tmp"));

    p.clear();
    QVERIFY(p.boxes.isEmpty() && p.choosers.isEmpty());
}

void TestPrompts::realBoxSpeaksPolish()
{
    // Has to run before the box is shown: the captions "Tak" and "Nie" compared at the end depend
    // on it, and so does the month name in the long date.
    QVERIFY(installQtTranslations(*qApp));
    QVERIFY(installQtTranslations(*qApp)); // a second call does no harm
    QCOMPARE(QLocale().language(), QLocale::Polish);
    QVERIFY(QLocale().toString(QDate(2026, 5, 14), QLocale::LongFormat).contains("maja"));

    QStringList buttons;
    QString caption, text, informative;
    bool yesIsDefault = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Looks at the box once it is up, then answers "Nie"; gives up after a bounded wait.
    int tries = 0;
    // A std::function, since the lambda has to name itself to queue another try. The counter
    // allows 199 further tries of 10 ms, about two seconds in all.
    std::function<void()> inspect = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++tries < 200)
                QTimer::singleShot(10, qApp, inspect);
            return;
        }
        caption = box->windowTitle();
        text = box->text();
        informative = box->informativeText();
        icon = box->icon();
        yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
        QAbstractButton* no = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            // Qt marks the keyboard shortcut with an ampersand inside the caption, which would
            // spoil the comparison with plain "Tak" and "Nie".
            buttons << b->text().remove(u'&');
            // Picks the button by role, so the answer does not hang on the translated caption that
            // is itself under test.
            if (box->buttonRole(b) == QMessageBox::NoRole)
                no = b;
        }
        // Both branches close the box. If it stayed open, message() would not return and the test
        // would hang.
        if (no)
            no->click();
        else
            box->reject();
    };
    // Must be queued before message(), which blocks; the callback then runs inside the event loop
    // of the box.
    QTimer::singleShot(0, qApp, inspect);
    QtPrompts prompts;
    const auto answer = prompts.message(
        QStringLiteral("Uwaga"), QStringLiteral(" Czy nadpisać istniejący plik?"),
        Prompts::Icon::Question, Prompts::Buttons::YesNo, QStringLiteral("/tmp/klient.txt"));
    QCOMPARE(answer, Prompts::Answer::No);
    QCOMPARE(informative, QStringLiteral("/tmp/klient.txt"));
    QCOMPARE(caption, QStringLiteral("Uwaga"));
    QCOMPARE(text, QStringLiteral(" Czy nadpisać istniejący plik?"));
    QCOMPARE(icon, QMessageBox::Question);
    QVERIFY(yesIsDefault);
    // The order of buttons in a box depends on the platform style, so they are compared as a
    // sorted list.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Nie", "Tak"}));
}

void TestPrompts::realChooser_data()
{
    QTest::addColumn<QString>("typed"); // empty: the operator cancels
    // Has no effect on the cancel row: the final check combines it with a non-empty typed name.
    QTest::addColumn<bool>("exists");
    QTest::newRow("new name") << "nowy.txt" << false;
    QTest::newRow("existing file") << "klient.txt" << true;
    QTest::newRow("cancel") << "" << true;
}

void TestPrompts::realChooser()
{
    // The real chooser, as the settings page's "Zmień" shows it: its title, filter and start
    // folder; a typed name is accepted by Enter whether or not the file exists; Cancel gives
    // nothing.
    QFETCH(QString, typed);
    QFETCH(bool, exists);
    QTemporaryDir folder;
    // The only file in the folder, so "klient.txt" names an existing file and "nowy.txt" a missing
    // one.
    QFile existing(folder.filePath("klient.txt"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    QString title, directory;
    QStringList filters;
    bool stillOpen = false;
    int tries = 0;
    // The answers' timers go with this object when the test ends: none may fire later into
    // the locals of a test that has returned.
    QObject answering;
    std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++tries < 200)
                QTimer::singleShot(10, &answering, answer);
            return;
        }
        title = dialog->windowTitle();
        directory = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        if (typed.isEmpty()) {
            dialog->reject();
            return;
        }
        // The object name belongs to the dialog that Qt draws with its own widgets; a native
        // chooser of the platform offers no such child.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setFocus();
        QTest::keyClicks(name, typed);
        // A dialog that refuses the name says so in a box of its own and stays open: close
        // both, so that the test fails below instead of waiting for ever.
        QTimer::singleShot(100, &answering, [&] {
            // Queued ahead of the Enter key because a refusal box would run its own loop inside
            // keyClick, and code after that call could not reach it. When the name is accepted
            // there is no message box to find and nothing happens.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                stillOpen = true;
                box->reject();
            }
        });
        QTest::keyClick(name, Qt::Key_Return);
        // An accepted name hides the dialog before keyClick returns, so a visible one has refused
        // it.
        if (dialog->isVisible()) {
            stillOpen = true;
            dialog->reject();
        }
    };
    QTimer::singleShot(0, &answering, answer);
    QtPrompts prompts;
    const QString chosen = prompts.openFile(
        QStringLiteral("Dane karty rabatowej"),
        QStringLiteral("Plik danych karty użytkownika (*.txt);;Wszystkie pliki (*.*)"),
        folder.path());

    QVERIFY(!stillOpen);
    QCOMPARE(title, QStringLiteral("Dane karty rabatowej"));
    QCOMPARE(directory, QDir(folder.path()).absolutePath());
    QCOMPARE(filters,
             (QStringList{"Plik danych karty użytkownika (*.txt)", "Wszystkie pliki (*.*)"}));
    // The chooser returns a full path: "nowy.txt" typed in the start folder comes back as that
    // folder's path plus the name.
    QCOMPARE(chosen, typed.isEmpty() ? QString() : folder.filePath(typed));
    QCOMPARE(QFile::exists(chosen), exists && !typed.isEmpty());
}

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
