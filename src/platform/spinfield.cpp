#include "spinfield.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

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

bool SpinField::parse(const QString& text, int& out)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(v);
    return true;
}

int SpinField::value() const
{
    int v = 0;
    return parse(text(), v) ? v : m_min;
}

void SpinField::setValue(int v)
{
    if (m_max != m_min || m_min != 0) {
        if (v < m_min)
            v = m_min;
        if (v > m_max)
            v = m_max;
    }
    setText(QString::number(v));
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
    const qint64 v = qint64(value()) + qint64(steps) * m_step;
    setValue(static_cast<int>(
        std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

QValidator::State SpinField::validate(QString& input, int&) const
{
    // Typing is filtered in keyPressEvent; only the length binds here, so that a longer text
    // put in from code stays untouched while the operator may still delete from it.
    if (m_maxLength > 0 && input.size() > m_maxLength && input.size() > text().size())
        return QValidator::Invalid;
    return QValidator::Acceptable;
}

void SpinField::fixup(QString&) const {}

QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const
{
    if (isReadOnly() || !isEnabled())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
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
        // Never inserted; the page's key handlers see the key before the field does.
        e->ignore();
        return;
    default:
        break;
    }
    const QString t = e->text();
    if (t.size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c = t.at(0);
        const bool control = c.unicode() < 32 || c.unicode() == 127;
        const QChar decimal = locale().decimalPoint().at(0);
        const bool allowed = c.isDigit() && c.unicode() < 128;
        if (!control && !allowed && c != u'+' && c != u'-' && c != decimal && c != u',' &&
            c != u'.') {
            e->accept(); // refused
            return;
        }
    }
    QAbstractSpinBox::keyPressEvent(e);
}

void SpinField::focusOutEvent(QFocusEvent* e)
{
    const int v = value();
    if (v < m_min || v > m_max)
        setValue(v);
    QAbstractSpinBox::focusOutEvent(e);
}
