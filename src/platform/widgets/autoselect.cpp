/*
 * Selects the whole text of entry fields when the focus reaches them, through two separate event
 * filters. AutoSelect works in two steps: its filter notes the field at focus-in if the reason
 * qualifies, and the application's focusChanged signal, which Qt sends after the focus events,
 * triggers the selecting. MouseEntry handles clicks into a single spin box: the focus-in arms it
 * and the mouse release selects.
 */
#include "autoselect.h"

#include "spinfield.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

namespace {

// A field that takes typed text: an edit on its own (not the one inside a spin field or a
// combo box, which take the focus themselves), a whole-number spin field, an editable combo.
bool editField(const QWidget* w)
{
    if (qobject_cast<const SpinField*>(w))
        return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable();
    const QWidget* parent = w->parentWidget();
    // Other spin boxes, such as date editors, match none of the three tests, so they get no
    // filter.
    return qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QAbstractSpinBox*>(parent) &&
           !qobject_cast<const QComboBox*>(parent);
}

void selectWhole(QWidget* w)
{
    if (auto* spin = qobject_cast<SpinField*>(w))
        spin->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
}

bool selectingReason(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false; // the mouse, the window coming back, a popup closing, a menu
    }
}

class MouseEntry : public QObject
{
public:
    MouseEntry(QAbstractSpinBox& field, QLineEdit& edit)
        : QObject(&field), m_field(field), m_edit(edit)
    {
        field.installEventFilter(this);
        edit.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the click that brings the focus arms the selection; a later click in the focused
        // field finds m_armed false and places the caret as usual.
        if (watched == &m_field && event->type() == QEvent::FocusIn)
            m_armed = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        else if (watched == &m_field && event->type() == QEvent::FocusOut)
            m_armed = false;
        else if (watched == &m_edit && event->type() == QEvent::MouseButtonRelease && m_armed) {
            m_armed = false;
            // After the edit's own handling of the release.
            m_edit.event(event);
            m_field.selectAll();
            // The edit has already had this release through the direct call; returning true
            // prevents a second delivery.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractSpinBox& m_field;
    QLineEdit& m_edit;
    bool m_armed = false;
};

} // namespace

AutoSelect::AutoSelect(QWidget& window) : QObject(&window)
{
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (editField(w))
            w->installEventFilter(this);
    }
    connect(qApp, &QApplication::focusChanged, this, &AutoSelect::focusChanged);
}

bool AutoSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const bool select = selectingReason(static_cast<QFocusEvent*>(event)->reason());
        m_arrived = select ? qobject_cast<QWidget*>(watched) : nullptr;
    }
    return QObject::eventFilter(watched, event);
}

void AutoSelect::focusChanged(QWidget*, QWidget* now)
{
    // Taken and cleared at once, so a noted field serves one focus change at most. The QPointer is
    // null if the field was deleted meanwhile, and the comparison with now drops a field that has
    // already passed the focus on.
    QWidget* arrived = m_arrived;
    m_arrived = nullptr;
    if (arrived && arrived == now)
        selectWhole(arrived);
}

void selectAllOnMouseEntry(QAbstractSpinBox& field)
{
    if (auto* edit = field.findChild<QLineEdit*>())
        new MouseEntry(field, *edit);
}
