#pragma once

#include "platform/widgets/elementyokna.h"

#include <QElapsedTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class ReaderLink;
class Prompts;
class QLineEdit;
class QTreeWidgetItem;
class SpinField;

namespace Ui {
class StronaSerwisowa;
}

// The service page "Karta serwisowa" (object name tsKartaSerw): the working copy of one
// service card, the discount table and gift base editing rules, and the card and file
// routines that fill or take it.
class StronaSerwisowa : public QWidget
{
    Q_OBJECT

public:
    StronaSerwisowa(ReaderLink& czytnik, Prompts& prompts, QWidget* parent = nullptr);
    ~StronaSerwisowa() override;

    void podlaczOkno(const ElementyOkna& okno);
    // Step of sp0..sp9, sePrzelicz and sePunkt (the settings page's step setting).
    void ustawKrok(int krok);
    // Start-up preparation of the discount table: every row's p "0", sp 0..999999999 with
    // text "0" and the step given, spr 0..99 with text "0" and step 1; then sp0 := 999999999.
    void przygotujTabeleRabatow(int krok);
    // Start-up preparation of the gift list: 300 rows "1".."300" priced "0", row "1" selected.
    void przygotujBazePrezentow();

    // Card and file routines; results as the bottom buttons expect them.
    [[nodiscard]] std::uint8_t OdczytKartySerwisowej(); // 1: interrupted by a reader command
    [[nodiscard]] std::uint8_t ZapisKartySerwisowej();  // 1: interrupted
    [[nodiscard]] int ZapisPlikuSerwisowego();          // 0 written, -1 not
    [[nodiscard]] int OdczytPlikuSerwisowego();         // 1 loaded, -1 not

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // wiring (stronaserwisowa.cpp)
    void podlaczZdarzenia();
    bool filtrKlawiszy(QObject* watched, int key, bool wcisniecie);

    // discount table (tabelarabatow.cpp)
    // p1Enter: the recalculation, change rule of sp0..sp9; k is the index of the field
    // that changed (its name's last digit).
    void p1Enter(int k);
    // sp0KeyDown..sp9KeyDown and spr0KeyDown..spr9KeyDown, by row index.
    void spKeyDown(int k, int key);
    void sprKeyDown(int k, int key);
    void przeniesFokus(QWidget* cel);

    // gift base and settings fields (bazaprezentow.cpp)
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
    ElementyOkna m_okno;

    // The table's fields by row index (row n has index n - 1).
    std::array<QLineEdit*, 10> m_p{};
    std::array<SpinField*, 10> m_sp{};
    std::array<SpinField*, 10> m_spr{};
    // Widget that took the last Enter press: a release acts only where the press landed,
    // so an Enter that moved the focus into the list does not open the editor as well.
    QObject* m_enterWcisniety = nullptr;

    // card and file routines
    // One reader command each; the reader's code unchanged, outputs untouched unless 0.
    [[nodiscard]] std::uint8_t CzytajPrezent(int numer, std::uint32_t& punkty);
    [[nodiscard]] std::uint8_t CzytajPozycjeRabatu(int numer, std::uint32_t& prog,
                                                   std::uint8_t& procent);
    [[nodiscard]] std::uint8_t CzytajPrzelicznik(std::uint16_t& przelicznik);
    [[nodiscard]] std::uint8_t CzytajKonfiguracje(std::uint8_t& bajt1, std::uint8_t& bajt2);
    [[nodiscard]] std::uint8_t CzytajRozkaz(std::uint8_t& bajt1, std::uint8_t& bajt2);
    [[nodiscard]] std::uint8_t ZapiszPrezent(int numer, std::uint32_t punkty);
    [[nodiscard]] std::uint8_t ZapiszPozycjeRabatu(int numer, std::uint32_t prog,
                                                   std::uint8_t procent);
    [[nodiscard]] std::uint8_t ZapiszPrzelicznik(std::uint16_t przelicznik);
    [[nodiscard]] std::uint8_t ZapiszKonfiguracje(std::uint8_t bajt1, std::uint8_t bajt2);
    [[nodiscard]] std::uint8_t ZapiszRozkaz(std::uint8_t bajt1, std::uint8_t bajt2);
    // The window's progress bar: position 0 and shown, one step of 10 (wrapping), hidden.
    void pokazPasek();
    void przesunPasek();
    void ukryjPasek();
    QElapsedTimer m_odswiezeniePaska;
    // Ends a card routine on a reader code: bar hidden, the code's text in a plain box.
    // Reports a failed reader command (bar hidden, plain box); true when kod is not 0.
    bool przerwano(std::uint8_t kod);
    // Makes the service page the active page of the window (when it sits in one).
    void uaktywnijStrone();
};
