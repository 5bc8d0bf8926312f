// Cost of saving and loading a customer data file through the page's routines and through
// ProfileFile alone, against writing and reading the same bytes with plain file calls.
//
// Goal: parsing the file plus the lookups the customer file load does (ProfileFile alone)
// takes at most twice a plain read of the same bytes. Each load round runs right after a round
// of the plain read it is compared with, so that a busy machine slows both alike; the ratio
// printed is the median of the rounds' ratios.
#include "customer/karta/plikklienta.h"
#include "customer/strona/stronaklienta.h"
#include "platform/files/profilefile.h"
#include "recordingprompts.h"
#include "simulator/simulatedlink.h"
#include "simulator/virtualreader.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 11;
constexpr int kCallsPerRound = 100;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Microseconds per call in one round; the step gets a running call number.
double timeRound(const std::function<void(int)>& step, int r)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCallsPerRound; ++i)
        step(r * kCallsPerRound + i);
    const std::chrono::duration<double, std::micro> time = std::chrono::steady_clock::now() - start;
    return time.count() / kCallsPerRound;
}

// Median microseconds per call of each step, and the median of the rounds' ratios of the
// first step to the second.
struct Pair
{
    double first = 0;
    double second = 0;
    double ratio = 0;
};

Pair measurePair(const std::function<void(int)>& first, const std::function<void(int)>& second)
{
    std::vector<double> a, b, ratios;
    for (int r = 0; r < kRounds; ++r) {
        b.push_back(timeRound(second, r));
        a.push_back(timeRound(first, r));
        ratios.push_back(a.back() / b.back());
    }
    return {median(a), median(b), median(ratios)};
}

double measure(const std::function<void(int)>& step)
{
    std::vector<double> v;
    for (int r = 0; r < kRounds; ++r)
        v.push_back(timeRound(step, r));
    return median(v);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void plainRead(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        (void)f.readAll();
}

// The plain writes of the same bytes the routines' save wrote: as they are, and with the
// save's durability (temporary file, flushed to disk, renamed, folder flushed).
std::pair<double, double> plainSaves(const QByteArray& bytes, const QString& plain,
                                     const QString& folder)
{
    const double plainSave = measure([&](int) {
        QFile f(plain);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    });
    const double durableSave = measure([&](int) {
        QSaveFile f(plain);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(bytes);
            f.flush();
            ::fsync(f.handle());
            (void)f.commit();
        }
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    });
    return {plainSave, durableSave};
}

// What OdczytPlikuKlienta asks of the file: the two sections, then the four values; against a
// plain read.
Pair profileLoads()
{
    return measurePair(
        [&](int) {
            const ProfileFile ini(NazwaPlikuKlienta);
            if (!ini.sectionExists(plikklienta::kSekcjaNumery) ||
                !ini.sectionExists(plikklienta::kSekcjaUzytkownik))
                std::fprintf(stderr, "load failed\n");
            (void)ini.readString(plikklienta::kSekcjaNumery, plikklienta::kKluczNumerKarty, {});
            (void)ini.readString(plikklienta::kSekcjaNumery, plikklienta::kKluczDataWazn, {});
            (void)ini.readString(plikklienta::kSekcjaUzytkownik, plikklienta::kKluczNazwa, {});
            (void)ini.readString(plikklienta::kSekcjaUzytkownik, plikklienta::kKluczNip, {});
        },
        [&](int) { plainRead(NazwaPlikuKlienta); });
}

// ProfileFile alone writing the entries ZapisPlikuKlienta writes.
double profileSaves()
{
    return measure([&](int i) {
        ProfileFile ini(NazwaPlikuKlienta);
        ini.writeString(plikklienta::kSekcjaKarty, QString(), QString());
        ini.writeString(plikklienta::kSekcjaNumery, plikklienta::kKluczNumerKarty,
                        QString::number(100000 + i));
        ini.writeString(plikklienta::kSekcjaNumery, plikklienta::kKluczDataWazn,
                        QStringLiteral("26-05-14"));
        ini.writeString(plikklienta::kSekcjaUzytkownik, plikklienta::kKluczNazwa,
                        QStringLiteral("ŁUKASZ"));
        ini.writeString(plikklienta::kSekcjaUzytkownik, plikklienta::kKluczNip,
                        QStringLiteral("123-456-78-90"));
        (void)ini.save();
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;

    VirtualReader reader;
    SimulatedLink link(reader);
    RecordingPrompts prompts; // answers Yes to the overwrite question
    StronaKlienta page(link, prompts);
    auto* number = page.findChild<QLineEdit*>(QStringLiteral("seNumerKarty"));
    page.findChild<QLineEdit*>(QStringLiteral("eNazwaUz"))->setText(QStringLiteral("ŁUKASZ"));
    page.findChild<QLineEdit*>(QStringLiteral("eNIP"))->setText(QStringLiteral("123-456-78-90"));

    NazwaPlikuKlienta = folder.filePath(QStringLiteral("klient.txt"));
    const QString plain = folder.filePath(QStringLiteral("plain.txt"));

    // A different number on every call, so that every save really writes.
    const double pageSave = measure([&](int i) {
        number->setText(QString::number(100000 + i));
        if (page.ZapisPlikuKlienta() != 0)
            std::fprintf(stderr, "save failed\n");
        prompts.boxes.clear();
    });
    const double profileSave = profileSaves();

    const QByteArray bytes = contents(NazwaPlikuKlienta);
    QFile::remove(plain);
    (void)QFile::copy(NazwaPlikuKlienta, plain);
    const auto [plainSave, durableSave] = plainSaves(bytes, plain, folder.path());

    const Pair pageLoad = measurePair(
        [&](int) {
            if (page.OdczytPlikuKlienta() != 1)
                std::fprintf(stderr, "load failed\n");
        },
        [&](int) { plainRead(NazwaPlikuKlienta); });
    const Pair profileLoad = profileLoads();

    std::printf("Customer data file, %lld bytes; microseconds per call, median of %d rounds of "
                "%d calls\n",
                static_cast<long long>(bytes.size()), kRounds, kCallsPerRound);
    std::printf("  save  ZapisPlikuKlienta             %8.1f\n", pageSave);
    std::printf("  save  ProfileFile, same entries     %8.1f\n", profileSave);
    std::printf("  save  plain durable write (*)       %8.1f\n", durableSave);
    std::printf("  save  plain write                   %8.1f\n", plainSave);
    std::printf("  load  OdczytPlikuKlienta            %8.1f\n", pageLoad.first);
    std::printf("  load  ProfileFile, same lookups     %8.1f\n", profileLoad.first);
    std::printf("  load  plain read                    %8.1f\n", profileLoad.second);
    std::printf("  (*) temporary file, fsync, rename, fsync of the folder: as the save does\n");
    std::printf("Ratios\n");
    std::printf("  save vs plain durable write         %6.2fx\n", pageSave / durableSave);
    std::printf("  load, page vs plain read            %6.2fx  (includes filling the widgets)\n",
                pageLoad.ratio);
    std::printf("GOAL parse + lookups vs plain read    %6.2fx  (at most 2x: %s)\n",
                profileLoad.ratio, profileLoad.ratio <= 2.0 ? "met" : "NOT MET");
    return 0;
}
