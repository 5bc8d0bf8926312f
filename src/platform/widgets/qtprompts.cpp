#include "qtprompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace {

// When a modal box or chooser closes, the window that was active before it becomes the active
// window again, as the original platform's window system does for a box's owner. X11 without
// a window manager (or with one that leaves the focus alone) activates nothing then: the
// window would become active only with the operator's next click, and its activation handler
// (the main window's FormActivate puts the focus into the card number field) would run after
// the click and take the focus from the field clicked.
class ActivationBack
{
public:
    explicit ActivationBack(QWidget* owner)
        : m_window(QApplication::activeWindow() ? QApplication::activeWindow()
                   : owner                      ? owner->window()
                                                : nullptr)
    {
    }
    ~ActivationBack()
    {
        if (m_window && m_window->isVisible() && !m_window->isActiveWindow())
            m_window->activateWindow();
    }
    ActivationBack(const ActivationBack&) = delete;
    ActivationBack& operator=(const ActivationBack&) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace

Prompts::Answer QtPrompts::message(const QString& caption, const QString& text, Icon icon,
                                   Buttons buttons, const QString& informative)
{
    const ActivationBack back(m_parent);
    QMessageBox box(m_parent);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setInformativeText(informative);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }
    const int r = box.exec();
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

QString QtPrompts::openFile(const QString& title, const QString& filter, const QString& startFolder)
{
    // An open dialog without the must-exist option: a name typed for a file that does not
    // exist yet is accepted as well (the data file saves create it).
    const ActivationBack back(m_parent);
    QFileDialog dialog(m_parent, title, startFolder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The desktop's own dialogs may insist on an existing file in open mode; Qt's keeps to
    // the mode set here.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}
