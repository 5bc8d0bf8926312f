// The customer page: construction, controls, the window's set-up calls, and moving a
// card between the controls and ZawartoscStronyKlienta.
#include "stronaklienta.h"

#include "card/commands.h"
#include "customer/karta/bajtyklienta.h"
#include "ogranicznikdlugosci.h"
#include "platform/widgets/autoselect.h"
#include "platform/widgets/fixedpitchfont.h"
#include "platform/widgets/gridlines.h"
#include "reader/limity.h"
#include "ui_stronaklienta.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>

namespace {

// How many digits the operator may type into the card number (twelve nines fit the card's
// 40 bits; a card read may show thirteen).
constexpr int kCyfryNumeru = 12;

} // namespace

StronaKlienta::StronaKlienta(ReaderLink& czytnik, Prompts& prompts, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::StronaKlienta>()), m_czytnik(czytnik),
      m_prompts(prompts)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("tsKartauz"));
    przygotujKontrolki();
    przygotujListe();
    const QDate dzis = QDate::currentDate();
    pokaz(pustaStronaKlienta(dzis));
    przygotujDate(dzis);

    for (QWidget* w :
         {static_cast<QWidget*>(ui->seNumerKarty), static_cast<QWidget*>(ui->eNazwaUz),
          static_cast<QWidget*>(ui->eNIP), static_cast<QWidget*>(ui->dtData),
          static_cast<QWidget*>(ui->lvRekordyPunktowe), static_cast<QWidget*>(ui->seRekPkt),
          static_cast<QWidget*>(ui->cbNadpisywanie)})
        w->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &StronaKlienta::zmianaFokusu);
}

StronaKlienta::~StronaKlienta() = default;

void StronaKlienta::przygotujKontrolki()
{
    // Fixed pitch, so that a full field shows how many characters the card takes.
    const QFont staly = fixedPitchFont();
    ui->seNumerKarty->setFont(staly);
    ui->eNazwaUz->setFont(staly);
    ui->eNIP->setFont(staly);
    ui->seNumerKarty->setValidator(new OgranicznikDlugosci(ui->seNumerKarty, kCyfryNumeru));
    ui->eNazwaUz->setValidator(new OgranicznikDlugosci(ui->eNazwaUz, kDlugoscNazwy));
    ui->eNIP->setValidator(new OgranicznikDlugosci(ui->eNIP, kDlugoscNIP));

    ui->seRekPkt->setRange(0, kMaksPunktow);
    ui->seRekPkt->setMaxLength(9);
    ui->seRekPkt->setSingleStep(1);
    ui->seRekPkt->setText(QStringLiteral("0"));
    // Anything typed (or shown anew) replaces the value of a row above the editor's range.
    connect(ui->seRekPkt, &SpinField::changed, this, [this] { m_rekordPonadLimit = nullptr; });
    // The points editor selects its whole text however the focus arrives, by the mouse too.
    selectAllOnMouseEntry(*ui->seRekPkt);
}

void StronaKlienta::przygotujListe()
{
    QTreeWidget* lista = ui->lvRekordyPunktowe;
    for (int k = 0; k < commands::kPointsRecords; ++k)
        new QTreeWidgetItem(lista, {QStringLiteral("Rekord %1").arg(k), QString()});

    QHeaderView* naglowek = lista->header();
    naglowek->setSectionsMovable(false);
    naglowek->setStretchLastSection(false);
    naglowek->setSectionResizeMode(QHeaderView::Fixed);
    naglowek->resizeSection(0, 70);
    naglowek->resizeSection(1, 90);
    // The selected row stays marked while the focus is elsewhere (in the editor beside it).
    QPalette paleta = lista->palette();
    for (QPalette::ColorRole rola : {QPalette::Highlight, QPalette::HighlightedText})
        paleta.setColor(QPalette::Inactive, rola, paleta.color(QPalette::Active, rola));
    lista->setPalette(paleta);
    showGridLines(*lista);

    // Room for the two columns and all eight rows, without scrolling.
    const int ramka = 2 * lista->frameWidth();
    const int wiersze = commands::kPointsRecords * lista->sizeHintForRow(0);
    lista->setFixedWidth(70 + 90 + ramka);
    lista->setFixedHeight(naglowek->sizeHint().height() + wiersze + ramka);

    connect(lista->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &StronaKlienta::zmianaZaznaczenia);
}

void StronaKlienta::ustawKrok(int krok)
{
    ui->seRekPkt->setSingleStep(krok);
}

void StronaKlienta::przygotujDate(const QDate& dzis)
{
    const ZakresDaty zakres = zakresDatyWaznosci(dzis);
    ui->dtData->setMinimumDate(zakres.najwczesniejsza);
    ui->dtData->setMaximumDate(zakres.najpozniejsza);
    ustawDate(pustaStronaKlienta(dzis).dtData);
}

// dtData holds a date and a time of day; it shows and edits the date only, and carries the time.
// The picker keeps its value with its own Qt::TimeSpec (UTC for a QDateEdit); the page's content
// holds the same clock reading as local time, as the file and card routines read it.
void StronaKlienta::ustawDate(const QDateTime& data)
{
    ui->dtData->setDateTime(QDateTime(data.date(), data.time(), ui->dtData->timeSpec()));
}

QDateTime StronaKlienta::data() const
{
    const QDateTime d = ui->dtData->dateTime();
    return QDateTime(d.date(), d.time());
}

ZakresDaty StronaKlienta::zakresDaty() const
{
    return {ui->dtData->minimumDate(), ui->dtData->maximumDate()};
}

ZawartoscStronyKlienta StronaKlienta::zawartosc() const
{
    ZawartoscStronyKlienta z;
    z.seNumerKarty = ui->seNumerKarty->text();
    z.dtData = data();
    z.eNazwaUz = ui->eNazwaUz->text();
    z.eNIP = ui->eNIP->text();
    for (int k = 0; k < commands::kPointsRecords; ++k)
        z.lvRekordyPunktowe[k] = ui->lvRekordyPunktowe->topLevelItem(k)->text(1);
    z.cbNadpisywanie = ui->cbNadpisywanie->isChecked();
    return z;
}

// In the order a card read fills the page. The points go into the list directly: the
// selection does not move and the editor is not refreshed.
void StronaKlienta::pokaz(const ZawartoscStronyKlienta& z)
{
    ui->eNazwaUz->setText(z.eNazwaUz);
    ui->eNIP->setText(z.eNIP);
    ui->seNumerKarty->setText(z.seNumerKarty);
    ustawDate(z.dtData);
    for (int k = 0; k < commands::kPointsRecords; ++k) {
        QTreeWidgetItem* wiersz = ui->lvRekordyPunktowe->topLevelItem(k);
        wiersz->setText(1, z.lvRekordyPunktowe[k]);
        oznaczPunkty(wiersz);
    }
    ui->cbNadpisywanie->setChecked(z.cbNadpisywanie);
}
