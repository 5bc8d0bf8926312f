#pragma once

// The editor's window over a memory card in a PC/SC reader, inside tests/support/pcsc-rig.sh:
// what the rig tests of the window share.
#include "customer/karta/plikklienta.h"
#include "pcsccardsim.h"
#include "reader/karta.h"
#include "reader/laczeczytnika.h"
#include "recordingprompts.h"
#include "service/karta/plikserwisowy.h"
#include "shell/tfglowna.h"
#include "simulator/virtualreader.h"

#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

inline constexpr std::uint16_t kSiec = 7;

// The window over COM1 = "pcsc" and --siec 7, both data files in a fresh folder, every APDU in
// a trace; mervo-sim makes its cards for network 7 and starts with `karta` in the reader. The
// station brings `ochrona` to protected cards (none: no key).
struct StanowiskoPcsc
{
    // `przedOknem` runs once the card is in the reader, before the link and the window are made.
    explicit StanowiskoPcsc(const QString& karta, const std::function<void()>& przedOknem = {},
                            std::shared_ptr<const cardprotection::Station> ochrona = nullptr)
        : sim(QStringLiteral(MERVO_SIM_PATH), {QStringLiteral("--network"), QString::number(kSiec),
                                               QStringLiteral("--insert"), karta})
    {
        NumerPortu = 0;
        if (przedOknem)
            przedOknem();
        OpcjeLacza opcje;
        opcje.porty.bind(1, QStringLiteral("pcsc"));
        opcje.siec = kSiec;
        opcje.slad = katalog.filePath("slad.txt");
        opcje.ochrona = std::move(ochrona);
        QString blad;
        lacze = LaczeCzytnika::zbuduj(opcje, blad);
        if (!lacze)
            qFatal("no link: %s", qPrintable(blad));
        okno = std::make_unique<TfGlowna>(lacze->lacze(), prompts);
        NazwaPlikuKlienta = katalog.filePath("klient.txt");
        NazwaPlikuSerwisowego = katalog.filePath("serwis.txt");
    }
    ~StanowiskoPcsc()
    {
        okno->close();
        NumerPortu = 0;
    }
    StanowiskoPcsc(const StanowiskoPcsc&) = delete;
    StanowiskoPcsc& operator=(const StanowiskoPcsc&) = delete;

    // Shows the window on the page given (0 customer, 1 service, 2 settings).
    [[nodiscard]] bool pokaz(int strona)
    {
        okno->show();
        okno->activateWindow();
        if (!QTest::qWaitForWindowActive(okno.get()))
            return false;
        QTabBar* pasek = el<QTabWidget>("TPageControl1")->tabBar();
        QTest::mouseClick(pasek, Qt::LeftButton, {}, pasek->tabRect(strona).center());
        return el<QTabWidget>("TPageControl1")->currentIndex() == strona;
    }
    template <class T = QWidget> [[nodiscard]] T* el(const char* nazwa) const
    {
        T* w = okno->findChild<T*>(QString::fromLatin1(nazwa));
        if (!w)
            qFatal("no control named %s", nazwa);
        return w;
    }
    // Clicks the button, the boxes emptied first.
    void nacisnij(const char* przycisk)
    {
        prompts.clear();
        QTest::mouseClick(el<QPushButton>(przycisk), Qt::LeftButton);
    }
    // What the card in the reader holds, as the station (network 7) reads it.
    [[nodiscard]] VirtualCard karta() { return VirtualReader::cardOf(sim.dump(), kSiec); }
    [[nodiscard]] QStringList slad() const
    {
        QFile f(katalog.filePath("slad.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n')
                                           : QStringList();
    }

    QTemporaryDir katalog;
    PcscCardSim sim;
    RecordingPrompts prompts;
    std::unique_ptr<LaczeCzytnika> lacze;
    std::unique_ptr<TfGlowna> okno;
};
