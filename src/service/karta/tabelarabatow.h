#pragma once

#include "card/commands.h"
#include "reader/limity.h"

#include <QString>

#include <array>

// A spin field of the service page in pure form: its text, its limits and whether it is
// enabled. Its value is the text read as a whole number, or the lower limit when the text holds
// none (platform/core/numbers.h, spinFieldValue); setting a value clamps it into the limits and
// writes its decimal text.
struct PoleLiczbowe
{
    QString tekst = QStringLiteral("0");
    int min = 0;
    int max = 0;
    bool wlaczone = true;

    [[nodiscard]] int wartosc() const;
    // The text that setting the value v writes: v clamped into the limits, in decimal.
    [[nodiscard]] QString tekstWartosci(int v) const;
    // Sets the value (no change rule: for fields that have none).
    void ustawWartosc(int v) { tekst = tekstWartosci(v); }
    [[nodiscard]] bool wGranicach() const;

    bool operator==(const PoleLiczbowe&) const = default;
};

// The discount table as the service page shows it: ten rows, each with its start text (p, always
// disabled), its end field (sp: text, limits, enabled) and its percent field (spr). The fields
// follow the spin field contract: a change of an end's text, and only a change, runs the
// recalculation p1Enter for that row, which sets further fields and so nests through their own
// change rules, exactly as the page's change events do. The single home of the table's rule:
// the page shows this model's state, and card reads, file loads and the card write set the ends
// through it. A plain value: copy it to keep a state, compare it with ==.
class TabelaRabatow
{
public:
    static constexpr int kWiersze = commands::kDiscountRows;
    static constexpr int kMaksProcentu = 99;
    // An end from here up leaves no room for another row.
    static constexpr int kKoniecTabeli = kMaksPunktow - 1;

    struct Wiersz
    {
        QString poczatek = QStringLiteral("0"); // p: the start, one above the previous end
        PoleLiczbowe koniec{QStringLiteral("0"), 0, kMaksPunktow, false};   // sp
        PoleLiczbowe procent{QStringLiteral("0"), 0, kMaksProcentu, false}; // spr

        bool operator==(const Wiersz&) const = default;
    };
    using Wiersze = std::array<Wiersz, kWiersze>;

    // The table at start: the start-up preparation done, row 1 alone and open upwards.
    TabelaRabatow();
    // A table exactly as given, no rule run (the fields as a page holds them).
    explicit TabelaRabatow(const Wiersze& wiersze) : m_wiersze(wiersze) {}

    // Start-up preparation: every row's start "0", end 0..999999999 with the text "0", percent
    // 0..99 with the text "0", row by row, each text change running its rule; then row 1's end
    // set to 999999999.
    void przygotuj();

    [[nodiscard]] const Wiersze& wiersze() const { return m_wiersze; }
    [[nodiscard]] const Wiersz& wiersz(int k) const { return m_wiersze.at(k); }

    // End field of the row of index k (row k + 1).
    [[nodiscard]] int koniec(int k) const { return wiersz(k).koniec.wartosc(); }
    // A new text; when it differs from the old one the recalculation runs for k.
    void ustawTekstKonca(int k, const QString& tekst);
    // The clamping setter: the value clamped into the field's limits, as its text.
    void ustawKoniec(int k, int v);
    // Leaving the field: a value outside the limits is set again, that is clamped.
    void opuscKoniec(int k);
    void wlaczKoniec(int k, bool wlaczone) { m_wiersze.at(k).koniec.wlaczone = wlaczone; }

    // Percent field of the row of index k; no rule runs on its changes.
    [[nodiscard]] int procent(int k) const { return wiersz(k).procent.wartosc(); }
    void ustawTekstProcentu(int k, const QString& tekst) { m_wiersze.at(k).procent.tekst = tekst; }
    void ustawProcent(int k, int v) { m_wiersze.at(k).procent.ustawWartosc(v); }
    void opuscProcent(int k);
    void wlaczProcent(int k, bool wlaczone) { m_wiersze.at(k).procent.wlaczone = wlaczone; }

    void ustawPoczatek(int k, const QString& tekst) { m_wiersze.at(k).poczatek = tekst; }

    // The recalculation, the change rule of the end fields: the end of index k has just changed.
    // Reads only that end (and for row 10 the end before it), never whether its row is in use.
    void p1Enter(int k);

    bool operator==(const TabelaRabatow&) const = default;

private:
    Wiersze m_wiersze;
};
