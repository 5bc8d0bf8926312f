// The customer page: construction, controls and the window's set-up calls.
#include "stronaklienta.h"

#include "ogranicznikdlugosci.h"
#include "ui_stronaklienta.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>

namespace {

constexpr int MaksPunktow = 999999999;
constexpr int DniWaznosci = 365;
constexpr int DniDoNajpozniejszejDaty = 18250;

} // namespace

StronaKlienta::StronaKlienta(ReaderLink& czytnik, Prompts& prompts, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::StronaKlienta>()), m_czytnik(czytnik),
      m_prompts(prompts)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("tsKartauz"));
    przygotujKontrolki();
    przygotujListe();
    przygotujDate(QDate::currentDate());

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
    const QFont staly = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    ui->seNumerKarty->setFont(staly);
    ui->eNazwaUz->setFont(staly);
    ui->eNIP->setFont(staly);
    ui->seNumerKarty->setValidator(new OgranicznikDlugosci(ui->seNumerKarty, 12));
    ui->eNazwaUz->setValidator(new OgranicznikDlugosci(ui->eNazwaUz, 32));
    ui->eNIP->setValidator(new OgranicznikDlugosci(ui->eNIP, 13));

    ui->seRekPkt->setRange(0, MaksPunktow);
    ui->seRekPkt->setMaxLength(9);
    ui->seRekPkt->setSingleStep(1);
    ui->seRekPkt->setText(QStringLiteral("0"));

    ui->cbNadpisywanie->setChecked(false);
}

void StronaKlienta::przygotujListe()
{
    QTreeWidget* lista = ui->lvRekordyPunktowe;
    for (int k = 0; k < 8; ++k)
        new QTreeWidgetItem(lista, {QStringLiteral("Rekord %1").arg(k), QStringLiteral("0")});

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

    // Room for the two columns and all eight rows, without scrolling.
    const int ramka = 2 * lista->frameWidth();
    const int wiersze = 8 * lista->sizeHintForRow(0);
    lista->setFixedWidth(70 + 90 + ramka);
    lista->setFixedHeight(naglowek->sizeHint().height() + wiersze + ramka);

    connect(lista->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &StronaKlienta::zmianaZaznaczenia);
}

void StronaKlienta::podlaczOkno(const ElementyOkna& okno)
{
    m_okno = okno;
}

void StronaKlienta::ustawKrok(int krok)
{
    ui->seRekPkt->setSingleStep(krok);
}

void StronaKlienta::przygotujDate(const QDate& dzis)
{
    ui->dtData->setMinimumDate(QDate(100, 1, 1));
    ui->dtData->setMaximumDate(dzis.addDays(DniDoNajpozniejszejDaty));
    ui->dtData->setDate(dzis.addDays(DniWaznosci));
}
