/*
 * Keeps table snapshots for undo: an edit's starting table waits in m_poczatek and moves to
 * m_stany only if the table has changed when the edit ends.
 */
#include "service/karta/historiatabeli.h"

void HistoriaTabeli::poczatekEdycji(const TabelaRabatow& tabela)
{
    m_poczatek = tabela;
}

void HistoriaTabeli::koniecEdycji(const TabelaRabatow& tabela)
{
    if (m_poczatek && *m_poczatek != tabela) {
        m_stany.push_back(std::move(*m_poczatek));
        // The 101st level pushes out the oldest.
        if (static_cast<int>(m_stany.size()) > kPoziomy)
            m_stany.pop_front();
    }
    m_poczatek.reset();
}

std::optional<TabelaRabatow> HistoriaTabeli::cofnij(const TabelaRabatow& biezaca)
{
    if (m_poczatek && *m_poczatek != biezaca)
        return m_poczatek; // the edit in progress goes; it starts again from there
    if (m_stany.empty())
        return std::nullopt;
    TabelaRabatow poprzednia = std::move(m_stany.back());
    m_stany.pop_back();
    // Without this, leaving the field would see a change and store the table just undone as a new
    // level.
    if (m_poczatek)
        m_poczatek = poprzednia;
    return poprzednia;
}

void HistoriaTabeli::wyczysc(const TabelaRabatow& tabela)
{
    m_stany.clear();
    if (m_poczatek)
        m_poczatek = tabela;
}
