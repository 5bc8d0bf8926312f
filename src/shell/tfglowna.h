#pragma once

#include "reader/roznice.h"

#include <QWidget>

#include <functional>
#include <memory>

class ReaderLink;
class Prompts;
class StronaKlienta;
class StronaSerwisowa;
class StronaUstawien;
class Sygnaly;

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

    // The program's own page changes; they never run TPageControl1Change. pokazStrone brings
    // the page holding `w` to the front; the page showing before the first of a run of such
    // calls is remembered, and przywrocStrone brings it back.
    void pokazStrone(QWidget* w);
    void przywrocStrone();

    // Where a signal is heard (main sets it): a card operation signalled meanwhile ends the
    // program once its card is done, saying what it finished, instead of its result boxes.
    void ustawSygnaly(Sygnaly* sygnaly) { m_sygnaly = sygnaly; }
    // What "Połącz" adds after a search that found nothing (StronaUstawien).
    void ustawPodpowiedzPcsc(std::function<QString()> podpowiedz);
    // --tylko-chronione: customer cards whose writes need no code are not written.
    void ustawTylkoChronione(bool tylko);

    // The bottom row.
    void bOdczytKarta1Click();
    void bZapisKartaPlik1Click();
    void bOdczytPlik1Click();
    void BitBtn1Click();

signals:
    // The window was closed (the program ends with it: the demo panel closes too).
    void zamkniete();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    // The one place where the program changes the page.
    void ustawStrone(int strona);
    // The service page's needs: the progress bar, and the page showing during a file load.
    void podlaczStroneSerwisowa();
    void zmianaStrony(int strona);
    void ustawFokus(const char* nazwa);
    void pokazWynikPliku(bool ok, const QString& tekstOk, const QString& tekstBledu,
                         const QString& opis);
    // "Odczyt z karty" on the page showing, with its boxes; true when a reader command
    // interrupted the read.
    [[nodiscard]] bool odczytajKarte();
    // After a write and its read-back: the box listing where the card differs from what the
    // write sent, `uwaga` as its last line when given; nothing when the card holds all of it.
    void pokazRoznicePoZapisie(const Roznice& roznice, const QString& uwaga = {});
    // After a card operation: when a signal came meanwhile, the program ends, `co` saying what
    // the operation finished (true); otherwise false.
    bool koniecPoSygnale(const QString& co);
    // After a card write and its read-back, what a signal's end line says it finished.
    [[nodiscard]] QString poZapisie(bool klient, bool odczytPrzerwany,
                                    const Roznice& roznice) const;

    std::unique_ptr<Ui::TfGlowna> ui;
    Prompts& m_prompts;
    StronaKlienta* m_klient;
    StronaSerwisowa* m_serwis;
    StronaUstawien* m_ustawienia;
    // Raised while the program changes the page: a page change without it is the operator's.
    bool m_zmianaProgramu = false;
    // The page to go back to after pokazStrone; -1: none remembered.
    int m_stronaDoPowrotu = -1;
    Sygnaly* m_sygnaly = nullptr;
};
