#pragma once

#include "customer/karta/kartaklienta.h"
#include "customer/karta/zawartoscstrony.h"
#include "link/readerlink.h"
#include "reader/roznice.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class Prompts;
class QItemSelection;
class QKeyEvent;
class QTreeWidgetItem;

namespace Ui {
class StronaKlienta;
}

// The customer page "Karta klienta" (object name tsKartauz): the working copy of one
// customer card and its editing rules. Its card and file routines take the page's content,
// run the card routines of customer/karta on it, show what they changed and the boxes that
// tell the operator how they ended.
class StronaKlienta : public QWidget
{
    Q_OBJECT

public:
    StronaKlienta(ReaderLink& czytnik, Prompts& prompts, QWidget* parent = nullptr);
    ~StronaKlienta() override;

    // Step of the points editor seRekPkt (the settings page's step setting).
    void ustawKrok(int krok);
    // --tylko-chronione: the write refuses customer cards whose writes need no code.
    void ustawTylkoChronione(bool tylko) { m_tylkoChronione = tylko; }
    // Start-up preparation of the expiry date picker dtData: date only, latest date
    // today + 18250 days, value today + 365 days, long date format.
    void przygotujDate(const QDate& dzis);

    // What the page holds of a card, and putting a whole card into the page.
    [[nodiscard]] ZawartoscStronyKlienta zawartosc() const;
    void pokaz(const ZawartoscStronyKlienta& z);

    // How a card read ended, for the bottom button.
    enum class Odczyt
    {
        Gotowy,    // the card is on the page, or the check refused it (its box said why)
        Przerwany, // a reader command failed: the read counts as interrupted
        Zatrzymany // the card's date cannot go into the page: its box said so, nothing follows
    };
    Q_ENUM(Odczyt)

    // Card and file routines; results as the bottom buttons expect them.
    [[nodiscard]] Odczyt OdczytKartyKlienta();
    // True: interrupted (the date refused, the check refused the card, or a command failed).
    [[nodiscard]] bool ZapisKartyKlienta();
    [[nodiscard]] int ZapisPlikuKlienta();  // 0 written, -1 not
    [[nodiscard]] int OdczytPlikuKlienta(); // 1 loaded, -1 not
    // The second line for the box that reports the last file routine: the file and why it
    // was not saved or loaded, or what of the replaced file a save could not keep; empty when
    // there is nothing to add (also when the operator declined to overwrite).
    [[nodiscard]] const QString& opisPliku() const { return m_opisPliku; }

    // After a card write that was done and the read-back that followed it: the fields in which
    // the card differs from what the write sent (none when the read-back did not get every
    // field).
    [[nodiscard]] Roznice roznicePoZapisie() const;
    // The page back as the last card write that was done left it (what that write sent),
    // whatever a read has put into it since; nothing when no write was done.
    void przywrocPoZapisie();
    // The last card write that was done sent the points records too (its cbNadpisywanie).
    [[nodiscard]] bool zapisanoRekordy() const { return m_zapisano && m_zapisano->zRekordami; }

signals:
    // Enter in cbNadpisywanie: the Enter path goes on to "Odczyt z karty".
    void fokusNaOdczytKarty();
    // A card write has ended with every step done: the window's progress bar goes.
    void ukryjPasekPostepu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set-up (stronaklienta.cpp).
    void przygotujKontrolki();
    void przygotujListe();
    [[nodiscard]] ZakresDaty zakresDaty() const;
    // dtData's date and time of day (shown: the date only).
    void ustawDate(const QDateTime& data);
    [[nodiscard]] QDateTime data() const;

    // Card routines' boxes (stronaklienta_karta.cpp).
    void pokazBladKarty(const WynikKartyKlienta& wynik);

    // Editing rules (stronaklienta_edycja.cpp).
    [[nodiscard]] bool filtrujZnak(QObject* watched, QKeyEvent* e);
    void lvRekordyPunktoweSelectItem(QTreeWidgetItem* item, bool selected);
    void lvRekordyPunktoweKeyUp(int& key);
    void seRekPktEnter();
    void seRekPktKeyUp(int& key);
    void cbNadpisywanieKeyDown(int key);
    void tsKartauzEnter();
    void otworzWybranyRekord();
    // Marks a row whose points are above what the editor takes (red, with a tooltip).
    static void oznaczPunkty(QTreeWidgetItem* wiersz);
    void zmianaZaznaczenia(const QItemSelection& zaznaczone, const QItemSelection& odznaczone);
    void zmianaFokusu(QWidget* stary, QWidget* nowy);
    [[nodiscard]] QTreeWidgetItem* wybranyWiersz() const;
    [[nodiscard]] QTreeWidgetItem* wierszZlNr() const;

    std::unique_ptr<Ui::StronaKlienta> ui;
    ReaderLink& m_czytnik;
    Prompts& m_prompts;
    // The last focus owner in this window, so that a window coming back to the front or a
    // closed popup does not count as the focus arriving from outside the page.
    QPointer<QWidget> m_ostatniFokus;
    // Enter went down in the list itself: its release opens the record. A release that
    // follows an Enter pressed in dtData (which moved the focus here) does not.
    bool m_enterNaLiscie = false;
    // The row opened in seRekPkt holds more points than the editor takes and nothing has been
    // typed since it opened: Enter keeps the row's own value.
    QTreeWidgetItem* m_rekordPonadLimit = nullptr;
    bool m_tylkoChronione = false;
    QString m_opisPliku;
    // What the last card write that was done sent, and what the last card read got of the
    // card; each forgotten when the next one starts.
    std::optional<ZapisKlienta> m_zapisano;
    std::optional<OdczytKlienta> m_odczytano;
    // The page's content as the last card write that was done left it.
    std::optional<ZawartoscStronyKlienta> m_stronaPoZapisie;
};
