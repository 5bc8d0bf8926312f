#include "service/strona/stronaserwisowa.h"

#include "platform/core/prompts.h"
#include "platform/core/title.h"
#include "platform/widgets/autoselect.h"
#include "platform/widgets/keys.h"
#include "platform/widgets/spinfield.h"
#include "reader/karta.h"
#include "ui_stronaserwisowa.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>

StronaSerwisowa::StronaSerwisowa(ReaderLink& czytnik, Prompts& prompts, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::StronaSerwisowa>()), m_czytnik(czytnik),
      m_prompts(prompts)
{
    setObjectName(QStringLiteral("tsKartaSerw"));
    ui->setupUi(this);

    m_p = {ui->p0, ui->p1, ui->p2, ui->p3, ui->p4, ui->p5, ui->p6, ui->p7, ui->p8, ui->p9};
    m_sp = {ui->sp0, ui->sp1, ui->sp2, ui->sp3, ui->sp4,
            ui->sp5, ui->sp6, ui->sp7, ui->sp8, ui->sp9};
    m_spr = {ui->spr0, ui->spr1, ui->spr2, ui->spr3, ui->spr4,
             ui->spr5, ui->spr6, ui->spr7, ui->spr8, ui->spr9};
    ui->sePrzelicz->setRange(0, kMaksPrzelicznika);
    ui->seRekord->setRange(0, kMaksRekordu);

    // The gift being priced must stay marked while the focus is in the editor.
    QPalette paleta = ui->lvBaza->palette();
    for (const auto rola : {QPalette::Highlight, QPalette::HighlightedText})
        paleta.setColor(QPalette::Inactive, rola, paleta.color(QPalette::Active, rola));
    ui->lvBaza->setPalette(paleta);
    // The gift editor selects its whole text however the focus arrives, by the mouse too.
    selectAllOnMouseEntry(*ui->sePunkt);

    podlaczZdarzenia();
}

StronaSerwisowa::~StronaSerwisowa() = default;

void StronaSerwisowa::ustawKrok(int krok)
{
    for (SpinField* sp : m_sp)
        sp->setSingleStep(krok);
    ui->sePrzelicz->setSingleStep(krok);
    ui->sePunkt->setSingleStep(krok);
}

void StronaSerwisowa::podlaczZdarzenia()
{
    for (int k = 0; k < TabelaRabatow::kWiersze; ++k) {
        connect(m_sp[k], &SpinField::changed, this, [this, k] { spZmienione(k); });
        m_sp[k]->installEventFilter(this);
        m_spr[k]->installEventFilter(this);
    }

    connect(ui->lvBaza->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& zaznaczone, const QItemSelection& odznaczone) {
                // Deselected rows first, so that the editor ends on the newly selected one.
                for (const QModelIndex& indeks : odznaczone.indexes())
                    if (indeks.column() == 0)
                        lvBazaSelectItem(ui->lvBaza->itemFromIndex(indeks), false);
                for (const QModelIndex& indeks : zaznaczone.indexes())
                    if (indeks.column() == 0)
                        lvBazaSelectItem(ui->lvBaza->itemFromIndex(indeks), true);
            });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* nowy) { zmianaFokusu(nowy); });
    ui->lvBaza->installEventFilter(this);
    ui->sePunkt->installEventFilter(this);
    ui->sePrzelicz->installEventFilter(this);
    ui->seRekord->installEventFilter(this);
}

bool StronaSerwisowa::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* klawisz = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress && poleTabeli(watched) &&
            klawisz->matches(QKeySequence::Undo)) {
            cofnijTabele(); // the whole table, not the field's own text
            return true;
        }
        if (klawisz->isAutoRepeat() && event->type() == QEvent::KeyRelease)
            break;
        if (filtrKlawiszy(watched, klawisz->key(), event->type() == QEvent::KeyPress))
            return true;
        break;
    }
    case QEvent::FocusIn: {
        // The editor is entered when the focus comes from another control; the window
        // becoming active again, or a popup closing, keeps what the operator has typed.
        const Qt::FocusReason powod = static_cast<QFocusEvent*>(event)->reason();
        if (watched == ui->sePunkt && powod != Qt::ActiveWindowFocusReason &&
            powod != Qt::PopupFocusReason)
            sePunktEnter();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Key codes as the handlers know them: Enter is kEnterKey, whichever Enter key was used.
bool StronaSerwisowa::filtrKlawiszy(QObject* watched, int key, bool wcisniecie)
{
    int kod = toolkitKeyCode(key);
    const bool enter = kod == kEnterKey;

    if (wcisniecie) {
        if (enter)
            m_enterWcisniety = watched;
        for (int k = 0; k < TabelaRabatow::kWiersze; ++k) {
            if (watched == m_sp[k]) {
                spKeyDown(k, kod);
                return false;
            }
            if (watched == m_spr[k]) {
                sprKeyDown(k, kod);
                return false;
            }
        }
        if (watched == ui->sePrzelicz)
            sePrzeliczKeyDown(kod);
        else if (watched == ui->seRekord)
            seRekordKeyDown(kod);
        return false;
    }

    if (enter) {
        // A release whose press went to another control (the press moved the focus here)
        // is not this control's key.
        const bool swoj = m_enterWcisniety == watched;
        m_enterWcisniety = nullptr;
        if (!swoj)
            return false;
    }
    if (watched == ui->lvBaza) {
        lvBazaKeyUp(kod);
        return kod == 0;
    }
    if (watched == ui->sePunkt) {
        sePunktKeyUp(kod);
        return kod == 0;
    }
    return false;
}

Postep StronaSerwisowa::postep()
{
    return [this] { emit przesunPasek(); };
}

void StronaSerwisowa::pokazNiepowodzenie(const WynikKarty& wynik)
{
    if (wynik.koniec == WynikKarty::Koniec::Odmowa) {
        // The check's box comes first, then the bar goes.
        pokazOdmowe(m_prompts, wynik.komunikat);
        emit ukryjPasek();
        return;
    }
    emit ukryjPasek();
    m_prompts.message(programTitle(), OpisBledu(wynik.kod), Prompts::Icon::None,
                      Prompts::Buttons::Ok, opisPortu(m_czytnik, NumerPortu));
}
