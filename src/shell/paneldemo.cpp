/*
 * Lets the operator swap the card in the demo reader with three radio buttons. A click carries its
 * button's group id, which is the Wybor value itself, to wybierz, and that turns it into an insert
 * or remove command for the simulator.
 */
#include "paneldemo.h"

#include "tfglowna.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

// Keeps a reference to the reader's control, so the reader must outlive the panel.
PanelDemo::PanelDemo(CzytnikDemonstracyjny& czytnik, QWidget* parent)
    : QWidget(parent, Qt::Window), m_sterowanie(czytnik.sterowanie()),
      m_grupa(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("PanelDemo"));
    setWindowTitle(QStringLiteral("Czytnik demonstracyjny"));

    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(new QLabel(QStringLiteral("Karta w czytniku:"), this));
    const struct
    {
        Wybor wybor;
        const char* nazwa;
        QString tekst;
    } przyciski[] = {
        {KartaKlienta, "rbKartaKlienta", QStringLiteral("Karta klienta")},
        {KartaSerwisowa, "rbKartaSerwisowa", QStringLiteral("Karta serwisowa")},
        {BrakKarty, "rbBrakKarty", QStringLiteral("Brak karty")},
    };
    for (const auto& p : przyciski) {
        auto* rb = new QRadioButton(p.tekst, this);
        rb->setObjectName(QString::fromLatin1(p.nazwa));
        m_grupa->addButton(rb, p.wybor);
        uklad->addWidget(rb);
    }

    // The panel starts from what the reader holds: the demo starts with the customer card.
    m_wybor = czytnik.czytnik().hasCard() ? KartaKlienta : BrakKarty;
    m_grupa->button(m_wybor)->setChecked(true);
    // idClicked comes from clicks, not from setChecked, so wybierz can check a button without
    // calling itself again.
    connect(m_grupa, &QButtonGroup::idClicked, this,
            [this](int id) { wybierz(static_cast<Wybor>(id)); });
}

PanelDemo::~PanelDemo() = default;

void PanelDemo::wybierz(Wybor wybor)
{
    m_grupa->button(wybor)->setChecked(true);
    // Clicking the button already checked still emits idClicked; stopping here keeps the same card
    // from being inserted twice.
    if (wybor == m_wybor)
        return;
    m_wybor = wybor;
    // The card taken out keeps its memory for when it is put back.
    switch (wybor) {
    case KartaKlienta:
        m_sterowanie.insert(SimulatorControl::Card::Customer);
        break;
    case KartaSerwisowa:
        m_sterowanie.insert(SimulatorControl::Card::Service);
        break;
    case BrakKarty:
        m_sterowanie.remove();
        break;
    }
}

std::unique_ptr<PanelDemo> pokazPanelObok(TfGlowna& okno, CzytnikDemonstracyjny& czytnik)
{
    // Has no parent, so the returned pointer is its sole owner; closing only hides the panel.
    auto panel = std::make_unique<PanelDemo>(czytnik);
    QObject::connect(&okno, &TfGlowna::zamkniete, panel.get(), &QWidget::close);
    panel->move(okno.frameGeometry().topRight() + QPoint(8, 0));
    panel->show();
    okno.activateWindow();
    return panel;
}
