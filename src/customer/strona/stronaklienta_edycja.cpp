// The customer page: keyboard editing rules (character filters, the Enter path, the points
// record editor) and entering the page.
#include "stronaklienta.h"

#include "customer/karta/zawartoscstrony.h"
#include "platform/core/numbers.h"
#include "platform/widgets/keys.h"
#include "reader/limity.h"
#include "ui_stronaklienta.h"

#include <QFocusEvent>
#include <QItemSelection>
#include <QKeyEvent>

#include <algorithm>

namespace {

[[nodiscard]] bool cyfra(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool StronaKlienta::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        if (watched == ui->lvRekordyPunktowe && toolkitKeyCode(e->key()) == kEnterKey &&
            !e->isAutoRepeat())
            m_enterNaLiscie = true;
        if (watched == ui->cbNadpisywanie)
            cbNadpisywanieKeyDown(toolkitKeyCode(e->key()));
        return filtrujZnak(watched, e);
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->isAutoRepeat())
            break;
        int key = toolkitKeyCode(e->key());
        if (watched == ui->lvRekordyPunktowe) {
            const bool wcisnietyTutaj = m_enterNaLiscie;
            m_enterNaLiscie = false;
            if (key == kEnterKey && !wcisnietyTutaj)
                return false;
            lvRekordyPunktoweKeyUp(key);
            return key == 0;
        }
        if (watched == ui->seRekPkt) {
            seRekPktKeyUp(key);
            return key == 0;
        }
        break;
    }
    case QEvent::FocusIn: {
        const auto powod = static_cast<QFocusEvent*>(event)->reason();
        // Coming back to the window or out of a popup is not the focus arriving.
        if (watched == ui->seRekPkt && powod != Qt::ActiveWindowFocusReason &&
            powod != Qt::PopupFocusReason)
            seRekPktEnter();
        break;
    }
    case QEvent::FocusOut:
        if (watched == ui->lvRekordyPunktowe)
            m_enterNaLiscie = false;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The typed-character handlers of the four fields on the Enter path. True: refused.
bool StronaKlienta::filtrujZnak(QObject* watched, QKeyEvent* e)
{
    const QString tekst = e->text();
    if (tekst.isEmpty())
        return false;
    const char16_t c = tekst.front().unicode();
    if (c == kEnterKey) {
        if (watched == ui->seNumerKarty)
            ui->eNazwaUz->setFocus(Qt::TabFocusReason);
        else if (watched == ui->eNazwaUz)
            ui->eNIP->setFocus(Qt::TabFocusReason);
        else if (watched == ui->eNIP)
            ui->dtData->setFocus(Qt::TabFocusReason);
        else if (watched == ui->dtData)
            ui->lvRekordyPunktowe->setFocus(Qt::TabFocusReason);
        return false;
    }
    if (c < 32)
        return false;
    if (watched == ui->seNumerKarty)
        return !cyfra(c);
    if (watched == ui->eNIP)
        return !(cyfra(c) || c == u'-');
    return false;
}

void StronaKlienta::cbNadpisywanieKeyDown(int key)
{
    if (key == kEnterKey)
        emit fokusNaOdczytKarty();
}

void StronaKlienta::zmianaZaznaczenia(const QItemSelection& zaznaczone,
                                      const QItemSelection& odznaczone)
{
    // The row losing the selection first, so that the editor ends showing the new one.
    for (const QModelIndex& i : odznaczone.indexes()) {
        if (i.column() == 0)
            lvRekordyPunktoweSelectItem(ui->lvRekordyPunktowe->topLevelItem(i.row()), false);
    }
    for (const QModelIndex& i : zaznaczone.indexes()) {
        if (i.column() == 0)
            lvRekordyPunktoweSelectItem(ui->lvRekordyPunktowe->topLevelItem(i.row()), true);
    }
}

void StronaKlienta::lvRekordyPunktoweSelectItem(QTreeWidgetItem* item, bool /*selected*/)
{
    if (!item)
        return;
    ui->lNr->setText(item->text(0));
    ui->seRekPkt->setText(item->text(1));
}

QTreeWidgetItem* StronaKlienta::wybranyWiersz() const
{
    const QList<QTreeWidgetItem*> wybrane = ui->lvRekordyPunktowe->selectedItems();
    return wybrane.isEmpty() ? nullptr : wybrane.front();
}

// The row named by lNr ("Rekord N"): the row last shown in the editor.
QTreeWidgetItem* StronaKlienta::wierszZlNr() const
{
    const QString nazwa = ui->lNr->text();
    if (nazwa.isEmpty() || !cyfra(nazwa.back().unicode()))
        return nullptr;
    const int n = nazwa.back().unicode() - u'0';
    return n < ui->lvRekordyPunktowe->topLevelItemCount() ? ui->lvRekordyPunktowe->topLevelItem(n)
                                                          : nullptr;
}

void StronaKlienta::otworzWybranyRekord()
{
    // With no row selected the editor stays on the row it showed last.
    QTreeWidgetItem* wiersz = wybranyWiersz();
    if (!wiersz)
        wiersz = wierszZlNr();
    if (!wiersz)
        return;
    ui->lNr->setText(wiersz->text(0));
    // A row beyond the editor's range (a card holds up to 4294967295) opens at the limit, and
    // keeps its own value unless the operator types another one.
    const auto punkty = parseDecimal64(wiersz->text(1));
    ui->seRekPkt->setValue(punkty ? static_cast<int>(std::clamp<qint64>(*punkty, 0, kMaksPunktow))
                                  : 0);
    m_rekordPonadLimit = punktyPonadLimit(wiersz->text(1)) ? wiersz : nullptr;
}

void StronaKlienta::oznaczPunkty(QTreeWidgetItem* wiersz)
{
    const bool ponad = punktyPonadLimit(wiersz->text(1));
    wiersz->setForeground(1, ponad ? QBrush(Qt::red) : QBrush());
    wiersz->setToolTip(1, ponad ? QStringLiteral("Więcej niż %1 punktów – tyle najwięcej "
                                                 "przyjmuje pole punktów. Rekord zachowuje tę "
                                                 "wartość, dopóki nie wpiszesz nowej.")
                                      .arg(kMaksPunktow)
                                : QString());
}

void StronaKlienta::lvRekordyPunktoweKeyUp(int& key)
{
    if (key != kEnterKey)
        return;
    ui->seRekPkt->setFocus(Qt::OtherFocusReason);
    key = 0;
    otworzWybranyRekord();
    ui->seRekPkt->selectAll();
}

void StronaKlienta::seRekPktEnter()
{
    otworzWybranyRekord();
    ui->seRekPkt->selectAll();
}

void StronaKlienta::seRekPktKeyUp(int& key)
{
    if (key != kEnterKey)
        return;
    key = 0;
    if (ui->seRekPkt->text().isEmpty())
        ui->seRekPkt->setText(QStringLiteral("0"));
    QTreeWidgetItem* wiersz = wierszZlNr();
    // A row above the editor's range that was opened and not typed into keeps its value.
    if (wiersz && wiersz != m_rekordPonadLimit) {
        const int punkty = std::clamp(ui->seRekPkt->value(), 0, kMaksPunktow);
        wiersz->setText(1, QString::number(punkty));
        oznaczPunkty(wiersz);
    }
    m_rekordPonadLimit = nullptr;
    ui->lvRekordyPunktowe->setFocus(Qt::OtherFocusReason);

    QTreeWidgetItem* od = wybranyWiersz();
    if (!od)
        od = wiersz;
    if (!od)
        return;
    QTreeWidget* lista = ui->lvRekordyPunktowe;
    const int nastepny = (lista->indexOfTopLevelItem(od) + 1) % lista->topLevelItemCount();
    lista->setCurrentItem(lista->topLevelItem(nastepny));
}

void StronaKlienta::tsKartauzEnter()
{
    ui->lvRekordyPunktowe->setCurrentItem(ui->lvRekordyPunktowe->topLevelItem(0));
}

void StronaKlienta::zmianaFokusu(QWidget* stary, QWidget* nowy)
{
    if (!nowy || nowy->window() != window())
        return;
    // Where the focus was before, within this window (a popup or another window between
    // does not count).
    QWidget* poprzedni = (stary && stary->window() == window()) ? stary : m_ostatniFokus.data();
    m_ostatniFokus = nowy;
    const bool wStronie = nowy == this || isAncestorOf(nowy);
    const bool bylWStronie = poprzedni && (poprzedni == this || isAncestorOf(poprzedni));
    if (wStronie && !bylWStronie) {
        tsKartauzEnter();
        // The page is entered before the control inside it: Qt has already delivered the
        // editor's focus-in, so the editor opens again on the row the page now selected.
        if (nowy == ui->seRekPkt)
            seRekPktEnter();
    }
}
