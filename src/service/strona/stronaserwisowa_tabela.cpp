// The discount table on the page: its 30 fields show a TabelaRabatow, and every change of an
// end's text runs the model's rule on the fields as they stand.

#include "service/strona/stronaserwisowa.h"

#include "platform/widgets/keys.h"
#include "platform/widgets/spinfield.h"
#include "ui_stronaserwisowa.h"

#include <QLineEdit>
#include <QScopedValueRollback>

#include <algorithm>

TabelaRabatow StronaSerwisowa::tabela() const
{
    TabelaRabatow::Wiersze wiersze;
    for (int k = 0; k < TabelaRabatow::kWiersze; ++k)
        wiersze[k] = {m_p[k]->text(), poleZ(*m_sp[k]), poleZ(*m_spr[k])};
    return TabelaRabatow(wiersze);
}

void StronaSerwisowa::pokazTabele(const TabelaRabatow& tabela)
{
    const QScopedValueRollback pokazywanie(m_pokazywanie, true);
    for (int k = 0; k < TabelaRabatow::kWiersze; ++k) {
        const TabelaRabatow::Wiersz& w = tabela.wiersz(k);
        if (m_p[k]->text() != w.poczatek)
            m_p[k]->setText(w.poczatek);
        pokazPole(*m_sp[k], w.koniec);
        pokazPole(*m_spr[k], w.procent);
    }
}

void StronaSerwisowa::przygotujTabeleRabatow(int krok)
{
    TabelaRabatow t = tabela();
    t.przygotuj();
    pokazTabele(t);
    for (int k = 0; k < TabelaRabatow::kWiersze; ++k) {
        m_sp[k]->setSingleStep(krok);
        m_spr[k]->setSingleStep(1);
    }
}

// Typing into an end runs the rule on every keystroke with the value as typed; leaving the
// field clamps (SpinField) and so comes here again with the clamped value.
void StronaSerwisowa::spZmienione(int k)
{
    if (m_pokazywanie)
        return;
    TabelaRabatow t = tabela();
    t.p1Enter(k);
    pokazTabele(t);
}

bool StronaSerwisowa::poleTabeli(const QObject* w) const
{
    return std::find(m_sp.begin(), m_sp.end(), w) != m_sp.end() ||
           std::find(m_spr.begin(), m_spr.end(), w) != m_spr.end();
}

void StronaSerwisowa::zmianaFokusu(QWidget* nowy)
{
    // Another window or a popup taking the focus, or the focus coming back to the field
    // being edited, neither ends nor starts an edit.
    if (nowy == nullptr || nowy->window() != window() || nowy == m_poleEdycji)
        return;
    const TabelaRabatow t = tabela();
    if (m_poleEdycji)
        m_historia.koniecEdycji(t);
    m_poleEdycji = poleTabeli(nowy) ? nowy : nullptr;
    if (m_poleEdycji)
        m_historia.poczatekEdycji(t);
}

void StronaSerwisowa::cofnijTabele()
{
    if (const std::optional<TabelaRabatow> poprzednia = m_historia.cofnij(tabela()))
        pokazTabele(*poprzednia);
}

void StronaSerwisowa::wyczyscHistorie()
{
    m_historia.wyczysc(tabela());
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
    if (key == kEnterKey)
        przeniesFokus(m_spr[k]);
}

void StronaSerwisowa::sprKeyDown(int k, int key)
{
    if (key == kEnterKey)
        przeniesFokus(k < TabelaRabatow::kWiersze - 1 ? static_cast<QWidget*>(m_sp[k + 1])
                                                      : ui->lvBaza);
}
