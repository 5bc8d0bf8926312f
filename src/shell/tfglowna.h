#pragma once

#include <QWidget>

#include <memory>

class ReaderLink;
class Prompts;
class StronaKlienta;
class StronaSerwisowa;
class StronaUstawien;

namespace Ui {
class TfGlowna;
}

// The program's one window (object name fGlowna): the customer, service and settings pages
// and the bottom row of card and file buttons, which act on the page showing.
class TfGlowna : public QWidget
{
    Q_OBJECT

public:
    // Page indexes of TPageControl1, as the page change and the bottom buttons test them.
    enum Strona
    {
        StronaKlientaIdx = 0,
        StronaSerwisowaIdx = 1,
        StronaUstawienIdx = 2
    };

    TfGlowna(ReaderLink& czytnik, Prompts& prompts, QWidget* parent = nullptr);
    ~TfGlowna() override;

    // Runs on every activation of the window, the first showing included.
    void FormActivate();
    // Runs when the operator (not the program) brings another page to the front.
    void TPageControl1Change();

    // The bottom row.
    void bOdczytKarta1Click();
    void bZapisKartaPlik1Click();
    void bOdczytPlik1Click();
    void BitBtn1Click();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    // The service page's needs: the progress bar, and the page showing during a file load.
    void podlaczStroneSerwisowa();
    void zmianaStrony(int index);
    void ustawFokus(const char* nazwa);
    void pokazWynikPliku(bool ok, const QString& tekstOk, const QString& tekstBledu);

    std::unique_ptr<Ui::TfGlowna> ui;
    Prompts& m_prompts;
    StronaKlienta* m_klient;
    StronaSerwisowa* m_serwis;
    StronaUstawien* m_ustawienia;
    // Set while an input event of the operator reaches the tab bar or the page control, so
    // that only the operator's page changes run TPageControl1Change.
    bool m_zmianaOperatora = false;
    // The page that was active when a file load made the service page active.
    int m_stronaPrzedWczytaniem = StronaSerwisowaIdx;
};
