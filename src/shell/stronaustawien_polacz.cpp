// The connect command "Połącz": finds the reader and reports in mStatus where it answers and
// what card it holds. It never shows a box.
#include "stronaustawien.h"
#include "ui_stronaustawien.h"

#include "klepsydra.h"
#include "reader/karta.h"

namespace {

constexpr StatusCzytnika BitKarty = 0x01;
constexpr StatusCzytnika BitSieci = 0x40;
constexpr StatusCzytnika BitSerwisu = 0x80;

[[nodiscard]] bool ma(StatusCzytnika s, StatusCzytnika bity)
{
    return (s & bity) == bity;
}

// The card line for a status byte; empty when no card line applies.
[[nodiscard]] QString opisKarty(StatusCzytnika s)
{
    if (!ma(s, BitKarty))
        return QStringLiteral("Brak karty w czytniku");
    if (ma(s, 0x03))
        return QStringLiteral("W czytniku karta klienta");
    if (ma(s, 0x05))
        return QStringLiteral("W czytniku karta o formacie SERWIS");
    if (ma(s, 0x09))
        return QStringLiteral("W czytniku karta o formacie MASTER");
    if (s == 1)
        return QStringLiteral("W czytniku karta o nieznanym formacie");
    return {};
}

[[nodiscard]] bool maFormat(StatusCzytnika s)
{
    return ma(s, 0x03) || ma(s, 0x05) || ma(s, 0x09);
}

} // namespace

void StronaUstawien::SpeedButton2Click()
{
    const Klepsydra klepsydra;
    ui->mStatus->clear();
    NumerPortu = 0;

    const bool automatycznie = ui->CheckBox3->isChecked();
    bool znaleziony = false;
    StatusCzytnika status = 0;
    std::uint8_t port = 0;

    if (automatycznie) {
        ui->cbPort->setEnabled(true);
        SzukajCzytnika(m_czytnik, znaleziony, status);
        if (znaleziony)
            port = NumerPortu;
    } else if (ui->cbPort->isEnabled()) {
        // The entries read "COM N": the fifth character is the port digit. The port is only
        // tested here, not remembered; the next card operation searches for itself.
        const QString tekst = ui->cbPort->currentText();
        if (tekst.size() >= 5 && tekst.at(4) >= u'0' && tekst.at(4) <= u'9') {
            port = static_cast<std::uint8_t>(tekst.at(4).unicode() - u'0');
            znaleziony = OtworzPort(m_czytnik, port, status) == 0;
        }
    }

    if (!znaleziony) {
        if (automatycznie) {
            dopiszStatus(QStringLiteral("Przeszukano porty COM1 - COM9"));
            dopiszStatus(QStringLiteral("BRAK PODŁACZONEGO CZYTNIKA"));
        } else if (ui->cbPort->currentText().isEmpty()) {
            dopiszStatus(QStringLiteral("BRAK WOLNYCH COM-ÓW W SYSTEMIE"));
        } else {
            dopiszStatus(QStringLiteral("NA PORCIE ") + ui->cbPort->currentText() +
                         QStringLiteral(" BRAK PODŁACZONEGO CZYTNIKA"));
        }
        return;
    }

    dopiszStatus(QStringLiteral("Czytnik wykryty na porcie COM") + QString::number(port));
    if (automatycznie)
        ui->cbPort->setCurrentIndex(
            ui->cbPort->findText(QStringLiteral("COM ") + QString::number(port)));
    if (ma(status, BitSerwisu))
        dopiszStatus(QStringLiteral("Czytnik w trybie serwisowym"));
    if (const QString karta = opisKarty(status); !karta.isEmpty())
        dopiszStatus(karta);
    if (!ma(status, BitSieci) && maFormat(status))
        dopiszStatus(QStringLiteral("Błędny numer sieci!"));
}
