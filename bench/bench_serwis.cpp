// Cost of the service card routines and the service data file, as figures to read.
//
// Card: a full read and a full write through the page on the in-process simulated reader,
// the program's own time (page updates and progress bar included) over the time the same
// reader calls need on the wire at 19200 baud. Goal: 1 % or less.
// File: saving and loading the page against writing and reading the same bytes with plain
// file calls. Goal: 2x or less.

#include "link/protocol.h"
#include "link/simulatedlink.h"
#include "link/virtualreader.h"
#include "platform/core/profilefile.h"
#include "platform/widgets/spinfield.h"
#include "reader/karta.h"
#include "recordingprompts.h"
#include "service/plikserwisowy.h"
#include "service/stronaserwisowa.h"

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

void karta(StronaSerwisowa& strona, QProgressBar* pb, VirtualReader& czytnik,
           LiczacyCzytnik& licznik)
{
    constexpr int Razy = 15;
    const auto linia = [](long long bajty) { return bajty * BitowNaBajt / Bodow; };

    const auto odczyt = [&] {
        NumerPortu = 0;
        czytnik.log.clear();
        if (strona.OdczytKartySerwisowej() != 0)
            std::fprintf(stderr, "read failed\n");
    };
    odczyt(); // warm-up, and the page then holds a full card
    licznik.bajty = licznik.wywolania = 0;
    odczyt();
    const long long bajtyOdczytu = licznik.bajty;
    const long long wywolaniaOdczytu = licznik.wywolania;
    const double czasOdczytu = mediana(Razy, odczyt);

    const auto zapis = [&] {
        NumerPortu = 0;
        czytnik.log.clear();
        if (strona.ZapisKartySerwisowej() != 0)
            std::fprintf(stderr, "write failed\n");
    };
    licznik.bajty = licznik.wywolania = 0;
    zapis();
    const long long bajtyZapisu = licznik.bajty;
    const long long wywolaniaZapisu = licznik.wywolania;
    const double czasZapisu = mediana(Razy, zapis);

    // The operator's only sign of progress, measured on its own.
    pb->show();
    const double czasPaska = mediana(Razy, [&] {
        for (int i = 0; i < 312; ++i) {
            pb->setValue((i % 11) * 10);
            pb->repaint();
        }
    });
    pb->hide();

    std::printf("service card at 19200 baud, %d runs each (median)\n", Razy);
    std::printf("  read : %lld calls, %lld wire bytes = %.3f s on the line; own cost %.2f ms"
                " = %.3f %% (goal <= 1 %%)\n",
                wywolaniaOdczytu, bajtyOdczytu, linia(bajtyOdczytu), czasOdczytu * 1e3,
                100.0 * czasOdczytu / linia(bajtyOdczytu));
    std::printf("  write: %lld calls, %lld wire bytes = %.3f s on the line; own cost %.2f ms"
                " = %.3f %% (goal <= 1 %%)\n",
                wywolaniaZapisu, bajtyZapisu, linia(bajtyZapisu), czasZapisu * 1e3,
                100.0 * czasZapisu / linia(bajtyZapisu));
    // The same read with no bar to paint: what the routines and the page cost by themselves.
    strona.podlaczOkno({nullptr, nullptr, nullptr});
    const double bezPaska = mediana(Razy, odczyt);
    strona.podlaczOkno({nullptr, pb, nullptr});
    std::printf("  312 progress bar steps with repaint alone: %.2f ms; the read without the bar:"
                " %.2f ms = %.3f %%\n",
                czasPaska * 1e3, bezPaska * 1e3, 100.0 * bezPaska / linia(bajtyOdczytu));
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
    const double zwyklyOdczyt = mediana(Razy, [&] {
        QFile f(NazwaPlikuSerwisowego);
        if (f.open(QIODevice::ReadOnly))
            (void)f.readAll();
    });

    // The profile file's own part of the load: parsing and reading every key.
    const double parsowanie = mediana(Razy, [&] {
        const ProfileFile plik(NazwaPlikuSerwisowego);
        int suma = 0;
        for (int n = 0; n < 10; ++n)
            suma += plik.readInteger(QStringLiteral("rabaty"), "poz" + QString::number(n), 0);
        for (int i = 0; i < 300; ++i)
            suma +=
                plik.readString(QStringLiteral("prezenty"), "prez" + QString::number(i), {}).size();
        if (suma == 0)
            std::fprintf(stderr, "empty file\n");
    });

    std::printf("service data file, %lld bytes, %d runs each (median)\n",
                static_cast<long long>(tresc.size()), Razy);
    std::printf("  save: %.3f ms; plain atomic write with flushes %.3f ms = %.2fx (goal <= 2x);"
                " plain write without flush %.3f ms\n",
                zapis * 1e3, zwyklyZapisTrwaly * 1e3, zapis / zwyklyZapisTrwaly, zwyklyZapis * 1e3);
    std::printf("  load: %.3f ms; plain read %.3f ms = %.2fx (goal <= 2x); of which parsing"
                " and reading the keys %.3f ms, the rest is the page\n",
                odczyt * 1e3, zwyklyOdczyt * 1e3, odczyt / zwyklyOdczyt, parsowanie * 1e3);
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

    // The page and the progress bar in one shown window, as the operator has them.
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
    strona->podlaczOkno({nullptr, pb, nullptr});
    okno.show();
    QApplication::processEvents();

    karta(*strona, pb, czytnik, licznik);

    QTemporaryDir katalog;
    if (!katalog.isValid())
        return 1;
    plik(*strona, katalog);
    return 0;
}
