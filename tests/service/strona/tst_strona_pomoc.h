#pragma once

// Shared fixture of the service page tests: a page with the start-up preparation done,
// shown and active so that focus moves work, and the table invariant checked in one place.

#include "link/readerlink.h"
#include "platform/widgets/spinfield.h"
#include "recordingprompts.h"
#include "service/strona/stronaserwisowa.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

// No reader attached: the page's editing rules never reach it.
class BrakCzytnika : public ReaderLink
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

// The state the table keeps after every completed edit. Returns what is wrong, or nothing.
inline QString bladTabeli(const StronaTestowa& s)
{
    constexpr int szczyt = 999999999;
    if (s.p(0)->text() != QLatin1String("0"))
        return QStringLiteral("p0 shows %1").arg(s.p(0)->text());
    if (!s.sp(0)->isEnabled() || !s.spr(0)->isEnabled())
        return QStringLiteral("row 1 disabled");
    if (s.sp(0)->minimum() != 0 || s.sp(0)->maximum() != szczyt)
        return QStringLiteral("sp0 limits changed");
    int m = 1;
    while (m < 10 && s.sp(m)->isEnabled())
        ++m;
    for (int k = 0; k < 10; ++k) {
        if (s.p(k)->isEnabled())
            return QStringLiteral("p%1 enabled").arg(k);
        if (k >= m) {
            if (s.sp(k)->isEnabled() || s.spr(k)->isEnabled() || s.sp(k)->text() != "0" ||
                s.spr(k)->text() != "0" || s.p(k)->text() != "0" || s.sp(k)->minimum() != 0 ||
                s.sp(k)->maximum() != szczyt)
                return QStringLiteral("row %1 (after last row %2) not free").arg(k + 1).arg(m);
            continue;
        }
        const int v = s.sp(k)->value();
        if (k > 0) {
            const int poprzedni = s.sp(k - 1)->value();
            if (!s.spr(k)->isEnabled())
                return QStringLiteral("spr%1 disabled in a row in use").arg(k);
            if (s.p(k)->text() != QString::number(poprzedni + 1))
                return QStringLiteral("p%1 shows %2 after end %3")
                    .arg(k)
                    .arg(s.p(k)->text())
                    .arg(poprzedni);
            if (s.sp(k)->minimum() != poprzedni + 2 || s.sp(k)->maximum() != szczyt)
                return QStringLiteral("sp%1 limits %2..%3")
                    .arg(k)
                    .arg(s.sp(k)->minimum())
                    .arg(s.sp(k)->maximum());
            if (v < poprzedni + 2 || v > szczyt)
                return QStringLiteral("sp%1 = %2 outside its limits").arg(k).arg(v);
        }
        const bool ostatni = k == m - 1;
        if (!ostatni && !(v > 0 && v < 999999998))
            return QStringLiteral("row %1 ends at %2 before the last row").arg(k + 1).arg(v);
        if (ostatni && !(v >= 999999998 || (m == 1 && v == 0)))
            return QStringLiteral("last row %1 ends at %2").arg(m).arg(v);
        if (ostatni && m == 10 && v != szczyt)
            return QStringLiteral("row 10 ends at %1").arg(v);
    }
    return {};
}
