// Cost of the service card routines and the service data file, as figures to read.
//
// Card: a full read and a full write on the in-process simulated reader, the program's own
// time over the time the same reader calls need on the wire at 19200 baud. Goal: 1 % or less.
// Measured twice: the core routines alone (no widget), and through the page as the operator
// runs them (the image taken from and shown in the widgets, the progress bar painted).
// File: saving and loading against writing and reading the same bytes with plain file calls,
// the core routines alone and through the page. Goal: 2x or less.

#include "link/wrappers/forwardinglink.h"
#include "platform/files/profilefile.h"
#include "platform/widgets/spinfield.h"
#include "reader/karta.h"
#include "recordingprompts.h"
#include "serial/protocol.h"
#include "service/karta/kartaserwisowa.h"
#include "service/karta/plikserwisowy.h"
#include "service/strona/stronaserwisowa.h"
#include "servicepagewindow.h"
#include "shell/pasekpostepu.h"
#include "simulator/simulatedlink.h"
#include "simulator/virtualreader.h"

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

constexpr double kBitsPerByte = 10.0; // 8N1
constexpr double kBaud = 19200.0;

// Passes every call on and adds up what it would cost on the line.
class CountingLink : public ForwardingLink
{
public:
    using ForwardingLink::ForwardingLink;

    KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen, std::uint8_t sendLen,
                             std::uint8_t reply2Len, Buffer& reply, Buffer& reply2,
                             const Buffer& send) override
    {
        const int answerLen = replyLen > 0 ? replyLen - 1 : std::max(reply2Len - 1, 0);
        // Wire bytes of one call (docs/reader-protocol.md).
        wireBytes += protocol::exchangeBytes(command, sendLen, answerLen);
        ++calls;
        return inner().RSSequenceMervo(command, replyLen, sendLen, reply2Len, reply, reply2, send);
    }

    long long wireBytes = 0;
    long long calls = 0;
};

// Median time of `runs` runs, in seconds.
double median(int runs, const std::function<void()>& task)
{
    std::vector<double> times;
    times.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        task();
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

VirtualCard fullCard()
{
    VirtualCard card = VirtualReader::sampleServiceCard();
    for (int k = 0; k < 300; ++k)
        card.service.gifts[k] = static_cast<std::uint32_t>(k * 1237 % 999999);
    return card;
}

// Time on the line of the bytes counted, in seconds.
double lineSeconds(long long wireBytes)
{
    return static_cast<double>(wireBytes) * kBitsPerByte / kBaud;
}

// One card operation: what one run sends over the line, and its median own time.
struct Measurement
{
    long long calls = 0;
    long long wireBytes = 0;
    double seconds = 0;
};

Measurement measure(CountingLink& counter, VirtualReader& reader, const std::function<bool()>& op)
{
    constexpr int kRuns = 15;
    const auto runOnce = [&] {
        NumerPortu = 0;
        reader.log.clear();
        if (!op())
            std::fprintf(stderr, "card operation failed\n");
    };
    runOnce(); // warm-up
    counter.wireBytes = counter.calls = 0;
    runOnce();
    return {counter.calls, counter.wireBytes, median(kRuns, runOnce)};
}

void printFigures(const char* name, const Measurement& p)
{
    std::printf("  %-23s: %lld calls, %lld wire bytes = %.3f s on the line; own cost %.2f ms"
                " = %.3f %% (goal <= 1 %%)\n",
                name, p.calls, p.wireBytes, lineSeconds(p.wireBytes), p.seconds * 1e3,
                100.0 * p.seconds / lineSeconds(p.wireBytes));
}

void measureCard(StronaSerwisowa& page, QProgressBar& pb, VirtualReader& reader,
                 CountingLink& counter)
{
    std::printf("service card at 19200 baud, 15 runs each (median)\n");

    // The core alone: no widget, an image in memory, the advances counted.
    ZawartoscStronySerwisowej image;
    int advances = 0;
    const Postep progress = [&advances] { ++advances; };
    printFigures("read, core alone", measure(counter, reader, [&] {
                     return czytajKarteSerwisowa(counter, image, progress) == WynikKarty{};
                 }));
    printFigures("write, core alone", measure(counter, reader, [&] {
                     return zapiszKarteSerwisowa(counter, image, progress) == WynikKarty{};
                 }));

    // Through the page, with the window's progress bar painted.
    printFigures("read, through the page",
                 measure(counter, reader, [&] { return page.OdczytKartySerwisowej() == 0; }));
    printFigures("write, through the page",
                 measure(counter, reader, [&] { return page.ZapisKartySerwisowej() == 0; }));

    // The operator's only sign of progress, measured on its own.
    PasekPostepu bar(pb);
    const double barSeconds = median(15, [&] {
        bar.pokaz();
        for (int i = 0; i < 312; ++i)
            bar.przesun();
        bar.ukryj();
    });
    std::printf("  312 progress bar steps alone: %.2f ms\n", barSeconds * 1e3);
}

void measureFile(StronaSerwisowa& page, const QTemporaryDir& tempDir)
{
    constexpr int kRuns = 30;
    NazwaPlikuSerwisowego = tempDir.filePath(QStringLiteral("serwis.txt"));
    const QString copyPath = tempDir.filePath(QStringLiteral("copy.txt"));

    if (page.ZapisPlikuSerwisowego() != 0) {
        std::fprintf(stderr, "save failed\n");
        return;
    }
    QByteArray contents;
    {
        QFile f(NazwaPlikuSerwisowego);
        if (f.open(QIODevice::ReadOnly))
            contents = f.readAll();
    }

    // A save with nothing changed writes nothing: change the point value every time.
    auto* pointValue = page.findChild<SpinField*>(QStringLiteral("sePrzelicz"));
    int counter = 0;
    const double pageSave = median(kRuns, [&] {
        pointValue->setValue(++counter % 2 == 0 ? 10 : 11);
        (void)page.ZapisPlikuSerwisowego();
    });
    ZawartoscStronySerwisowej image = page.zawartosc();
    const double coreSave = median(kRuns, [&] {
        image.przelicznik.ustawWartosc(++counter % 2 == 0 ? 10 : 11);
        (void)zapiszPlikSerwisowy(NazwaPlikuSerwisowego, image);
    });
    // The save replaces the file atomically and durably (file and folder flushed to disk); the
    // plain baseline does the same with the fewest calls, and once more without any flush.
    const double plainDurableSave = median(kRuns, [&] {
        QSaveFile f(copyPath);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(contents);
            f.flush();
            ::fsync(f.handle());
            (void)f.commit();
        }
        const int folder = ::open(QFile::encodeName(tempDir.path()).constData(), O_RDONLY);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    });
    const double plainSave = median(kRuns, [&] {
        QFile f(copyPath);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(contents);
    });
    const double pageLoad = median(kRuns, [&] { (void)page.OdczytPlikuSerwisowego(); });
    const double coreLoad = median(kRuns, [&] {
        ZawartoscStronySerwisowej loaded;
        (void)wczytajPlikSerwisowy(NazwaPlikuSerwisowego, loaded);
    });
    const double plainLoad = median(kRuns, [&] {
        QFile f(NazwaPlikuSerwisowego);
        if (f.open(QIODevice::ReadOnly))
            (void)f.readAll();
    });

    std::printf("service data file, %lld bytes, %d runs each (median)\n",
                static_cast<long long>(contents.size()), kRuns);
    std::printf("  save: through the page %.3f ms, core alone %.3f ms; plain atomic write with"
                " flushes %.3f ms = %.2fx (goal <= 2x); plain write without flush %.3f ms\n",
                pageSave * 1e3, coreSave * 1e3, plainDurableSave * 1e3, pageSave / plainDurableSave,
                plainSave * 1e3);
    std::printf("  load: through the page %.3f ms, core alone %.3f ms; plain read %.3f ms ="
                " %.2fx through the page, %.2fx the core (goal <= 2x)\n",
                pageLoad * 1e3, coreLoad * 1e3, plainLoad * 1e3, pageLoad / plainLoad,
                coreLoad / plainLoad);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    VirtualReader reader;
    reader.insertCard(fullCard());
    SimulatedLink link(reader, {1}, 1);
    CountingLink counter(link);
    RecordingPrompts prompts; // answers Yes to the overwrite question

    ServicePageWindow window(counter, prompts);
    StronaSerwisowa* page = window.page;

    measureCard(*page, *window.progressBar, reader, counter);

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    measureFile(*page, folder);
    return 0;
}
