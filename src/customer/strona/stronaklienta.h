#pragma once

#include "link/readerlink.h"
#include "platform/widgets/elementyokna.h"

#include <QByteArray>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class Prompts;
class QItemSelection;
class QKeyEvent;
class QTreeWidgetItem;
struct TDaneKlienta;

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

    // Step routines: one reader command each, its code returned; the value is meaningful
    // only for code 0.
    [[nodiscard]] KodBledu CzytajNumerKarty(std::uint64_t& numer);
    [[nodiscard]] KodBledu CzytajDateWaznosci(QString& data); // "yy-mm-dd"
    [[nodiscard]] KodBledu CzytajNazweKlienta(QByteArray& nazwa852);
    [[nodiscard]] KodBledu CzytajNIP(QByteArray& nip);
    [[nodiscard]] KodBledu CzytajRekordPunktow(std::uint8_t rekord, std::uint32_t& punkty);
    [[nodiscard]] KodBledu ZapiszNumerKarty(std::int64_t numer);
    [[nodiscard]] KodBledu ZapiszDateWaznosci(const QByteArray& cyfry); // first six sent
    [[nodiscard]] KodBledu ZapiszNazweKlienta(const QByteArray& nazwa852);
    [[nodiscard]] KodBledu ZapiszNIP(const QByteArray& nip);
    [[nodiscard]] KodBledu ZapiszRekordPunktow(std::uint8_t rekord, std::int64_t punkty);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set-up (stronaklienta.cpp).
    void przygotujKontrolki();
    void przygotujListe();

    // Card routines' helpers.
    [[nodiscard]] KodBledu wyslij(std::uint8_t komenda, const QByteArray& dane);
    void pokazBladCzytnika(KodBledu kod);
    [[nodiscard]] bool sprawdzDateKarty(const QString& tekst, QDate& data);
    void pokazKarte(const TDaneKlienta& dane);

    // Editing rules (stronaklienta_edycja.cpp).
    [[nodiscard]] bool filtrujZnak(QObject* watched, QKeyEvent* e);
    void lvRekordyPunktoweSelectItem(QTreeWidgetItem* item, bool selected);
    void lvRekordyPunktoweKeyUp(int& key);
    void seRekPktEnter();
    void seRekPktKeyUp(int& key);
    void cbNadpisywanieKeyDown(int key);
    void tsKartauzEnter();
    void otworzWybranyRekord();
    void zmianaZaznaczenia(const QItemSelection& zaznaczone, const QItemSelection& odznaczone);
    void zmianaFokusu(QWidget* stary, QWidget* nowy);
    [[nodiscard]] QTreeWidgetItem* wybranyWiersz() const;
    [[nodiscard]] QTreeWidgetItem* wierszZlNr() const;

    std::unique_ptr<Ui::StronaKlienta> ui;
    ReaderLink& m_czytnik;
    Prompts& m_prompts;
    ElementyOkna m_okno;
    // The last focus owner in this window, so that a window coming back to the front or a
    // closed popup does not count as the focus arriving from outside the page.
    QPointer<QWidget> m_ostatniFokus;
    // Enter went down in the list itself: its release opens the record. A release that
    // follows an Enter pressed in dtData (which moved the focus here) does not.
    bool m_enterNaLiscie = false;
};
