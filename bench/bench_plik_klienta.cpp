// Cost of saving and loading a customer data file through the page's routines, against
// writing and reading the same bytes with plain file calls.
#include "customer/plikklienta.h"
#include "customer/stronaklienta.h"
#include "link/simulatedlink.h"
#include "link/virtualreader.h"
#include "platform/profilefile.h"
#include "platform/recordingprompts.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Times seven ways of saving or loading one small file and prints their costs and ratios. Each
// step is a lambda that zmierz calls 500 times, in five rounds of this many calls. The order of
// the measurements matters: the page's save creates the customer file that the loads read, its
// bytes are then taken for the plain writes, and those leave the file that the plain read uses.
// The page and the file routines share the path through the global NazwaPlikuKlienta. The goal is
// only printed; it does not affect the exit code.
constexpr int Powtorzen = 100;

// Microseconds per call, the median of five rounds.
double zmierz(const std::function<void(int)>& krok)
{
    std::vector<double> rundy;
    // The step gets a number that does not repeat within one measurement: call 7 of round 3 gets
    // 307, and the last one gets 499.
    for (int r = 0; r < 5; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Powtorzen; ++i)
            krok(r * Powtorzen + i);
        const std::chrono::duration<double, std::micro> czas =
            std::chrono::steady_clock::now() - start;
        rundy.push_back(czas.count() / Powtorzen);
    }
    std::sort(rundy.begin(), rundy.end());
    // Index 2 is the middle of five sorted values, so it is tied to the number of rounds above.
    // One or two slow rounds do not move it far.
    return rundy[2];
}

// The bytes the routines write, for the plain file calls to write too.
QByteArray zawartosc(const QString& sciezka)
{
    QFile f(sciezka);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin when constructed.
    // Offscreen lets the page run without a display, and a value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The folder and the files in it are removed when this object goes out of scope.
    QTemporaryDir katalog;
    if (!katalog.isValid())
        return 1;

    VirtualReader czytnik;
    SimulatedLink link(czytnik);
    RecordingPrompts prompts; // answers Yes to the overwrite question
    StronaKlienta strona(link, prompts);
    // findChild matches on the object name, so these strings must stay equal to the names the page
    // gives its fields.
    auto* numer = strona.findChild<QLineEdit*>(QStringLiteral("seNumerKarty"));
    strona.findChild<QLineEdit*>(QStringLiteral("eNazwaUz"))->setText(QStringLiteral("ŁUKASZ"));
    strona.findChild<QLineEdit*>(QStringLiteral("eNIP"))->setText(QStringLiteral("123-456-78-90"));

    // Set before the first save, because the page's routines are called without a path.
    NazwaPlikuKlienta = katalog.filePath(QStringLiteral("klient.txt"));
    const QString zwykly = katalog.filePath(QStringLiteral("zwykly.txt"));

    // A different number on every round, so that every save really writes.
    const double zapisStrony = zmierz([&](int i) {
        // Runs from 100000 to 100499, always six digits, so the file keeps its length while its
        // contents change.
        numer->setText(QString::number(100000 + i));
        // Zero is success for the save, while the load below reports success as 1. A failure is
        // only reported on stderr, and the timing goes on.
        if (strona.ZapisPlikuKlienta() != 0)
            std::fprintf(stderr, "save failed\n");
        // Otherwise the recorded boxes would pile up over the 500 calls.
        prompts.boxes.clear();
    });
    const double odczytStrony = zmierz([&](int) {
        if (strona.OdczytPlikuKlienta() != 1)
            std::fprintf(stderr, "load failed\n");
    });
    // The numbers start again at 100000, while the page's last save left 100499, so the first call
    // here changes the file as well.
    const double zapisProfilu = zmierz([&](int i) {
        ProfileFile ini(NazwaPlikuKlienta);
        ini.writeString(QStringLiteral("dane karty klienta"), QString(), QString());
        ini.writeString(QStringLiteral("numery"), QStringLiteral("numer_karty"),
                        QString::number(100000 + i));
        ini.writeString(QStringLiteral("numery"), QStringLiteral("data_wazn"),
                        QStringLiteral("26-05-14"));
        ini.writeString(QStringLiteral("uzytkownik"), QStringLiteral("nazwa"),
                        QStringLiteral("ŁUKASZ"));
        ini.writeString(QStringLiteral("uzytkownik"), QStringLiteral("nip"),
                        QStringLiteral("123-456-78-90"));
        (void)ini.save();
    });

    const double odczytProfilu = zmierz([&](int) {
        // A new object on each call, so that the file is read again each time and not just looked
        // up in memory. The four values are thrown away; only the two sections are checked.
        const ProfileFile ini(NazwaPlikuKlienta);
        if (!ini.sectionExists(QStringLiteral("numery")) ||
            !ini.sectionExists(QStringLiteral("uzytkownik")))
            std::fprintf(stderr, "load failed\n");
        (void)ini.readString(QStringLiteral("numery"), QStringLiteral("numer_karty"), {});
        (void)ini.readString(QStringLiteral("numery"), QStringLiteral("data_wazn"), {});
        (void)ini.readString(QStringLiteral("uzytkownik"), QStringLiteral("nazwa"), {});
        (void)ini.readString(QStringLiteral("uzytkownik"), QStringLiteral("NIP"), {});
    });

    // Read once, after the saves and outside the timing, so that both plain writes put down the
    // same bytes.
    const QByteArray bajty = zawartosc(NazwaPlikuKlienta);
    const double zapisZwykly = zmierz([&](int) {
        // Closing the file hands the bytes to the system but does not wait for the disk, which
        // makes this the cheapest save to compare with.
        QFile f(zwykly);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bajty);
    });
    // The same durability as the routines' save: temporary file, flushed to disk, renamed.
    const double zapisTrwaly = zmierz([&](int) {
        QSaveFile f(zwykly);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(bajty);
            // fsync only covers what the system already has, so Qt's own buffer must be emptied
            // first.
            f.flush();
            ::fsync(f.handle());
            f.commit();
        }
        // The rename is a change to the folder, so the folder needs its own fsync before the new
        // name is sure to survive a crash. If it cannot be opened, this step is left out.
        const int folder =
            ::open(QFile::encodeName(katalog.path()).constData(), O_RDONLY | O_DIRECTORY);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    });
    // Reads the copy left by the durable write, which has the same contents as the customer file.
    const double odczytZwykly = zmierz([&](int) {
        QFile f(zwykly);
        if (f.open(QIODevice::ReadOnly))
            (void)f.readAll();
    });

    std::printf("Customer data file, %lld bytes, microseconds per call (median of 5 x %d)\n",
                static_cast<long long>(bajty.size()), Powtorzen);
    std::printf("  save  ZapisPlikuKlienta           %10.1f\n", zapisStrony);
    std::printf("  save  ProfileFile, same entries   %10.1f\n", zapisProfilu);
    std::printf("  save  plain write                 %10.1f\n", zapisZwykly);
    std::printf("  save  plain durable write (*)      %10.1f\n", zapisTrwaly);
    std::printf("  load  OdczytPlikuKlienta          %10.1f\n", odczytStrony);
    std::printf("  load  ProfileFile, same entries   %10.1f\n", odczytProfilu);
    std::printf("  load  plain read                  %10.1f\n", odczytZwykly);
    std::printf("  (*) temporary file, fsync, rename, fsync of the folder: as the save does\n");
    std::printf("Ratios (goal: at most 2x)\n");
    // Each ratio divides two medians that were taken separately: 30 us against 20 us prints as
    // 1.50x.
    std::printf("  save vs plain durable write   %6.2fx\n", zapisStrony / zapisTrwaly);
    std::printf("  save vs plain write           %6.2fx  (the routine also flushes to disk)\n",
                zapisStrony / zapisZwykly);
    std::printf("  load vs plain read            %6.2fx  (ProfileFile alone %.2fx; the rest is\n"
                "                                         filling the page's widgets)\n",
                odczytStrony / odczytZwykly, odczytProfilu / odczytZwykly);
    return 0;
}
