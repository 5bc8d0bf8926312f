#pragma once

#include "czytniktestowy.h"
#include "shell/tfglowna.h"

#include <QTest>
#include <QWidget>

#include <memory>
#include <set>

// The main window over a test reader. The ports that exist are set before the window is
// made, because the port list is filled while the window is created.
struct OknoTestowe
{
    // `prompts`: what the window shows its boxes through; the test reader's recording
    // prompts when none is given.
    explicit OknoTestowe(std::set<std::uint8_t> porty = {1}, std::uint8_t portCzytnika = 1,
                         const std::optional<VirtualCard>& karta = std::nullopt,
                         Prompts* prompts = nullptr)
        : czytnik(karta)
    {
        czytnik.link.setPorts(std::move(porty));
        czytnik.link.setReaderPort(portCzytnika);
        okno = std::make_unique<TfGlowna>(czytnik.link, prompts ? *prompts : czytnik.prompts);
    }
    ~OknoTestowe() { okno->close(); }

    // Shows the window and waits until it is the active one (focus works only then).
    [[nodiscard]] bool pokaz()
    {
        okno->show();
        okno->activateWindow();
        return QTest::qWaitForWindowActive(okno.get());
    }

    template <class T = QWidget> [[nodiscard]] T* el(const char* nazwa) const
    {
        T* w = okno->findChild<T*>(QString::fromLatin1(nazwa));
        if (!w)
            qFatal("no control named %s", nazwa);
        return w;
    }

    CzytnikTestowy czytnik;
    std::unique_ptr<TfGlowna> okno;
};
