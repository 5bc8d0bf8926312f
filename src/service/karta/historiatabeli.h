#pragma once

#include "service/karta/tabelarabatow.h"

#include <deque>
#include <optional>

// Undo for the discount table: the whole table (ends, percents, enabled rows, limits) as it
// stood before each completed edit of one of its fields, several levels deep. An edit runs
// from the focus arriving in a field of the table to the focus leaving it (the leaving's clamp
// and the rule it runs included); one that changed nothing leaves no level.
class HistoriaTabeli
{
public:
    // The oldest levels go beyond this many.
    static constexpr int kPoziomy = 100;

    // The focus arrived in a field of the table: an edit starts from `tabela`.
    void poczatekEdycji(const TabelaRabatow& tabela);
    // The focus left the field: the edit is completed with the table at `tabela`.
    void koniecEdycji(const TabelaRabatow& tabela);
    // Undo with the table at `biezaca` and the focus in it: the table as it was before the
    // edit in progress when that edit changed anything, else as it was before the last
    // completed edit; none when there is nothing to go back to. The table shown afterwards is
    // where the next edit starts.
    [[nodiscard]] std::optional<TabelaRabatow> cofnij(const TabelaRabatow& biezaca);
    // A card read, a file load or a card write has set the table: nothing to go back to. An
    // edit in progress starts again from `tabela`.
    void wyczysc(const TabelaRabatow& tabela);

    [[nodiscard]] int poziomy() const { return static_cast<int>(m_stany.size()); }

private:
    std::deque<TabelaRabatow> m_stany;
    std::optional<TabelaRabatow> m_poczatek; // the start of the edit in progress
};
