// The connect command "Połącz": finds the reader and reports in mStatus where it answers and
// what card it holds. It never shows a box.
#include "stronaustawien.h"
#include "ui_stronaustawien.h"

#include "klepsydra.h"
#include "reader/polaczenie.h"

#include <QTextCursor>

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
    // The box shows its first lines: the reader's port and card, a wrong network number; a
    // line a PC/SC reader adds after them is scrolled to.
    ui->mStatus->moveCursor(QTextCursor::Start);
    ui->mStatus->ensureCursorVisible();
    if (wynik.portDoWybrania != 0)
        ui->cbPort->setCurrentIndex(
            ui->cbPort->findText(QStringLiteral("COM ") + QString::number(wynik.portDoWybrania)));
}
