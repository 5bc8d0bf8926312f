#include "service/karta/tabelarabatow.h"

#include "platform/core/numbers.h"

int PoleLiczbowe::wartosc() const
{
    return spinFieldValue(tekst, min);
}

QString PoleLiczbowe::tekstWartosci(int v) const
{
    // Not std::clamp: a field whose lower limit lies above its upper one still takes it.
    return QString::number(v < min ? min : (v > max ? max : v));
}

bool PoleLiczbowe::wGranicach() const
{
    const int v = wartosc();
    return v >= min && v <= max;
}

TabelaRabatow::TabelaRabatow()
{
    // Row 1 is always in use; the others start free.
    m_wiersze[0].koniec.wlaczone = true;
    m_wiersze[0].procent.wlaczone = true;
    przygotuj();
}

void TabelaRabatow::przygotuj()
{
    for (int k = 0; k < kWiersze; ++k) {
        Wiersz& w = m_wiersze[k];
        w.poczatek = QStringLiteral("0");
        w.koniec.min = 0;
        w.koniec.max = kMaksPunktow;
        ustawTekstKonca(k, QStringLiteral("0"));
        w.procent.min = 0;
        w.procent.max = kMaksProcentu;
        ustawTekstProcentu(k, QStringLiteral("0"));
    }
    ustawKoniec(0, kMaksPunktow);
}

void TabelaRabatow::ustawTekstKonca(int k, const QString& tekst)
{
    PoleLiczbowe& pole = m_wiersze.at(k).koniec;
    if (pole.tekst == tekst)
        return;
    pole.tekst = tekst;
    p1Enter(k);
}

void TabelaRabatow::ustawKoniec(int k, int v)
{
    ustawTekstKonca(k, wiersz(k).koniec.tekstWartosci(v));
}

void TabelaRabatow::opuscKoniec(int k)
{
    if (!wiersz(k).koniec.wGranicach())
        ustawKoniec(k, koniec(k));
}

void TabelaRabatow::opuscProcent(int k)
{
    if (!wiersz(k).procent.wGranicach())
        ustawProcent(k, procent(k));
}

// Nests through the change rules of the ends it sets, at most ten levels deep; every nested
// call sees the fields as the outer one has left them at that moment.
void TabelaRabatow::p1Enter(int k)
{
    constexpr int kOstatni = kWiersze - 1;
    if (k == kOstatni) {
        if (!wiersz(kOstatni).koniec.wlaczone) {
            // Row 10 free: the nested rule must see the field enabled.
            wlaczKoniec(kOstatni, true);
            ustawKoniec(kOstatni, 0);
            wlaczKoniec(kOstatni, false);
            return;
        }
        // Row 10 runs to the top value whatever is typed into it.
        const int w = koniec(kOstatni - 1);
        ustawKoniec(kOstatni, w == 0 || w >= kKoniecTabeli ? 0 : kMaksPunktow);
        return;
    }

    const int v = koniec(k);
    const int n = k + 1;
    if (v == 0 || v >= kKoniecTabeli) {
        // This row ends the table: clear the next one; its own rule clears further, and stops
        // after the first row whose end already showed 0.
        Wiersz& nastepny = m_wiersze[n];
        nastepny.koniec.wlaczone = true;
        nastepny.koniec.min = 0;
        nastepny.koniec.max = kMaksPunktow;
        ustawKoniec(n, 0);
        m_wiersze[n].koniec.wlaczone = false;
        ustawProcent(n, 0);
        m_wiersze[n].procent.wlaczone = false;
        m_wiersze[n].poczatek = QStringLiteral("0");
    } else if (v > 0) {
        // The next row follows as the new last row, open up to the top value.
        Wiersz& nastepny = m_wiersze[n];
        nastepny.procent.wlaczone = true;
        nastepny.poczatek = QString::number(v + 1);
        nastepny.koniec.min = v + 2;
        nastepny.koniec.max = kMaksPunktow;
        nastepny.koniec.wlaczone = true;
        ustawKoniec(n, kMaksPunktow);
    }
    // A negative value (typed, not yet clamped) changes nothing until the field is left.
}
