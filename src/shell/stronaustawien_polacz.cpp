// The connect command "Połącz": finds the reader and reports in mStatus where it answers and
// what card it holds. It never shows a box.
#include "stronaustawien.h"
#include "ui_stronaustawien.h"

#include "klepsydra.h"
#include "reader/polaczenie.h"

void StronaUstawien::SpeedButton2Click()
{
    const Klepsydra klepsydra;
    ui->mStatus->clear();
    const bool automatycznie = ui->CheckBox3->isChecked();
    if (automatycznie)
        ui->cbPort->setEnabled(true);

    const WynikPolaczenia wynik =
        polaczZCzytnikiem(m_czytnik, automatycznie, ui->cbPort->currentText(),
                          ui->cbPort->isEnabled(), m_podpowiedzPcsc);
    for (const QString& linia : wynik.linie)
        dopiszStatus(linia);
    if (wynik.portDoWybrania != 0)
        ui->cbPort->setCurrentIndex(
            ui->cbPort->findText(QStringLiteral("COM ") + QString::number(wynik.portDoWybrania)));
}
