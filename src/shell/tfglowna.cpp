#include "tfglowna.h"
#include "ui_tfglowna.h"

#include "customer/strona/stronaklienta.h"
#include "platform/core/dates.h"
#include "platform/widgets/autoselect.h"
#include "service/strona/stronaserwisowa.h"
#include "stronaustawien.h"

#include "czcionki.h"
#include "pasekpostepu.h"

#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QPushButton>
#include <QScopedValueRollback>

#include <utility>

TfGlowna::TfGlowna(ReaderLink& czytnik, Prompts& prompts, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TfGlowna>()), m_prompts(prompts)
{
    ui->setupUi(this);
    ui->pb->hide();
    setFont(czcionkaOkna());

    m_klient = new StronaKlienta(czytnik, prompts);
    m_serwis = new StronaSerwisowa(czytnik, prompts);
    m_ustawienia = new StronaUstawien(czytnik, prompts);
    const struct
    {
        QWidget* strona;
        QString nazwa;
        QString podpowiedz;
    } strony[] = {
        {m_klient, QStringLiteral("Karta klienta"),
         QStringLiteral("Edycja danych karty użytkownika")},
        {m_serwis, QStringLiteral("Karta serwisowa"),
         QStringLiteral("Edycja danych karty serwisowej")},
        {m_ustawienia, QStringLiteral("Ustawienia programu"),
         QStringLiteral("Ustawianie parametrów programu")},
    };
    for (const auto& s : strony) {
        const int i = ui->TPageControl1->addTab(s.strona, s.nazwa);
        ui->TPageControl1->setTabToolTip(i, s.podpowiedz);
    }

    connect(m_klient, &StronaKlienta::fokusNaOdczytKarty, this,
            [this] { ui->bOdczytKarta1->setFocus(Qt::TabFocusReason); });
    connect(m_klient, &StronaKlienta::ukryjPasekPostepu, ui->pb, &QWidget::hide);
    podlaczStroneSerwisowa();

    connect(m_ustawienia, &StronaUstawien::krokZmieniony, m_klient, &StronaKlienta::ustawKrok);
    connect(m_ustawienia, &StronaUstawien::krokZmieniony, m_serwis, &StronaSerwisowa::ustawKrok);

    connect(ui->TPageControl1, &QTabWidget::currentChanged, this, &TfGlowna::zmianaStrony);

    // A focused button is pressed by Enter as well as by Space, as the operator expects at the
    // end of the Enter path; Qt gives Enter only to auto-default buttons. Buttons that never
    // take the focus (the speed buttons of the settings page) are left as they are.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->focusPolicy() != Qt::NoFocus)
            b->setAutoDefault(true);
    }

    // Every edit and spin field selects its text when the keyboard or the program brings the
    // focus, so that the next key replaces the value.
    new AutoSelect(*this);

    connect(ui->bOdczytKarta1, &QPushButton::clicked, this, &TfGlowna::bOdczytKarta1Click);
    connect(ui->bOdczytPlik1, &QPushButton::clicked, this, &TfGlowna::bOdczytPlik1Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TfGlowna::BitBtn1Click);
    connect(ui->bZapisKartaPlik1, &QPushButton::clicked, this, &TfGlowna::bZapisKartaPlik1Click);

    FormCreate();
}

TfGlowna::~TfGlowna() = default;

void TfGlowna::ustawPodpowiedzPcsc(std::function<QString()> podpowiedz)
{
    m_ustawienia->ustawPodpowiedzPcsc(std::move(podpowiedz));
}

void TfGlowna::ustawTylkoChronione(bool tylko)
{
    m_klient->ustawTylkoChronione(tylko);
}

void TfGlowna::podlaczStroneSerwisowa()
{
    auto* pasek = new PasekPostepu(*ui->pb, this);
    connect(m_serwis, &StronaSerwisowa::pokazPasek, pasek, &PasekPostepu::pokaz);
    connect(m_serwis, &StronaSerwisowa::przesunPasek, pasek, &PasekPostepu::przesun);
    connect(m_serwis, &StronaSerwisowa::ukryjPasek, pasek, &PasekPostepu::ukryj);

    // The program's own page changes: they do not run TPageControl1Change.
    connect(m_serwis, &StronaSerwisowa::uaktywnijStrone, this, [this] { pokazStrone(m_serwis); });
    connect(m_serwis, &StronaSerwisowa::przywrocStrone, this, &TfGlowna::przywrocStrone);
}

void TfGlowna::FormCreate()
{
    resetDateConventions();

    // Page 0 comes to the front without the page change handler: the bottom row keeps its
    // designed state, which is the page-0 state.
    ustawStrone(StronaKlientaIdx);

    m_klient->przygotujDate(QDate::currentDate());

    // The working directory at start, not the directory of the program.
    const QString katalog = QDir::currentPath() + QDir::separator();
    m_ustawienia->ustawPlikiDanych(katalog + QStringLiteral("klient.txt"),
                                   katalog + QStringLiteral("serwis.txt"));

    m_ustawienia->wypelnijListePortow();
    m_serwis->przygotujTabeleRabatow(m_ustawienia->krok());
    m_serwis->przygotujBazePrezentow();
    m_ustawienia->wybierzPierwszyPort();

    const QRect strony = ui->TPageControl1->geometry();
    const QRect pasek = ui->pb->geometry();
    resize(std::max(width(), strony.width() + 10),
           std::max(height(), pasek.top() + pasek.height() + 40));
    ui->TPageControl1->move(strony.left(), 0);
}

void TfGlowna::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QWidget::changeEvent(event);
}

void TfGlowna::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit zamkniete();
}

void TfGlowna::FormActivate()
{
    // The card number field can take the focus only while its page is showing; on another
    // page the focus stays where it was.
    ustawFokus("seNumerKarty");
}

void TfGlowna::ustawStrone(int strona)
{
    const QScopedValueRollback program(m_zmianaProgramu, true);
    ui->TPageControl1->setCurrentIndex(strona);
}

void TfGlowna::pokazStrone(QWidget* w)
{
    QTabWidget* strony = ui->TPageControl1;
    for (int i = 0; i < strony->count(); ++i) {
        QWidget* strona = strony->widget(i);
        if (strona == w || strona->isAncestorOf(w)) {
            if (m_stronaDoPowrotu < 0)
                m_stronaDoPowrotu = strony->currentIndex();
            ustawStrone(i);
            return;
        }
    }
}

void TfGlowna::przywrocStrone()
{
    if (m_stronaDoPowrotu < 0)
        return;
    ustawStrone(std::exchange(m_stronaDoPowrotu, -1));
}

void TfGlowna::zmianaStrony(int)
{
    if (!m_zmianaProgramu)
        TPageControl1Change();
}

void TfGlowna::TPageControl1Change()
{
    const int strona = ui->TPageControl1->currentIndex();
    const bool karta = strona != StronaUstawienIdx;
    for (QWidget* b : {ui->bOdczytKarta1, ui->bOdczytPlik1, ui->bZapisKartaPlik1}) {
        b->setEnabled(karta);
        b->setVisible(karta);
    }
    ui->BitBtn1->setVisible(karta);

    switch (strona) {
    case StronaKlientaIdx:
        ui->bZapisKartaPlik1->setText(QStringLiteral("Zapis na kartę klienta i do pliku"));
        ustawFokus("seNumerKarty");
        break;
    case StronaSerwisowaIdx:
        ui->bZapisKartaPlik1->setText(QStringLiteral("Zapis na kartę serwisową i do pliku"));
        ustawFokus("sp0");
        break;
    default:
        ustawFokus("cbPort");
        break;
    }
}

void TfGlowna::ustawFokus(const char* nazwa)
{
    if (auto* w = findChild<QWidget*>(QString::fromLatin1(nazwa)); w && w->isVisible())
        w->setFocus(Qt::OtherFocusReason);
}
