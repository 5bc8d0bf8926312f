#pragma once

#include "platform/elementyokna.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class ReaderLink;
class Prompts;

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
    std::unique_ptr<Ui::StronaSerwisowa> ui;
    ReaderLink& m_czytnik;
    Prompts& m_prompts;
    ElementyOkna m_okno;
};
