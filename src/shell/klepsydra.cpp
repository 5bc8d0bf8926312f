#include "klepsydra.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <QWindow>

namespace {

bool inputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

// Whether the receiver belongs to the box the operation is showing now.
bool inShownBox(QObject* receiver)
{
    const QWidget* box = QApplication::activeModalWidget();
    if (!box)
        return false;
    if (const auto* w = qobject_cast<const QWidget*>(receiver))
        return w->window() == box;
    if (const auto* window = qobject_cast<const QWindow*>(receiver))
        return window == box->windowHandle();
    return false;
}

// Installed on the application while an operation runs: input is dropped before the window
// system's event reaches a window (so a click gives no focus either) and before a posted or
// sent one reaches a widget.
class InputBlock : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (inputEvent(event->type()) && !inShownBox(watched)) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

int g_operations = 0;
InputBlock* g_block = nullptr;

} // namespace

Klepsydra::Klepsydra()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    if (g_operations++ == 0) {
        g_block = new InputBlock;
        qApp->installEventFilter(g_block);
    }
}

Klepsydra::~Klepsydra()
{
    if (g_operations == 1) {
        // What the operator did while the operation ran is waiting in the queues: let it come
        // and be dropped, then listen again.
        QCoreApplication::processEvents();
        qApp->removeEventFilter(g_block);
        delete g_block;
        g_block = nullptr;
    }
    --g_operations;
    QApplication::restoreOverrideCursor();
}
