#pragma once

#include "platform/core/prompts.h"

// Boxes and choosers shown while an operation holds the hourglass get the normal arrow:
// the hourglass applies to every window of the program, and a box waiting for the operator
// must not look busy. Wraps the prompts that actually show them.
class ZwyklyKursor : public Prompts
{
public:
    explicit ZwyklyKursor(Prompts& wlasciwe) : m_wlasciwe(wlasciwe) {}

    Answer message(const QString& caption, const QString& text, Icon icon,
                   Buttons buttons = Buttons::Ok, const QString& informative = {}) override;
    QString openFile(const QString& title, const QString& filter,
                     const QString& startFolder) override;

private:
    Prompts& m_wlasciwe;
};
