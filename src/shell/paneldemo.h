#pragma once

#include "link/virtualreader.h"

#include <QWidget>

#include <optional>

class QButtonGroup;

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

    explicit PanelDemo(VirtualReader& czytnik, QWidget* parent = nullptr);
    ~PanelDemo() override;

    void wybierz(Wybor wybor);
    [[nodiscard]] Wybor wybor() const { return m_wybor; }

private:
    void odlozKarte();

    VirtualReader& m_czytnik;
    QButtonGroup* m_grupa;
    Wybor m_wybor;
    std::optional<VirtualCard> m_klienta;
    std::optional<VirtualCard> m_serwisowa;
};
