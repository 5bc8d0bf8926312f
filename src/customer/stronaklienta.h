#pragma once

#include "platform/elementyokna.h"

#include <QDate>
#include <QWidget>

#include <memory>

class ReaderLink;
class Prompts;

namespace Ui {
class StronaKlienta;
}

// The customer page "Karta klienta" (object name tsKartauz): the working copy of one
// customer card, its editing rules, and the card and file routines that fill or take it.
class StronaKlienta : public QWidget
{
    Q_OBJECT

public:
    StronaKlienta(ReaderLink& czytnik, Prompts& prompts, QWidget* parent = nullptr);
    ~StronaKlienta() override;

    void podlaczOkno(const ElementyOkna& okno);
    // Step of the points editor seRekPkt (the settings page's step setting).
    void ustawKrok(int krok);
    // Start-up preparation of the expiry date picker dtData: date only, latest date
    // today + 18250 days, value today + 365 days, long date format.
    void przygotujDate(const QDate& dzis);

    // Card and file routines; results as the bottom buttons expect them.
    [[nodiscard]] bool OdczytKartyKlienta(); // true: interrupted by a reader command
    [[nodiscard]] bool ZapisKartyKlienta();  // true: interrupted (check refused or command failed)
    [[nodiscard]] int ZapisPlikuKlienta();   // 0 written, -1 not
    [[nodiscard]] int OdczytPlikuKlienta();  // 1 loaded, -1 not

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::StronaKlienta> ui;
    ReaderLink& m_czytnik;
    Prompts& m_prompts;
    ElementyOkna m_okno;
};
