#include "stronaustawien.h"
#include "ui_stronaustawien.h"

#include "customer/karta/plikklienta.h"
#include "czcionki.h"
#include "link/readerlink.h"
#include "platform/core/numbers.h"
#include "platform/core/prompts.h"
#include "service/karta/plikserwisowy.h"

#include <QDir>
#include <QFocusEvent>

#include <algorithm>

namespace {

constexpr int kKrokMin = 1;
constexpr int kKrokMax = 10000;

const QString kTytulWyboruPliku = QStringLiteral("Dane karty rabatowej");

} // namespace

StronaUstawien::StronaUstawien(ReaderLink& czytnik, Prompts& prompts, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::StronaUstawien>()), m_czytnik(czytnik),
      m_prompts(prompts)
{
    ui->setupUi(this);

    // The labels size themselves to their caption, as the designed auto-size labels do.
    for (QLabel* l : {ui->Label6, ui->Label29, ui->Label38, ui->Label31, ui->Label32}) {
        l->setFont(czcionkaEtykietUstawien());
        l->adjustSize();
    }

    // The list holds the ports that existed at start; a typed name is tried, never added.
    ui->cbPort->setInsertPolicy(QComboBox::NoInsert);

    ui->mStatus->setReadOnly(true);
    ui->mStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui->mStatus->setLineWrapMode(QPlainTextEdit::NoWrap);
    ui->mStatus->setTabChangesFocus(true);

    // Speed buttons never take the focus, so pressing "Zmień" does not end editing of the
    // file name beside it.
    for (QPushButton* b : {ui->SpeedButton2, ui->sbPlikUz, ui->sbPlikSerw})
        b->setFocusPolicy(Qt::NoFocus);

    ui->seKrok->setRange(kKrokMin, kKrokMax);
    ui->seKrok->setMaxLength(5);
    ui->seKrok->setSingleStep(1);
    ui->seKrok->setValue(1);

    connect(ui->CheckBox3, &QCheckBox::clicked, this, &StronaUstawien::CheckBox3Click);
    connect(ui->sbPlikUz, &QPushButton::clicked, this, &StronaUstawien::sbPlikUzClick);
    connect(ui->sbPlikSerw, &QPushButton::clicked, this, &StronaUstawien::sbPlikSerwClick);
    connect(ui->SpeedButton2, &QPushButton::clicked, this, &StronaUstawien::SpeedButton2Click);
    connect(ui->seKrok, &SpinField::changed, this, &StronaUstawien::seKrokChange);
    ui->ePlikUz->installEventFilter(this);
    ui->ePlikSerw->installEventFilter(this);
    ui->seKrok->installEventFilter(this);
}

StronaUstawien::~StronaUstawien() = default;

void StronaUstawien::ustawPlikiDanych(const QString& plikKlienta, const QString& plikSerwisowy)
{
    ui->ePlikUz->setText(plikKlienta);
    ui->ePlikSerw->setText(plikSerwisowy);
    NazwaPlikuKlienta = ui->ePlikUz->text();
    NazwaPlikuSerwisowego = ui->ePlikSerw->text();
}

void StronaUstawien::wypelnijListePortow()
{
    for (std::uint8_t n = 1; n <= kMaxCom; ++n) {
        // A port bound to a PC/SC reader is there even while pcscd or the reader is not yet.
        if (m_czytnik.SerialPortPresent(n) || m_czytnik.capabilities(n).has(Capability::BoundPort))
            ui->cbPort->addItem(QStringLiteral("COM ") + QString::number(n));
    }
    if (ui->cbPort->count() == 0)
        dopiszStatus(QStringLiteral("BRAK wolnych COM-ów w systemie"));
}

void StronaUstawien::wybierzPierwszyPort()
{
    ui->cbPort->setCurrentIndex(ui->cbPort->count() > 0 ? 0 : -1);
    if (ui->cbPort->count() == 0)
        ui->cbPort->setEditText(QString());
}

int StronaUstawien::krok() const
{
    return ui->seKrok->value();
}

void StronaUstawien::CheckBox3Click()
{
    ui->cbPort->setEnabled(!ui->CheckBox3->isChecked());
}

void StronaUstawien::sbPlikUzClick()
{
    const QString plik = m_prompts.openFile(
        kTytulWyboruPliku,
        QStringLiteral("Plik danych karty użytkownika (*.txt);;Wszystkie pliki (*.*)"),
        QDir::currentPath());
    if (plik.isEmpty())
        return;
    ui->ePlikUz->setText(plik);
    NazwaPlikuKlienta = plik;
}

void StronaUstawien::sbPlikSerwClick()
{
    const QString plik = m_prompts.openFile(
        kTytulWyboruPliku,
        QStringLiteral("Plik danych karty serwisowej (*.txt);;Wszystkie pliki (*.*)"),
        QDir::currentPath());
    if (plik.isEmpty())
        return;
    ui->ePlikSerw->setText(plik);
    NazwaPlikuSerwisowego = plik;
}

void StronaUstawien::ePlikUzExit()
{
    NazwaPlikuKlienta = ui->ePlikUz->text();
}

void StronaUstawien::ePlikSerwExit()
{
    NazwaPlikuSerwisowego = ui->ePlikSerw->text();
}

void StronaUstawien::seKrokChange()
{
    const auto liczba = parseDecimal32(ui->seKrok->text());
    const int s = liczba ? std::clamp(*liczba, kKrokMin, kKrokMax) : kKrokMin;
    emit krokZmieniony(s);
    // Shows the settled step at once: an emptied field or "0" turns into "1" while typing.
    // Setting the text it already shows raises no further change.
    ui->seKrok->setValue(s);
}

bool StronaUstawien::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Only a move of the focus inside the window ends editing; switching to another
        // window or opening a popup does not.
        const auto powod = static_cast<QFocusEvent*>(event)->reason();
        if (powod != Qt::ActiveWindowFocusReason && powod != Qt::PopupFocusReason) {
            if (watched == ui->ePlikUz)
                ePlikUzExit();
            else if (watched == ui->ePlikSerw)
                ePlikSerwExit();
            else if (watched == ui->seKrok)
                seKrokChange();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StronaUstawien::dopiszStatus(const QString& linia)
{
    ui->mStatus->appendPlainText(linia);
}
