#pragma once

// Shared fixture of the service page tests: a page with the start-up preparation done,
// shown and active so that focus moves work, and the table invariant checked in one place.

#include "../przypadki.h"
#include "platform/widgets/spinfield.h"
#include "recordingprompts.h"
#include "service/strona/stronaserwisowa.h"
#include "stublink.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

// No reader attached: the page's editing rules never reach it.
class BrakCzytnika : public StubLink
{
public:
    bool SerialPortPresent(std::uint8_t) override { return false; }
    KodBledu iInitializePort(std::uint8_t, int, int, int) override { return 1; }
    void WylaczCTS() override {}
    void UnInitializePort() override {}
    KodBledu RSSequenceMervo(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, Buffer&,
                             Buffer&, const Buffer&) override
    {
        return 1;
    }
};

struct StronaTestowa
{
    BrakCzytnika czytnik;
    RecordingPrompts prompts;
    StronaSerwisowa strona{czytnik, prompts};

    explicit StronaTestowa(bool przygotuj = true)
    {
        if (przygotuj) {
            strona.przygotujTabeleRabatow(1);
            strona.przygotujBazePrezentow();
        }
    }
    ~StronaTestowa() { strona.close(); }

    [[nodiscard]] bool pokaz()
    {
        strona.show();
        strona.activateWindow();
        return QTest::qWaitForWindowActive(&strona);
    }

    template <typename T> [[nodiscard]] T* pole(const QString& nazwa) const
    {
        return strona.findChild<T*>(nazwa);
    }
    [[nodiscard]] SpinField* sp(int k) const
    {
        return pole<SpinField>(QStringLiteral("sp%1").arg(k));
    }
    [[nodiscard]] SpinField* spr(int k) const
    {
        return pole<SpinField>(QStringLiteral("spr%1").arg(k));
    }
    [[nodiscard]] QLineEdit* p(int k) const
    {
        return pole<QLineEdit>(QStringLiteral("p%1").arg(k));
    }
    [[nodiscard]] QTreeWidget* lista() const { return pole<QTreeWidget>(QStringLiteral("lvBaza")); }
    [[nodiscard]] QWidget* fokus() const { return QApplication::focusWidget(); }

    // Types into a field as the operator would: focus, replace the whole text, type.
    // An empty text deletes the field's text.
    void wpisz(SpinField* f, const QString& tekst) const
    {
        f->setFocus(Qt::OtherFocusReason);
        f->selectAll();
        if (tekst.isEmpty())
            QTest::keyClick(f, Qt::Key_Backspace);
        else
            QTest::keyClicks(f, tekst);
    }
    // Types and then leaves the field, so that the edit is completed.
    void wpiszIZostaw(SpinField* f, const QString& tekst) const
    {
        wpisz(f, tekst);
        lista()->setFocus(Qt::OtherFocusReason);
    }
};

// The state the table keeps after every completed edit, as the page shows it (the starts
// always disabled). Returns what is wrong, or nothing.
inline QString bladTabeli(const StronaTestowa& s)
{
    for (int k = 0; k < 10; ++k) {
        if (s.p(k)->isEnabled())
            return QStringLiteral("p%1 enabled").arg(k);
    }
    return bladTabeli(s.strona.tabela());
}
