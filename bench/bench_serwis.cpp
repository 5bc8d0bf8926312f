// Cost of the service card routines and the service data file, as figures to read.
//
// Card: a full read and a full write on the in-process simulated reader, the program's own
// time over the time the same reader calls need on the wire at 19200 baud. Goal: 1 % or less.
// Measured twice: the core routines alone (no widget), and through the page as the operator
// runs them (the image taken from and shown in the widgets, the progress bar painted).
// File: saving and loading against writing and reading the same bytes with plain file calls,
// the core routines alone and through the page. Goal: 2x or less.

#include "link/protocol.h"
#include "link/simulatedlink.h"
#include "link/virtualreader.h"
#include "platform/core/profilefile.h"
#include "platform/widgets/spinfield.h"
#include "reader/karta.h"
#include "recordingprompts.h"
#include "service/karta/kartaserwisowa.h"
#include "service/karta/plikserwisowy.h"
#include "service/strona/stronaserwisowa.h"
#include "shell/pasekpostepu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr double BitowNaBajt = 10.0; // 8N1
constexpr double Bodow = 19200.0;

// Passes every call on and adds up what it would cost on the line.
class LiczacyCzytnik : public ReaderLink
{
public:
    explicit LiczacyCzytnik(ReaderLink& dalej) : m_dalej(dalej) {}

    bool SerialPortPresent(std::uint8_t port) override { return m_dalej.SerialPortPresent(port); }
    KodBledu iInitializePort(std::uint8_t port, int baud, int p1, int p2) override
    {
        return m_dalej.iInitializePort(port, baud, p1, p2);
    }
    void WylaczCTS() override { m_dalej.WylaczCTS(); }
    void UnInitializePort() override { m_dalej.UnInitializePort(); }
    KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen, std::uint8_t sendLen,
                             std::uint8_t reply2Len, Buffer& reply, Buffer& reply2,
                             const Buffer& send) override
    {
        const int odpowiedz = replyLen > 0 ? replyLen - 1 : std::max(reply2Len - 1, 0);
        // Wire bytes of one call (docs/reader-protocol.md).
        bajty += protocol::exchangeBytes(command, sendLen, odpowiedz);
        ++wywolania;
        return m_dalej.RSSequenceMervo(command, replyLen, sendLen, reply2Len, reply, reply2, send);
    }

    long long bajty = 0;
    long long wywolania = 0;

private:
    ReaderLink& m_dalej;
};

// Median time of `razy` runs, in seconds.
double mediana(int razy, const std::function<void()>& zadanie)
{
    std::vector<double> czasy;
    czasy.reserve(razy);
    for (int i = 0; i < razy; ++i) {
        QElapsedTimer t;
        t.start();
        zadanie();
        czasy.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    std::sort(czasy.begin(), czasy.end());
    return czasy[czasy.size() / 2];
}

VirtualCard pelnaKarta()
{
    VirtualCard karta = VirtualReader::sampleServiceCard();
    for (int k = 0; k < 300; ++k)
        karta.service.gifts[k] = static_cast<std::uint32_t>(k * 1237 % 999999);
    return karta;
}

// Time on the line of the bytes counted, in seconds.
double naLinii(long long bajty)
{
    return static_cast<double>(bajty) * BitowNaBajt / Bodow;
}

// One card operation: what one run sends over the line, and its median own time.
struct Pomiar
{
    long long wywolania = 0;
    long long bajty = 0;
    double czas = 0;
};

Pomiar zmierz(LiczacyCzytnik& licznik, VirtualReader& czytnik, const std::function<bool()>& op)
{
    constexpr int Razy = 15;
    const auto przebieg = [&] {
        NumerPortu = 0;
        czytnik.log.clear();
        if (!op())
            std::fprintf(stderr, "card operation failed\n");
    };
    przebieg(); // warm-up
    licznik.bajty = licznik.wywolania = 0;
    przebieg();
    return {licznik.wywolania, licznik.bajty, mediana(Razy, przebieg)};
}

void wypisz(const char* nazwa, const Pomiar& p)
{
    std::printf("  %-23s: %lld calls, %lld wire bytes = %.3f s on the line; own cost %.2f ms"
                " = %.3f %% (goal <= 1 %%)\n",
                nazwa, p.wywolania, p.bajty, naLinii(p.bajty), p.czas * 1e3,
                100.0 * p.czas / naLinii(p.bajty));
}

void karta(StronaSerwisowa& strona, QProgressBar& pb, VirtualReader& czytnik,
           LiczacyCzytnik& licznik)
{
    std::printf("service card at 19200 baud, 15 runs each (median)\n");

    // The core alone: no widget, an image in memory, the advances counted.
    ZawartoscStronySerwisowej obraz;
    int postepy = 0;
    const Postep postep = [&postepy] { ++postepy; };
    wypisz("read, core alone", zmierz(licznik, czytnik, [&] {
               return CzytajKarteSerwisowa(licznik, obraz, postep) == WynikKarty{};
           }));
    wypisz("write, core alone", zmierz(licznik, czytnik, [&] {
               return ZapiszKarteSerwisowa(licznik, obraz, postep) == WynikKarty{};
           }));

    // Through the page, with the window's progress bar painted.
    wypisz("read, through the page",
           zmierz(licznik, czytnik, [&] { return strona.OdczytKartySerwisowej() == 0; }));
    wypisz("write, through the page",
           zmierz(licznik, czytnik, [&] { return strona.ZapisKartySerwisowej() == 0; }));

    // The operator's only sign of progress, measured on its own.
    PasekPostepu pasek(pb);
    const double czasPaska = mediana(15, [&] {
        pasek.pokaz();
        for (int i = 0; i < 312; ++i)
            pasek.przesun();
        pasek.ukryj();
    });
    std::printf("  312 progress bar steps alone: %.2f ms\n", czasPaska * 1e3);
}

void plik(StronaSerwisowa& strona, const QTemporaryDir& katalog)
{
    constexpr int Razy = 30;
    NazwaPlikuSerwisowego = katalog.filePath(QStringLiteral("serwis.txt"));
    const QString kopia = katalog.filePath(QStringLiteral("kopia.txt"));

    if (strona.ZapisPlikuSerwisowego() != 0) {
        std::fprintf(stderr, "save failed\n");
        return;
    }
    QByteArray tresc;
    {
        QFile f(NazwaPlikuSerwisowego);
        if (f.open(QIODevice::ReadOnly))
            tresc = f.readAll();
    }

    // A save with nothing changed writes nothing: change the point value every time.
    auto* przelicznik = strona.findChild<SpinField*>(QStringLiteral("sePrzelicz"));
    int licznik = 0;
    const double zapis = mediana(Razy, [&] {
        przelicznik->setValue(++licznik % 2 == 0 ? 10 : 11);
        (void)strona.ZapisPlikuSerwisowego();
    });
    ZawartoscStronySerwisowej obraz = strona.zawartosc();
    const double zapisRdzenia = mediana(Razy, [&] {
        obraz.przelicznik.ustawWartosc(++licznik % 2 == 0 ? 10 : 11);
        (void)ZapiszPlikSerwisowy(NazwaPlikuSerwisowego, obraz);
    });
    // The save replaces the file atomically and durably (file and folder flushed to disk); the
    // plain baseline does the same with the fewest calls, and once more without any flush.
    const double zwyklyZapisTrwaly = mediana(Razy, [&] {
        QSaveFile f(kopia);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(tresc);
            f.flush();
            ::fsync(f.handle());
            (void)f.commit();
        }
        const int folder = ::open(QFile::encodeName(katalog.path()).constData(), O_RDONLY);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    });
    const double zwyklyZapis = mediana(Razy, [&] {
        QFile f(kopia);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(tresc);
    });
    const double odczyt = mediana(Razy, [&] { (void)strona.OdczytPlikuSerwisowego(); });
    const double odczytRdzenia = mediana(Razy, [&] {
        ZawartoscStronySerwisowej wczytany;
        (void)WczytajPlikSerwisowy(NazwaPlikuSerwisowego, wczytany);
    });
    const double zwyklyOdczyt = mediana(Razy, [&] {
        QFile f(NazwaPlikuSerwisowego);
        if (f.open(QIODevice::ReadOnly))
            (void)f.readAll();
    });

    std::printf("service data file, %lld bytes, %d runs each (median)\n",
                static_cast<long long>(tresc.size()), Razy);
    std::printf("  save: through the page %.3f ms, core alone %.3f ms; plain atomic write with"
                " flushes %.3f ms = %.2fx (goal <= 2x); plain write without flush %.3f ms\n",
                zapis * 1e3, zapisRdzenia * 1e3, zwyklyZapisTrwaly * 1e3, zapis / zwyklyZapisTrwaly,
                zwyklyZapis * 1e3);
    std::printf("  load: through the page %.3f ms, core alone %.3f ms; plain read %.3f ms ="
                " %.2fx through the page, %.2fx the core (goal <= 2x)\n",
                odczyt * 1e3, odczytRdzenia * 1e3, zwyklyOdczyt * 1e3, odczyt / zwyklyOdczyt,
                odczytRdzenia / zwyklyOdczyt);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    VirtualReader czytnik;
    czytnik.insertCard(pelnaKarta());
    SimulatedLink lacze(czytnik, {1}, 1);
    LiczacyCzytnik licznik(lacze);
    RecordingPrompts prompts; // answers Yes to the overwrite question

    // The page and the progress bar in one shown window, wired as the window wires them.
    QWidget okno;
    auto* uklad = new QVBoxLayout(&okno);
    auto* strona = new StronaSerwisowa(licznik, prompts);
    auto* pb = new QProgressBar;
    pb->setRange(0, 100);
    pb->setFixedSize(97, 25); // the window's designed size of the bar
    uklad->addWidget(strona);
    uklad->addWidget(pb);
    strona->przygotujTabeleRabatow(1);
    strona->przygotujBazePrezentow();
    PasekPostepu pasek(*pb);
    QObject::connect(strona, &StronaSerwisowa::pokazPasek, &pasek, &PasekPostepu::pokaz);
    QObject::connect(strona, &StronaSerwisowa::przesunPasek, &pasek, &PasekPostepu::przesun);
    QObject::connect(strona, &StronaSerwisowa::ukryjPasek, &pasek, &PasekPostepu::ukryj);
    okno.show();
    QApplication::processEvents();

    karta(*strona, *pb, czytnik, licznik);

    QTemporaryDir katalog;
    if (!katalog.isValid())
        return 1;
    plik(*strona, katalog);
    return 0;
}
