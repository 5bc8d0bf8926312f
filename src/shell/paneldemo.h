#pragma once

#include "reader/laczeczytnika.h"

#include <QWidget>

#include <memory>

class QButtonGroup;
class TfGlowna;

// A small window of the demo mode: the operator chooses which card lies in the demo reader.
// Each card keeps what was written on it while it is out of the reader.
class PanelDemo : public QWidget
{
    Q_OBJECT

public:
    enum Wybor
    {
        KartaKlienta = 0,
        KartaSerwisowa = 1,
        BrakKarty = 2
    };

    // A card in the reader counts as the customer card, as the demo starts with it. The card
    // is chosen through the demo reader's own simulator commands (its wallet of cards).
    explicit PanelDemo(CzytnikDemonstracyjny& czytnik, QWidget* parent = nullptr);
    ~PanelDemo() override;

    void wybierz(Wybor wybor);
    [[nodiscard]] Wybor wybor() const { return m_wybor; }

private:
    SimulatorControl& m_sterowanie;
    QButtonGroup* m_grupa;
    Wybor m_wybor;
};

// The demo panel shown beside the main window; it closes when the main window closes, so that
// closing the main window ends the program.
[[nodiscard]] std::unique_ptr<PanelDemo> pokazPanelObok(TfGlowna& okno,
                                                        CzytnikDemonstracyjny& czytnik);
