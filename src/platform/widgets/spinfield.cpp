#include "spinfield.h"

#include "platform/core/numbers.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <limits>

SpinField::SpinField(QWidget* parent) : QAbstractSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    setAccelerated(false);
    lineEdit()->setText(QStringLiteral("0"));
    m_lastText = lineEdit()->text();
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t == m_lastText)
            return;
        m_lastText = t;
        emit changed();
    });
}

int SpinField::value() const
{
    return spinFieldValue(text(), m_min);
}

void SpinField::setValue(int v)
{
    if (v < m_min)
        v = m_min;
    else if (v > m_max)
        v = m_max;
    setText(QString::number(v));
}

void SpinField::setMinimum(int v)
{
    m_min = v;
    updateGeometry();
}

void SpinField::setMaximum(int v)
{
    m_max = v;
    updateGeometry();
}

void SpinField::setRange(int lo, int hi)
{
    m_min = lo;
    m_max = hi;
    updateGeometry();
}

void SpinField::setMaxLength(int n)
{
    m_maxLength = n;
    updateGeometry();
}

QString SpinField::text() const
{
    return lineEdit()->text();
}

void SpinField::setText(const QString& t)
{
    // QLineEdit::setText emits textChanged only for a different text; the change handler
    // therefore runs inside this call exactly when the shown text changes.
    lineEdit()->setText(t);
}

void SpinField::selectAll()
{
    lineEdit()->selectAll();
}

void SpinField::stepBy(int steps)
{
    if (isReadOnly())
        return;
    const qint64 v = qint64(value()) + qint64(steps) * m_step;
    setValue(static_cast<int>(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

QValidator::State SpinField::validate(QString& input, int&) const
{
    // Typing is filtered in keyPressEvent; here only a paste that would make the text
    // longer than allowed is refused. m_lastText is still the text before the edit, so a
    // longer text put in from code stays, and deleting from it is always possible.
    if (m_maxLength > 0 && input.size() > m_maxLength && input.size() > m_lastText.size())
        return QValidator::Invalid;
    return QValidator::Acceptable;
}

void SpinField::fixup(QString&) const {}

QSize SpinField::sizeHint() const
{
    ensurePolished();
    const qsizetype characters = std::max(
        {QString::number(m_min).size(), QString::number(m_max).size(), qsizetype(m_maxLength)});
    const QFontMetrics fm(fontMetrics());
    // Room for the widest text plus a blank for the cursor, as Qt's own spin boxes do.
    const int w = fm.horizontalAdvance(QString(characters, u'9') + u' ') + 2;
    const int h = lineEdit()->sizeHint().height();
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, QSize(w, h), this);
}

QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const
{
    if (isReadOnly() || !isEnabled())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

bool SpinField::acceptsTyped(const QString& typed) const
{
    const QString separator = locale().decimalPoint();
    for (const QChar c : typed) {
        const bool control = c.unicode() < 32 || c.unicode() == 127;
        if (c == u'\r' || c == u'\n')
            return false;
        if (control || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || separator == c)
            continue;
        return false;
    }
    return true;
}

void SpinField::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
        stepBy(1);
        e->accept();
        return;
    case Qt::Key_Down:
        stepBy(-1);
        e->accept();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        e->ignore();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Never inserted; the pages watch the key through event filters, ahead of the field.
        e->ignore();
        return;
    default:
        break;
    }
    const QString t = e->text();
    // Ctrl shortcuts (copy, paste, undo) pass; typed characters are filtered, also those
    // that arrive with Ctrl+Alt, as AltGr letters do on some systems.
    const auto mod = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (!t.isEmpty() && mod != Qt::ControlModifier) {
        if (!acceptsTyped(t)) {
            e->accept(); // refused
            return;
        }
        const bool printable = t.at(0).unicode() >= 32 && t.at(0).unicode() != 127;
        if (printable && m_maxLength > 0) {
            const QString selected = lineEdit()->selectedText();
            if (text().size() - selected.size() + t.size() > m_maxLength) {
                e->accept(); // no room left
                return;
            }
        }
    }
    QAbstractSpinBox::keyPressEvent(e);
}

void SpinField::focusOutEvent(QFocusEvent* e)
{
    // Only a move of the focus inside the window leaves the field; another window or a
    // popup taking the focus does not.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) {
        const int v = value();
        if (v < m_min || v > m_max)
            setValue(v);
    }
    QAbstractSpinBox::focusOutEvent(e);
}

void SpinField::wheelEvent(QWheelEvent* e)
{
    // The wheel would change card data by accident while scrolling past the field.
    e->ignore();
}
