#pragma once

#include "customer/karta/plikklienta.h"
#include "czytniktestowy.h"
#include "service/karta/plikserwisowy.h"
#include "shell/tfglowna.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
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

// The window shown on the page given (0 customer, 1 service), both data files named in a fresh
// folder, `karta` in the reader: the bench of the tests that press the bottom buttons.
struct StanowiskoTestowe
{
    explicit StanowiskoTestowe(int strona, const std::optional<VirtualCard>& karta = std::nullopt)
        : o({1}, 1, karta)
    {
        if (!o.pokaz())
            qFatal("window not active");
        QTabBar* pasek = o.el<QTabWidget>("TPageControl1")->tabBar();
        QTest::mouseClick(pasek, Qt::LeftButton, {}, pasek->tabRect(strona).center());
        NazwaPlikuKlienta = katalog.filePath("klient.txt");
        NazwaPlikuSerwisowego = katalog.filePath("serwis.txt");
    }
    // Clicks the button, the reader's log and the boxes emptied first.
    void nacisnij(const char* przycisk)
    {
        o.czytnik.reader.log.clear();
        o.czytnik.prompts.clear();
        QTest::mouseClick(o.el<QPushButton>(przycisk), Qt::LeftButton);
    }
    [[nodiscard]] const QList<RecordingPrompts::Box>& okna() const
    {
        return o.czytnik.prompts.boxes;
    }
    [[nodiscard]] QStringList teksty() const { return o.czytnik.prompts.texts(); }
    [[nodiscard]] QString plik(int strona) const
    {
        return strona == 0 ? NazwaPlikuKlienta : NazwaPlikuSerwisowego;
    }

    QTemporaryDir katalog;
    OknoTestowe o;
};
