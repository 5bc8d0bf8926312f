/*
 * Puts the Prompts interface on top of Qt dialogs, all opened over one replaceable parent widget.
 */
#pragma once

#include "platform/core/prompts.h"

class QWidget;

// Prompts shown with Qt's own modal boxes and file dialog.
class QtPrompts : public Prompts
{
public:
    explicit QtPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    Answer message(const QString& caption, const QString& text, Icon icon,
                   Buttons buttons = Buttons::Ok, const QString& informative = {}) override;
    QString openFile(const QString& title, const QString& filter,
                     const QString& startFolder) override;

private:
    // Not owned; it must stay alive while prompts are shown, or be replaced through setParent
    // first.
    QWidget* m_parent;
};
