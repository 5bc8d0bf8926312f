#pragma once

#include "reader/roznice.h"
#include "service/karta/historiatabeli.h"
#include "service/karta/kartaserwisowa.h"
#include "service/karta/zawartoscstrony.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class ReaderLink;
class Prompts;
class QLineEdit;
class QTreeWidgetItem;
class SpinField;

namespace Ui {
class StronaSerwisowa;
}

// The service page "Karta serwisowa" (object name tsKartaSerw): the working copy of one
// service card, its editing rules (the discount table shows TabelaRabatow, the gift base
// editor), and the card and file routines of the bottom buttons, which take the page's image
// (ZawartoscStronySerwisowej) from the widgets, run the core routines on it, show it again and
// report in boxes. What the page needs of the window it asks for through its signals.
class StronaSerwisowa : public QWidget
{
    Q_OBJECT

public:
    StronaSerwisowa(ReaderLink& czytnik, Prompts& prompts, QWidget* parent = nullptr);
    ~StronaSerwisowa() override;

    // Step of sp0..sp9, sePrzelicz and sePunkt (the settings page's step setting).
    void ustawKrok(int krok);
    // Start-up preparation of the discount table (TabelaRabatow::przygotuj), with the step
    // given for sp0..sp9 and 1 for spr0..spr9.
    void przygotujTabeleRabatow(int krok);
    // Start-up preparation of the gift list: 300 rows "1".."300" priced "0", row "1" selected.
    void przygotujBazePrezentow();

    // Card and file routines; results as the bottom buttons expect them.
    [[nodiscard]] std::uint8_t OdczytKartySerwisowej(); // 1: interrupted by a reader command
    [[nodiscard]] std::uint8_t ZapisKartySerwisowej();  // 1: interrupted
    [[nodiscard]] int ZapisPlikuSerwisowego();          // 0 written, -1 not
    [[nodiscard]] int OdczytPlikuSerwisowego();         // 1 loaded, -1 not
    // The second line for the box that reports the last file routine: the file and why it
    // was not saved or loaded, or what of the replaced file a save could not keep; empty when
    // there is nothing to add (also when the operator declined to overwrite).
    [[nodiscard]] const QString& opisPliku() const { return m_opisPliku; }

    // After a card write that was done and the read-back that followed it: the fields in which
    // the card differs from what the write sent, as far as the read-back got.
    [[nodiscard]] Roznice roznicePoZapisie() const;
    // The page back as the last card write that was done left it (what that write sent),
    // whatever a read has put into it since: the image shown again, so the table's rule does
    // not run on it; nothing when no write was done. Undo in the table then starts afresh.
    void przywrocPoZapisie();

    // The page's image: what its widgets hold of the card; and the image pushed back into them
    // (only what differs is written, so a field being typed into keeps its cursor).
    [[nodiscard]] ZawartoscStronySerwisowej zawartosc() const;
    void pokaz(const ZawartoscStronySerwisowej& obraz);
    // The discount table alone, as its 30 fields hold it, and shown in them.
    [[nodiscard]] TabelaRabatow tabela() const;
    void pokazTabele(const TabelaRabatow& tabela);

signals:
    // The window's progress bar for the card routines: position 0 and shown; one step on
    // (312 in a full read, 311 in a full write); hidden.
    void pokazPasek();
    void przesunPasek();
    void ukryjPasek();
    // A file load puts the focus into the table's fields, which needs the page showing: the
    // window makes this page the active page and remembers the page that was active, then
    // makes that page active again.
    void uaktywnijStrone();
    void przywrocStrone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // wiring (stronaserwisowa.cpp)
    void podlaczZdarzenia();
    bool filtrKlawiszy(QObject* watched, int key, bool wcisniecie);
    // Ends a card routine that did not get through: the check's box and then the bar hidden,
    // or the bar hidden and then the failing command's box.
    void pokazNiepowodzenie(const WynikKarty& wynik);
    // How a card read ended, on the page: what it got into `obraz` and the page, the box.
    void pokazOdczyt(const OdczytSerwisowy& odczyt, ZawartoscStronySerwisowej& obraz);
    [[nodiscard]] Postep postep();

    // a spin field as the image holds it, and shown (stronaserwisowa_zawartosc.cpp)
    [[nodiscard]] static PoleLiczbowe poleZ(const SpinField& f);
    static void pokazPole(SpinField& f, const PoleLiczbowe& p);
    // Set while the page writes the model's state into the fields: those changes are the
    // model's own, already run through its rule.
    bool m_pokazywanie = false;

    // discount table (stronaserwisowa_tabela.cpp)
    // The change event of sp k: the model runs the recalculation on the fields as they stand.
    void spZmienione(int k);
    // sp0KeyDown..sp9KeyDown and spr0KeyDown..spr9KeyDown, by row index.
    void spKeyDown(int k, int key);
    void sprKeyDown(int k, int key);
    void przeniesFokus(QWidget* cel);
    // Undo (Ctrl+Z in the table): the table as it was before the last completed edit of one
    // of its fields. The focus moving into, out of and between the table's fields marks the
    // edits; a card read, a file load and a card write clear what there was to go back to.
    [[nodiscard]] bool poleTabeli(const QObject* w) const;
    void zmianaFokusu(QWidget* nowy);
    void cofnijTabele();
    void wyczyscHistorie();

    // gift base and settings fields (stronaserwisowa_prezenty.cpp)
    void lvBazaSelectItem(QTreeWidgetItem* item, bool selected);
    void lvBazaKeyUp(int& key);
    void sePunktEnter();
    void sePunktKeyUp(int& key);
    void sePrzeliczKeyDown(int key);
    void seRekordKeyDown(int key);
    [[nodiscard]] QTreeWidgetItem* wierszDoOtwarcia() const;
    [[nodiscard]] QTreeWidgetItem* wierszONumerze(int numer) const;

    std::unique_ptr<Ui::StronaSerwisowa> ui;
    ReaderLink& m_czytnik;
    Prompts& m_prompts;

    // The table's fields by row index (row n has index n - 1).
    std::array<QLineEdit*, TabelaRabatow::kWiersze> m_p{};
    std::array<SpinField*, TabelaRabatow::kWiersze> m_sp{};
    std::array<SpinField*, TabelaRabatow::kWiersze> m_spr{};
    HistoriaTabeli m_historia;
    QPointer<QWidget> m_poleEdycji; // the table's field being edited, if any
    QString m_opisPliku;
    // Widget that took the last Enter press: a release acts only where the press landed,
    // so an Enter that moved the focus into the list does not open the editor as well.
    QObject* m_enterWcisniety = nullptr;
    // What the last card write that was done sent, and what the last card read got of the
    // card; each forgotten when the next one starts.
    std::optional<TDaneSerwisowe> m_zapisano;
    std::optional<OdczytSerwisowy> m_odczytano;
    // The page's image as the last card write that was done left it.
    std::optional<ZawartoscStronySerwisowej> m_obrazPoZapisie;
};
