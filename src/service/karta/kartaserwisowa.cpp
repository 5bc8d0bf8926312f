// Reading and writing a service card through the reader, one command sequence per item.

#include "service/daneserwisowe.h"
#include "service/stronaserwisowa.h"
#include "ui_stronaserwisowa.h"

#include "link/readerlink.h"
#include "platform/core/prompts.h"
#include "platform/core/tytul.h"
#include "platform/widgets/spinfield.h"
#include "reader/karta.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>

#include <array>

namespace {

constexpr int LiczbaPrezentow = 300;
constexpr int LiczbaPozycji = 10;
constexpr int KolumnaPunktow = 1;
constexpr int KrokPaska = 10;
constexpr qint64 OdstepOdswiezaniaMs = 50;
// Row 1 never goes onto a card with an upper end of 0: it stands for "open upwards".
constexpr std::uint32_t GornyKoniec = 999999999;

} // namespace

// ---- progress bar --------------------------------------------------------------------------

void StronaSerwisowa::pokazPasek()
{
    if (m_okno.pb == nullptr) {
        return;
    }
    m_okno.pb->setValue(m_okno.pb->minimum());
    m_okno.pb->show();
    m_odswiezeniePaska.invalidate();
    przesunPasek();
}

void StronaSerwisowa::przesunPasek()
{
    QProgressBar* pb = m_okno.pb;
    if (pb == nullptr) {
        return;
    }
    // Like a stepping progress control: past its end it starts again from the beginning.
    // QProgressBar paints at once on every setValue(); the reader calls block the event loop,
    // so paint by hand instead, 20 frames a second: enough to see it move, far cheaper
    // than a paint per step.
    const int nowa = pb->value() + KrokPaska;
    pb->setUpdatesEnabled(false);
    pb->setValue(nowa > pb->maximum() ? pb->minimum() : nowa);
    pb->setUpdatesEnabled(true);
    if (!m_odswiezeniePaska.isValid() || m_odswiezeniePaska.elapsed() >= OdstepOdswiezaniaMs) {
        pb->repaint();
        m_odswiezeniePaska.restart();
    }
}

void StronaSerwisowa::ukryjPasek()
{
    if (m_okno.pb != nullptr) {
        m_okno.pb->hide();
    }
}

bool StronaSerwisowa::przerwano(std::uint8_t kod)
{
    if (kod == 0)
        return false;
    ukryjPasek();
    m_prompts.message(programTitle(), OpisBledu(kod), Prompts::Icon::None, Prompts::Buttons::Ok);
    return true;
}

// ---- whole card ----------------------------------------------------------------------------

std::uint8_t StronaSerwisowa::OdczytKartySerwisowej()
{
    pokazPasek();
    if (!SprawdzKarteSerwisowa(m_czytnik, m_prompts)) {
        ukryjPasek();
        return 0;
    }

    // Configuration and transfer selection go onto the page at once.
    przesunPasek();
    std::uint8_t konfig1 = 0;
    std::uint8_t konfig2 = 0;
    std::uint8_t kod = CzytajKonfiguracje(konfig1, konfig2);
    if (przerwano(kod))
        return 1;
    ui->cb6->setChecked((konfig1 & 0x01) != 0);
    ui->seRekord->setValue(konfig2 & 0x07);

    std::uint8_t rozkaz1 = 0;
    std::uint8_t rozkaz2 = 0;
    kod = CzytajRozkaz(rozkaz1, rozkaz2);
    if (przerwano(kod))
        return 1;
    ui->cb1->setChecked((rozkaz2 & 0x01) != 0);
    ui->cb2->setChecked((rozkaz2 & 0x02) != 0);
    ui->cb3->setChecked((rozkaz2 & 0x04) != 0);
    ui->cb4->setChecked((rozkaz2 & 0x08) != 0);

    // Gifts, table and point value are held back until every read has succeeded.
    std::array<std::uint32_t, LiczbaPrezentow> prezenty{};
    for (int k = 1; k <= LiczbaPrezentow; ++k) {
        przesunPasek();
        kod = CzytajPrezent(k, prezenty[k - 1]);
        if (przerwano(kod)) {
            // Only a failure among the gifts closes the port.
            m_czytnik.UnInitializePort();
            return 1;
        }
    }

    std::array<std::uint32_t, LiczbaPozycji> progi{};
    std::array<std::uint8_t, LiczbaPozycji> procenty{};
    for (int n = 1; n <= LiczbaPozycji; ++n) {
        przesunPasek();
        kod = CzytajPozycjeRabatu(n, progi[n - 1], procenty[n - 1]);
        if (przerwano(kod))
            return 1;
    }

    std::uint16_t przelicznik = 0;
    kod = CzytajPrzelicznik(przelicznik);
    if (przerwano(kod))
        return 1;

    for (int k = 0; k < LiczbaPrezentow; ++k) {
        if (QTreeWidgetItem* pozycja = ui->lvBaza->topLevelItem(k)) {
            pozycja->setText(KolumnaPunktow, QString::number(prezenty[k]));
        }
    }
    ui->sePrzelicz->setText(QString::number(przelicznik));

    // Each upper end runs the table rule, which lays out the rows after it; a 0 that stays
    // 0 marks a row not in use (row 1's end field stays enabled all the same).
    for (int n = 0; n < LiczbaPozycji; ++n) {
        m_sp[n]->setEnabled(true);
        // The card's unsigned end taken as a signed 32-bit number, as the field holds it.
        m_sp[n]->setValue(static_cast<std::int32_t>(progi[n]));
        if (m_sp[n]->value() == 0) {
            m_p[n]->setText(QStringLiteral("0"));
            m_p[n]->setEnabled(false);
            if (n >= 1) {
                m_sp[n]->setEnabled(false);
            }
        }
    }
    // A percent of 0 is not put in: the field keeps what the table rule left there.
    for (int n = 0; n < LiczbaPozycji; ++n) {
        if (procenty[n] == 0) {
            continue;
        }
        SpinField* spr = m_spr[n];
        spr->setEnabled(true);
        spr->setFocus();
        spr->setValue(procenty[n]);
        spr->repaint();
    }

    ui->p0->setText(QStringLiteral("0"));
    ukryjPasek();
    ui->sp0->setFocus();
    return 0;
}

std::uint8_t StronaSerwisowa::ZapisKartySerwisowej()
{
    pokazPasek();
    if (!SprawdzKarteSerwisowa(m_czytnik, m_prompts)) {
        ukryjPasek();
        return 1;
    }

    for (int n = 1; n <= LiczbaPozycji; ++n) {
        std::uint32_t prog = ProgZTekstu(m_sp[n - 1]->text());
        if (n == 1 && prog == 0) {
            // The table rule runs on this text before the later rows are taken.
            prog = GornyKoniec;
            m_sp[0]->setText(QString::number(GornyKoniec));
        }
        const std::uint8_t procent = ProcentZTekstu(m_spr[n - 1]->text());
        przesunPasek();
        const std::uint8_t kod = ZapiszPozycjeRabatu(n, prog, procent);
        if (przerwano(kod))
            return 1;
    }

    for (int k = 1; k <= LiczbaPrezentow; ++k) {
        const QTreeWidgetItem* pozycja = ui->lvBaza->topLevelItem(k - 1);
        const std::uint32_t punkty =
            pozycja != nullptr ? PrezentZTekstu(pozycja->text(KolumnaPunktow)) : 0;
        przesunPasek();
        const std::uint8_t kod = ZapiszPrezent(k, punkty);
        if (przerwano(kod))
            return 1;
    }

    std::uint8_t kod =
        ZapiszPrzelicznik(static_cast<std::uint16_t>(ui->sePrzelicz->value() & 0xFFFF));
    if (przerwano(kod))
        return 1;

    // The configuration and transfer bytes hold bits this program does not own: read them
    // from the card and change only ours.
    std::uint8_t konfig1 = 0;
    std::uint8_t konfig2 = 0;
    kod = CzytajKonfiguracje(konfig1, konfig2);
    if (przerwano(kod))
        return 1;
    konfig1 = static_cast<std::uint8_t>((konfig1 & 0xFE) | (ui->cb6->isChecked() ? 0x01 : 0));
    konfig2 = static_cast<std::uint8_t>((konfig2 & 0xF8) | (ui->seRekord->value() & 0x07));
    kod = ZapiszKonfiguracje(konfig1, konfig2);
    if (przerwano(kod))
        return 1;

    std::uint8_t rozkaz1 = 0;
    std::uint8_t rozkaz2 = 0;
    kod = CzytajRozkaz(rozkaz1, rozkaz2);
    if (przerwano(kod))
        return 1;
    int flagi = 0;
    flagi |= ui->cb1->isChecked() ? 0x01 : 0;
    flagi |= ui->cb2->isChecked() ? 0x02 : 0;
    flagi |= ui->cb3->isChecked() ? 0x04 : 0;
    flagi |= ui->cb4->isChecked() ? 0x08 : 0;
    rozkaz2 = static_cast<std::uint8_t>((rozkaz2 & 0xF0) | flagi);
    // The reader expects 1 in the first transfer byte whatever the card held.
    kod = ZapiszRozkaz(1, rozkaz2);
    if (przerwano(kod))
        return 1;

    ukryjPasek();
    return 0;
}
