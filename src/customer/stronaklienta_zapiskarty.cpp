// The customer page: writing the page onto a customer card.
#include "stronaklienta.h"

#include "bajtyklienta.h"
#include "cp852.h"
#include "platform/core/cp1250.h"
#include "platform/core/daty.h"
#include "platform/core/numbers.h"
#include "reader/karta.h"
#include "ui_stronaklienta.h"

#include <QProgressBar>

#include <algorithm>

// Sends one write command and returns the reader's code; both reply buffers are dropped. The size
// of dane goes out as the send length, so each caller brings its data to the command's full length
// first.
KodBledu StronaKlienta::wyslij(std::uint8_t komenda, const QByteArray& dane)
{
    Buffer odpowiedz{};
    Buffer drugaOdpowiedz{};
    Buffer nadawane{};
    std::copy(dane.begin(), dane.end(), nadawane.begin());
    return m_czytnik.RSSequenceMervo(komenda, 0, static_cast<std::uint8_t>(dane.size()), 1,
                                     odpowiedz, drugaOdpowiedz, nadawane);
}

KodBledu StronaKlienta::ZapiszNumerKarty(std::int64_t numer)
{
    const auto b = numerNaBajty(numer);
    return wyslij(6, QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())));
}

KodBledu StronaKlienta::ZapiszDateWaznosci(const QByteArray& cyfry)
{
    // Exactly six bytes go out: longer input is cut, shorter input is filled with zero bytes.
    return wyslij(7, cyfry.left(6).leftJustified(6, '\0'));
}

KodBledu StronaKlienta::ZapiszNazweKlienta(const QByteArray& nazwa852)
{
    return wyslij(8, dopelnijSpacjami(nazwa852, 32));
}

KodBledu StronaKlienta::ZapiszNIP(const QByteArray& nip)
{
    return wyslij(21, dopelnijSpacjami(nip, 13));
}

// The record number travels as the first byte, ahead of the packed points.
KodBledu StronaKlienta::ZapiszRekordPunktow(std::uint8_t rekord, std::int64_t punkty)
{
    const auto b = punktyNaBajty(punkty);
    QByteArray dane(1, static_cast<char>(rekord));
    dane.append(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
    return wyslij(9, dane);
}

// Nothing is written until the card passes the check. The first failing command ends the write,
// and fields sent before it are not rolled back.
bool StronaKlienta::ZapisKartyKlienta()
{
    if (!SprawdzKarteKlienta(m_czytnik, m_prompts))
        return true;

    const auto przerwij = [this](KodBledu kod) {
        pokazBladCzytnika(kod);
        return true;
    };

    // Text that does not parse is written as 0, and the field is changed to show it.
    std::int64_t numer = 0;
    if (const auto n = parseDecimal64(ui->seNumerKarty->text()))
        numer = *n;
    else
        ui->seNumerKarty->setText(QStringLiteral("0"));
    const QString nazwa = ui->eNazwaUz->text().left(32);
    const QString nip = ui->eNIP->text().left(13);

    if (const KodBledu kod = ZapiszNumerKarty(numer); kod != 0)
        return przerwij(kod);
    resetDateConventions();
    if (const KodBledu kod = ZapiszDateWaznosci(dataNaCyfry(ui->dtData->date())); kod != 0)
        return przerwij(kod);
    if (const KodBledu kod = ZapiszNazweKlienta(DoCP852(toCp1250(nazwa))); kod != 0)
        return przerwij(kod);
    if (const KodBledu kod = ZapiszNIP(toCp1250(nip)); kod != 0)
        return przerwij(kod);

    if (ui->cbNadpisywanie->isChecked()) {
        // Records count from 1 in the command but rows from 0, so the row "Rekord 0" goes out as
        // record 1.
        for (std::uint8_t n = 1; n <= 8; ++n) {
            const QString tekst = ui->lvRekordyPunktowe->topLevelItem(n - 1)->text(1);
            const KodBledu kod = ZapiszRekordPunktow(n, parseDecimal64(tekst).value_or(0));
            if (kod != 0) {
                // A failure here clears the switch, while one in the earlier fields leaves it
                // ticked for the next attempt.
                ui->cbNadpisywanie->setChecked(false);
                return przerwij(kod);
            }
        }
    }

    ui->cbNadpisywanie->setChecked(false);
    if (m_okno.pb)
        m_okno.pb->hide();
    return false;
}
