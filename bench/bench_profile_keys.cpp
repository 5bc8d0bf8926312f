// Loading a profile file whose keys were chosen to collide, against one of random keys.
//
// The colliding keys are chosen against a FIXED hash: Qt's own hash of the name with the seed
// held at 0, which is what every QHash uses once QT_HASH_SEED is set in the environment (and
// what an index keyed without the seed uses in any case). Every such key falls into the same
// 1 024 buckets of any table of up to 2^20 buckets, so a hashed index degrades into one long
// probe run and a load grows with the square of the number of keys. ProfileFile's index is
// ordered, not hashed: its cost is logarithmic per name whatever the names and the seed.
//
// The program runs the measurement twice, each time in a child process of its own: once with
// QT_HASH_SEED removed from the environment (Qt draws its seed at random) and once with
// QT_HASH_SEED=0 (the seed is fixed at 0, the keys collide in every QHash of the process).
//
// Both files hold 100 000 keys of 6 characters in one section, "key=1" lines ending in CR LF:
// 1 000 005 bytes, under the 1 MiB a data file may have, so that they load through
// ProfileFile's own path, size check included.
//
// Goal, in both environments: the colliding file loads in at most twice the time of the
// random one. The rounds
// alternate between the two files, so that a busy machine slows both alike; the ratio printed
// is the median of the rounds' ratios.
#include "platform/files/profilefile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kKeys = 100000;
constexpr int kKeyLength = 6;
constexpr int kRounds = 7;
// The fixed hash puts every chosen key into the first kWindow buckets of a 2^kWindowBits table
// (and so into kWindow buckets of any smaller power of two).
constexpr int kWindowBits = 20;
constexpr size_t kWindow = 1024;
// Keys given to the fixed-hash control index: its cost grows with their square.
constexpr int kControlKeys = 10000;
// The table a QHash reserved for this file's 100 001 lines has, as ProfileFile's index is: the
// next power of two above twice the number.
constexpr size_t kIndexBuckets = size_t(1) << 18;

const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kAlphabetSize = sizeof kAlphabet - 1;

// The fixed hash the colliding keys are chosen against.
size_t fixedHash(QByteArrayView key)
{
    return qHash(key, size_t(0));
}

// Keys of kKeyLength characters, counted through in order, that the fixed hash puts into the
// window.
std::vector<QByteArray> collidingKeys()
{
    std::vector<QByteArray> keys;
    keys.reserve(kKeys);
    int digits[kKeyLength] = {};
    char key[kKeyLength];
    while (static_cast<int>(keys.size()) < kKeys) {
        for (int i = 0; i < kKeyLength; ++i)
            key[i] = kAlphabet[digits[i]];
        if ((fixedHash(QByteArrayView(key, kKeyLength)) & ((size_t(1) << kWindowBits) - 1)) <
            kWindow)
            keys.emplace_back(key, kKeyLength);
        for (int i = kKeyLength - 1; i >= 0 && ++digits[i] == kAlphabetSize; --i)
            digits[i] = 0;
    }
    return keys;
}

std::vector<QByteArray> randomKeys()
{
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> letter(0, kAlphabetSize - 1);
    QSet<QByteArray> seen;
    std::vector<QByteArray> keys;
    keys.reserve(kKeys);
    while (static_cast<int>(keys.size()) < kKeys) {
        QByteArray key(kKeyLength, ' ');
        for (char& c : key)
            c = kAlphabet[letter(random)];
        if (!seen.contains(key)) {
            seen.insert(key);
            keys.push_back(key);
        }
    }
    return keys;
}

QByteArray fileOf(const std::vector<QByteArray>& keys)
{
    QByteArray bytes("[s]\r\n");
    bytes.reserve(bytes.size() + qsizetype(keys.size()) * (kKeyLength + 4));
    for (const QByteArray& k : keys)
        bytes.append(k).append("=1\r\n");
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

double millisecondsOf(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double, std::milli> time = std::chrono::steady_clock::now() - start;
    return time.count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Medians of the colliding and the random step and of the rounds' ratios.
struct Pair
{
    double colliding = 0;
    double random = 0;
    double ratio = 0;
};

Pair measurePair(const std::function<void()>& colliding, const std::function<void()>& random)
{
    std::vector<double> a, b, ratios;
    for (int r = 0; r < kRounds; ++r) {
        b.push_back(millisecondsOf(random));
        a.push_back(millisecondsOf(colliding));
        ratios.push_back(a.back() / b.back());
    }
    return {median(a), median(b), median(ratios)};
}

// How many buckets of a table of `buckets` the keys fall into under a hash.
qsizetype bucketsUsed(const std::vector<QByteArray>& keys, size_t buckets,
                      const std::function<size_t(const QByteArray&)>& hash)
{
    std::vector<bool> used(buckets);
    qsizetype count = 0;
    for (const QByteArray& k : keys) {
        const size_t b = hash(k) & (buckets - 1);
        count += used[b] ? 0 : 1;
        used[b] = true;
    }
    return count;
}

// The control: an index over the fixed hash, as a QHash whose key ignores the process's seed.
struct UnseededName
{
    QByteArray name;
    friend bool operator==(const UnseededName&, const UnseededName&) = default;
};

size_t qHash(const UnseededName& n, size_t /*seed*/) noexcept
{
    return fixedHash(n.name);
}

void fillUnseeded(const std::vector<QByteArray>& keys)
{
    QHash<UnseededName, int> index;
    index.reserve(kControlKeys);
    for (int i = 0; i < kControlKeys; ++i)
        index.insert({keys[size_t(i)]}, i);
}

// The second control: a QHash of the names as Qt seeds it, what the index used to be; with
// QT_HASH_SEED set it is as slow as the first.
void fillQtSeeded(const std::vector<QByteArray>& keys)
{
    QHash<QByteArray, int> index;
    index.reserve(kControlKeys);
    for (int i = 0; i < kControlKeys; ++i)
        index.insert(keys[size_t(i)], i);
}

// The load, and every key read once after it.
void load(const QString& path, const std::vector<QByteArray>* lookups)
{
    const ProfileFile file(path);
    if (!file.readProblem().ok())
        std::fprintf(stderr, "load failed: %s\n", qPrintable(file.readProblem().reason()));
    if (!lookups)
        return;
    const QString section = QStringLiteral("s");
    int found = 0;
    for (const QByteArray& k : *lookups)
        found += file.valueExists(section, QString::fromLatin1(k)) ? 1 : 0;
    if (found != kKeys)
        std::fprintf(stderr, "only %d keys found\n", found);
}

// The figures of this process, in the environment it was given. True when the goal is met.
bool measure()
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return false;

    std::vector<QByteArray> colliding;
    const double generation = millisecondsOf([&] { colliding = collidingKeys(); });
    const std::vector<QByteArray> random = randomKeys();
    const QString collidingPath = folder.filePath(QStringLiteral("colliding.txt"));
    const QString randomPath = folder.filePath(QStringLiteral("random.txt"));
    const QByteArray collidingBytes = fileOf(colliding);
    if (!writeFile(collidingPath, collidingBytes) || !writeFile(randomPath, fileOf(random)))
        return false;

    const size_t seed = QHashSeed::globalSeed();
    const auto seeded = [seed](const QByteArray& k) { return qHash(k, seed); };
    const auto fixed = [](const QByteArray& k) { return fixedHash(k); };

    const Pair control =
        measurePair([&] { fillUnseeded(colliding); }, [&] { fillUnseeded(random); });
    const Pair qtSeeded =
        measurePair([&] { fillQtSeeded(colliding); }, [&] { fillQtSeeded(random); });
    const Pair loads =
        measurePair([&] { load(collidingPath, nullptr); }, [&] { load(randomPath, nullptr); });
    const Pair lookups =
        measurePair([&] { load(collidingPath, &colliding); }, [&] { load(randomPath, &random); });

    // What the size limit makes of the 20 MB file of blank lines, and what a file of
    // blank lines just within it costs.
    const QString blankPath = folder.filePath(QStringLiteral("blank.txt"));
    double refused = 0;
    QString reason;
    if (writeFile(blankPath, QByteArray(20 * 1000 * 1000, '\n')))
        refused = millisecondsOf([&] { reason = ProfileFile(blankPath).readProblem().reason(); });
    double blankLoad = 0;
    if (writeFile(blankPath, QByteArray(ProfileFile::kMaxFileSize, '\n')))
        blankLoad = median({millisecondsOf([&] { load(blankPath, nullptr); }),
                            millisecondsOf([&] { load(blankPath, nullptr); }),
                            millisecondsOf([&] { load(blankPath, nullptr); })});

    std::printf("Profile file of %d keys of %d characters in one section, %lld bytes; "
                "milliseconds, median of %d rounds\n",
                kKeys, kKeyLength, static_cast<long long>(collidingBytes.size()), kRounds);
    std::printf("Keys chosen to collide under a FIXED hash: Qt's qHash of the name with seed 0\n"
                "(%.0f ms to find them). Qt's hash seed in this process: %s.\n",
                generation, seed == 0 ? "0, fixed" : "drawn at random");
    std::printf("Buckets of a %zu-bucket table (as the index has for this file) the keys fall "
                "into:\n",
                kIndexBuckets);
    std::printf("  colliding keys, fixed hash (seed 0)   %8lld\n",
                static_cast<long long>(bucketsUsed(colliding, kIndexBuckets, fixed)));
    std::printf("  colliding keys, Qt's seeded hash      %8lld  (%s)\n",
                static_cast<long long>(bucketsUsed(colliding, kIndexBuckets, seeded)),
                seed == 0 ? "the seed is 0: they collide" : "they no longer collide");
    std::printf("  random keys, Qt's seeded hash         %8lld\n",
                static_cast<long long>(bucketsUsed(random, kIndexBuckets, seeded)));
    std::printf("Control, an index over the fixed hash (QHash ignoring the seed), first %d "
                "keys:\n",
                kControlKeys);
    std::printf("  colliding %10.1f   random %8.1f   ratio %8.1fx\n", control.colliding,
                control.random, control.ratio);
    std::printf("Control, a QHash of the names with Qt's own seed, first %d keys:\n", kControlKeys);
    std::printf("  colliding %10.1f   random %8.1f   ratio %8.1fx\n", qtSeeded.colliding,
                qtSeeded.random, qtSeeded.ratio);
    std::printf("ProfileFile (ordered index):\n");
    std::printf("  load                     colliding %8.1f   random %8.1f   ratio %5.2fx\n",
                loads.colliding, loads.random, loads.ratio);
    std::printf("  load, every key read     colliding %8.1f   random %8.1f   ratio %5.2fx\n",
                lookups.colliding, lookups.random, lookups.ratio);
    std::printf("  20 MB of blank lines: refused in %.3f ms (\"%s\")\n", refused,
                qPrintable(reason));
    std::printf("  1 MiB of blank lines (%lld lines): load %.1f ms\n",
                static_cast<long long>(ProfileFile::kMaxFileSize), blankLoad);
    const double worst = std::max(loads.ratio, lookups.ratio);
    std::printf("GOAL colliding vs random load           %5.2fx  (at most 2x: %s)\n", worst,
                worst <= 2.0 ? "met" : "NOT MET");
    std::fflush(stdout);
    return worst <= 2.0;
}

// Runs this program's measurement in a child process with QT_HASH_SEED as given (empty: not
// set), its figures passed through. True when the child met the goal.
bool measureIn(const QString& hashSeed)
{
    std::printf("=== %s ===\n", hashSeed.isEmpty() ? "QT_HASH_SEED not set"
                                                   : qPrintable("QT_HASH_SEED=" + hashSeed));
    std::fflush(stdout);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_HASH_SEED"));
    if (!hashSeed.isEmpty())
        env.insert(QStringLiteral("QT_HASH_SEED"), hashSeed);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one")});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
        std::printf("the measurement did not finish\n");
        return false;
    }
    return child.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--one")))
        return measure() ? 0 : 1;
    const bool random = measureIn({});
    std::printf("\n");
    const bool fixed = measureIn(QStringLiteral("0"));
    std::printf("\nGOAL in both environments: %s\n", random && fixed ? "met" : "NOT MET");
    return 0;
}
