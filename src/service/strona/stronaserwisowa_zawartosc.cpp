// The page's image: what the widgets hold of the card, taken from them and shown in them.

#include "service/strona/stronaserwisowa.h"

#include "platform/widgets/spinfield.h"
#include "ui_stronaserwisowa.h"

#include <QCheckBox>
#include <QTreeWidget>

namespace {

constexpr int kKolumnaPunktow = 1;

std::array<QCheckBox*, kFlagiRozkazu> flagiRozkazu(const Ui::StronaSerwisowa& ui)
{
    return {ui.cb1, ui.cb2, ui.cb3, ui.cb4};
}

} // namespace

PoleLiczbowe StronaSerwisowa::poleZ(const SpinField& f)
{
    return {f.text(), f.minimum(), f.maximum(), f.isEnabled()};
}

// Writes only what differs: a text written again would move the cursor of a field being
// typed into, and the model's own changes must not come back as change events.
void StronaSerwisowa::pokazPole(SpinField& f, const PoleLiczbowe& p)
{
    if (f.minimum() != p.min || f.maximum() != p.max)
        f.setRange(p.min, p.max);
    if (f.text() != p.tekst)
        f.setText(p.tekst);
    if (f.isEnabled() != p.wlaczone)
        f.setEnabled(p.wlaczone);
}

ZawartoscStronySerwisowej StronaSerwisowa::zawartosc() const
{
    ZawartoscStronySerwisowej obraz{tabela()};
    for (int i = 0; i < commands::kGifts; ++i) {
        const QTreeWidgetItem* wiersz = ui->lvBaza->topLevelItem(i);
        obraz.prezenty[i] = wiersz != nullptr ? wiersz->text(kKolumnaPunktow) : QString();
    }
    obraz.przelicznik = poleZ(*ui->sePrzelicz);
    obraz.rekord = poleZ(*ui->seRekord);
    obraz.rabat = ui->cb6->isChecked();
    const auto cb = flagiRozkazu(*ui);
    for (int i = 0; i < kFlagiRozkazu; ++i)
        obraz.rozkaz[i] = cb[i]->isChecked();
    return obraz;
}

void StronaSerwisowa::pokaz(const ZawartoscStronySerwisowej& obraz)
{
    for (int i = 0; i < commands::kGifts; ++i) {
        if (QTreeWidgetItem* wiersz = ui->lvBaza->topLevelItem(i);
            wiersz != nullptr && wiersz->text(kKolumnaPunktow) != obraz.prezenty[i])
            wiersz->setText(kKolumnaPunktow, obraz.prezenty[i]);
    }
    pokazPole(*ui->sePrzelicz, obraz.przelicznik);
    pokazTabele(obraz.tabela);
    ui->cb6->setChecked(obraz.rabat);
    pokazPole(*ui->seRekord, obraz.rekord);
    const auto cb = flagiRozkazu(*ui);
    for (int i = 0; i < kFlagiRozkazu; ++i)
        cb[i]->setChecked(obraz.rozkaz[i]);
}
