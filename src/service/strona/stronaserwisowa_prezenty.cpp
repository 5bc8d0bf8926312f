#include "service/strona/stronaserwisowa.h"

#include "platform/core/numbers.h"
#include "platform/widgets/keys.h"
#include "platform/widgets/spinfield.h"
#include "ui_stronaserwisowa.h"

#include <QTreeWidget>

#include <algorithm>

namespace {
constexpr int kLiczbaPrezentow = commands::kGifts;
} // namespace

void StronaSerwisowa::przygotujBazePrezentow()
{
    QTreeWidget* lista = ui->lvBaza;
    lista->clear();
    QList<QTreeWidgetItem*> wiersze;
    wiersze.reserve(kLiczbaPrezentow);
    for (int i = 0; i < kLiczbaPrezentow; ++i)
        wiersze.append(new QTreeWidgetItem({QString::number(i + 1), QStringLiteral("0")}));
    lista->addTopLevelItems(wiersze);
    lista->setCurrentItem(lista->topLevelItem(0));
}

QTreeWidgetItem* StronaSerwisowa::wierszONumerze(int numer) const
{
    if (numer < 1 || numer > ui->lvBaza->topLevelItemCount())
        return nullptr;
    return ui->lvBaza->topLevelItem(numer - 1);
}

// The selected row; with the selection cleared, the row last shown in the editor, so that
// Enter still opens the gift that a store would write to.
QTreeWidgetItem* StronaSerwisowa::wierszDoOtwarcia() const
{
    const QList<QTreeWidgetItem*> zaznaczone = ui->lvBaza->selectedItems();
    if (!zaznaczone.isEmpty())
        return zaznaczone.first();
    const auto numer = parseDecimal32(ui->lNumer->text());
    return numer ? wierszONumerze(*numer) : nullptr;
}

void StronaSerwisowa::lvBazaSelectItem(QTreeWidgetItem* item, bool /*selected*/)
{
    if (item == nullptr)
        return;
    ui->lNumer->setText(item->text(0));
    ui->sePunkt->setText(item->text(1));
}

void StronaSerwisowa::lvBazaKeyUp(int& key)
{
    if (key != kEnterKey)
        return;
    ui->sePunkt->setFocus(Qt::OtherFocusReason); // runs sePunktEnter, nested
    key = 0;
    QTreeWidgetItem* wiersz = wierszDoOtwarcia();
    if (wiersz == nullptr)
        return;
    ui->lNumer->setText(wiersz->text(0));
    // Read wide so that a price beyond the 32-bit range (a data file can hold one) still
    // opens as the field's top, not as a wrapped or lower-limit number.
    const auto cena = parsePaddedDecimal64(wiersz->text(1));
    SpinField* pole = ui->sePunkt;
    const qint64 wartosc = cena ? std::clamp<qint64>(*cena, pole->minimum(), pole->maximum()) : 0;
    pole->setValue(static_cast<int>(wartosc));
    pole->selectAll();
}

void StronaSerwisowa::sePunktEnter()
{
    int key = kEnterKey;
    lvBazaKeyUp(key);
    ui->sePunkt->selectAll();
}

void StronaSerwisowa::sePunktKeyUp(int& key)
{
    if (key != kEnterKey)
        return;
    key = 0;
    SpinField* pole = ui->sePunkt;
    if (pole->text().isEmpty())
        pole->setText(QStringLiteral("0"));
    ui->lvBaza->setFocus(Qt::OtherFocusReason); // leaving the field clamps a negative price

    const auto numer = parseDecimal32(ui->lNumer->text());
    QTreeWidgetItem* wiersz = numer ? wierszONumerze(*numer) : nullptr;
    if (wiersz == nullptr)
        return;
    wiersz->setText(1, QString::number(pole->value()));

    QTreeWidget* lista = ui->lvBaza;
    lista->setCurrentItem(wiersz);
    const int nastepny = (lista->indexOfTopLevelItem(wiersz) + 1) % lista->topLevelItemCount();
    lista->setCurrentItem(lista->topLevelItem(nastepny));
}

void StronaSerwisowa::sePrzeliczKeyDown(int key)
{
    if (key == kEnterKey)
        ui->cb6->setFocus(Qt::OtherFocusReason);
}

void StronaSerwisowa::seRekordKeyDown(int key)
{
    if (key == kEnterKey)
        ui->cb2->setFocus(Qt::OtherFocusReason);
}
