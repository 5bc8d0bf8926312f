#include "service/stronaserwisowa.h"

#include "platform/widgets/spinfield.h"
#include "ui_stronaserwisowa.h"

#include <QLineEdit>

namespace {
constexpr int szczyt = 999999999;       // top value: end of the last row in use
constexpr int koniecTabeli = 999999998; // an end from here up leaves no room for another row
} // namespace

void StronaSerwisowa::przygotujTabeleRabatow(int krok)
{
    for (int n = 0; n < 10; ++n) {
        m_p[n]->setText(QStringLiteral("0"));
        m_sp[n]->setRange(0, szczyt);
        m_sp[n]->setText(QStringLiteral("0"));
        m_sp[n]->setSingleStep(krok);
        m_spr[n]->setRange(0, 99);
        m_spr[n]->setText(QStringLiteral("0"));
        m_spr[n]->setSingleStep(1);
    }
    m_sp[0]->setValue(szczyt);
}

// Runs on every change of an end field, nesting through the change events of the fields it
// sets; it reads only the changed field (and sp8 for row 10), never whether the row is in use,
// because card reads and file loads set ends into free rows too.
void StronaSerwisowa::p1Enter(int k)
{
    if (k == 9) {
        SpinField* sp9 = m_sp[9];
        if (!sp9->isEnabled()) {
            // Row 10 free: the nested change event must see the field enabled.
            sp9->setEnabled(true);
            sp9->setValue(0);
            sp9->setEnabled(false);
            return;
        }
        const int w = m_sp[8]->value();
        sp9->setValue(w == 0 || w >= koniecTabeli ? 0 : szczyt);
        return;
    }

    const int v = m_sp[k]->value();
    SpinField* nastepny = m_sp[k + 1];
    if (v == 0 || v >= koniecTabeli) {
        // This row ends the table: clear the next one; its own change event clears further.
        nastepny->setEnabled(true);
        nastepny->setRange(0, szczyt);
        nastepny->setValue(0);
        nastepny->setEnabled(false);
        m_spr[k + 1]->setValue(0);
        m_spr[k + 1]->setEnabled(false);
        m_p[k + 1]->setText(QStringLiteral("0"));
        m_p[k + 1]->setEnabled(false);
    } else if (v > 0) {
        // The next row follows as the new last row, open up to the top value.
        m_spr[k + 1]->setEnabled(true);
        m_p[k + 1]->setText(QString::number(v + 1));
        nastepny->setRange(v + 2, szczyt);
        nastepny->setEnabled(true);
        nastepny->setValue(szczyt);
    }
    // A negative value (typed, not yet clamped) changes nothing until the field is left.
}

void StronaSerwisowa::przeniesFokus(QWidget* cel)
{
    // A disabled field cannot take the focus; the path then ends in the gift list.
    if (cel->isEnabled() && cel->isVisible())
        cel->setFocus(Qt::OtherFocusReason);
    else
        ui->lvBaza->setFocus(Qt::OtherFocusReason);
}

void StronaSerwisowa::spKeyDown(int k, int key)
{
    if (key == 13)
        przeniesFokus(m_spr[k]);
}

void StronaSerwisowa::sprKeyDown(int k, int key)
{
    if (key == 13)
        przeniesFokus(k < 9 ? static_cast<QWidget*>(m_sp[k + 1]) : ui->lvBaza);
}
