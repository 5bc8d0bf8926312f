#include "klepsydra.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <QWindow>

#include <csignal>

namespace {

bool zdarzenieWejscia(QEvent::Type rodzaj)
{
    switch (rodzaj) {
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
bool wPokazanymOknie(QObject* odbiorca)
{
    const QWidget* okno = QApplication::activeModalWidget();
    if (!okno)
        return false;
    if (const auto* w = qobject_cast<const QWidget*>(odbiorca))
        return w->window() == okno;
    if (const auto* okienko = qobject_cast<const QWindow*>(odbiorca))
        return okienko == okno->windowHandle();
    return false;
}

// Installed on the application while an operation runs: input is dropped before the window
// system's event reaches a window (so a click gives no focus either) and before a posted or
// sent one reaches a widget.
class BlokadaWejscia : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (zdarzenieWejscia(event->type()) && !wPokazanymOknie(watched)) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

int g_operacje = 0;
BlokadaWejscia* g_blokada = nullptr;
// g_operacje > 0, as a signal handler may read it.
volatile std::sig_atomic_t g_trwa = 0;

} // namespace

Klepsydra::Klepsydra()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    g_trwa = 1;
    if (g_operacje++ == 0) {
        g_blokada = new BlokadaWejscia;
        qApp->installEventFilter(g_blokada);
    }
}

Klepsydra::~Klepsydra()
{
    if (g_operacje == 1) {
        // What the operator did while the operation ran is waiting in the queues: let it come
        // and be dropped, then listen again.
        QCoreApplication::processEvents();
        qApp->removeEventFilter(g_blokada);
        delete g_blokada;
        g_blokada = nullptr;
    }
    --g_operacje;
    g_trwa = g_operacje > 0 ? 1 : 0;
    QApplication::restoreOverrideCursor();
}

bool Klepsydra::trwa()
{
    return g_trwa != 0;
}
