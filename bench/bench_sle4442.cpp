// A full customer card write on an SLE4442 (a card whose writes need its code) against the same
// write on a 24C02, each through PcscLink on pcscd's virtual reader with the card mervo-sim
// --pcsc plays, as the card tool does it: one card session (held), the customer write routine
// of the editor and the tool (every field and the points records changed), then the read-back
// of the check after the write. Printed: the APDUs by kind (goal on the SLE4442: one counter
// read, one code, one write a field command, one read-back) and the median time of the two.
//
// usage: bench_sle4442 [path/to/mervo-sim]   (default: found next to this build, or $MERVO_SIM)
// It starts its own PC/SC rig (tests/support/pcsc-rig.sh, as root) and runs itself inside.
#include "card/cardprotection.h"
#include "customer/karta/kartaklienta.h"
#include "customer/karta/porownanieklienta.h"
#include "pcsc/systempcsc.h"
#include "pcscbench.h"
#include "pcsccardsim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr std::uint8_t kCom = 1;
constexpr int kRounds = 21;
const QByteArray kKey("0123456789abcdefghijklmnopqrstuv", 32);

// Every field of the page changed from the round before (the points records too).
ZawartoscStronyKlienta page(int round)
{
    ZawartoscStronyKlienta p;
    p.seNumerKarty = QString::number(100000 + round * 1111);
    p.dtData = QDateTime(QDate(2030 + round % 5, 1 + round % 12, 1 + round % 28), QTime(0, 0));
    p.eNazwaUz = QStringLiteral("KLIENT %1 SP. Z O.O.").arg(round);
    p.eNIP = QString::number(1234567000 + round);
    for (int k = 0; k < commands::kPointsRecords; ++k)
        p.lvRekordyPunktowe[k] = QString::number(1000 * (round + 1) + k);
    p.cbNadpisywanie = true;
    return p;
}

struct Outcome
{
    bool ok = false;
    std::map<QString, int> apdus; // by instruction ("FF D0")
    int total = 0;
    double ms = 0;
};

// One round on the open port: the write and its check, timed; the APDUs it sent.
Outcome writeRound(PcscLink& link, QStringList& trace, int round)
{
    Outcome o;
    trace.clear();
    ZawartoscStronyKlienta p = page(round);
    const ZapisKlienta written = postacZapisu(p);
    QElapsedTimer timer;
    timer.start();
    const bool wrote =
        zapiszKarteKlienta(link, p, {QDate(2000, 1, 1), QDate(2099, 12, 31)}).gotowe();
    OdczytKlienta card;
    const bool read = wrote && odczytajDaneKlienta(link, card).gotowe();
    o.ms = double(timer.nsecsElapsed()) / 1e6;
    o.ok = read && roznicePoZapisie(written, card).isEmpty();
    static const QRegularExpression kApdu(QStringLiteral("^APDU wysłano (FF [0-9A-F]{2})"));
    for (const QString& line : trace) {
        if (const QRegularExpressionMatch m = kApdu.match(line); m.hasMatch()) {
            ++o.apdus[m.captured(1)];
            ++o.total;
        }
    }
    return o;
}

// The rounds on the card `insert` makes; the median round and its APDUs (the last round's).
Outcome rounds(const QString& simPath, const QString& insert, bool protectedCard)
{
    PcscCardSim sim(simPath, {QStringLiteral("--insert"), insert});
    SystemPcscLink link({{kCom, PcscCardSim::readerName()}});
    link.setHoldCard(true);
    if (protectedCard) {
        auto station = std::make_shared<cardprotection::Station>();
        station->key.emplace(kKey);
        link.setStation(station);
    }
    QStringList trace;
    link.setApduObserver([&trace](const QString& line) { trace << line; });
    Outcome last;
    if (!sim.ready() || link.iInitializePort(kCom, 19200, 2, 2) != 0)
        return last;
    // The card read in and, on the SLE4442, its code presented by a first write of its own,
    // so that every round is the same write session's work.
    (void)writeRound(link, trace, 0);
    std::vector<double> times;
    for (int round = 1; round <= kRounds; ++round) {
        last = writeRound(link, trace, round);
        if (!last.ok)
            return last;
        times.push_back(last.ms);
    }
    std::sort(times.begin(), times.end());
    last.ms = times[times.size() / 2];
    return last;
}

// A whole card session of the SLE4442 from its opening: the counter, the code, the writes, the
// read-back, in a fresh session (a new link, the card read in first).
Outcome firstSession(const QString& simPath, const QString& insert)
{
    PcscCardSim sim(simPath, {QStringLiteral("--insert"), insert});
    SystemPcscLink link({{kCom, PcscCardSim::readerName()}});
    link.setHoldCard(true);
    auto station = std::make_shared<cardprotection::Station>();
    station->key.emplace(kKey);
    link.setStation(station);
    QStringList trace;
    link.setApduObserver([&trace](const QString& line) { trace << line; });
    if (!sim.ready() || link.iInitializePort(kCom, 19200, 2, 2) != 0)
        return {};
    return writeRound(link, trace, 1);
}

QString kinds(const Outcome& o)
{
    static const std::map<QString, QString> kNames{
        {"FF A4", "card type"}, {"FF 01", "page size"},  {"FF B0", "read"},
        {"FF B1", "counter"},   {"FF B2", "protection"}, {"FF 20", "code"},
        {"FF D0", "write"},     {"FF D1", "lock"},       {"FF D2", "code change"}};
    QStringList out;
    for (const auto& [ins, n] : o.apdus) {
        const auto name = kNames.find(ins);
        out << QStringLiteral("%1 %2").arg(n).arg(name == kNames.end() ? ins : name->second);
    }
    return out.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char** argv)
{
    if (pcscbench::intoRig(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    QString simPath =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("MERVO_SIM");
    if (simPath.isEmpty())
        simPath = QCoreApplication::applicationDirPath() +
                  QStringLiteral("/../tools/mervo-sim/mervo-sim");
    if (!QFileInfo(simPath).isExecutable()) {
        std::printf("mervo-sim not found: %s\n", qPrintable(simPath));
        return 1;
    }
    const QString sle = QStringLiteral("sle4442 customer key ") + QString::fromLatin1(kKey.toHex());
    const Outcome first = firstSession(simPath, sle);
    const Outcome protectedCard = rounds(simPath, sle, true);
    const Outcome i2c = rounds(simPath, QStringLiteral("customer 24C02"), false);
    if (!first.ok || !protectedCard.ok || !i2c.ok) {
        std::printf("failed: a write did not succeed (SLE4442 first session %d, rounds %d; 24C02 "
                    "%d)\n",
                    first.ok, protectedCard.ok, i2c.ok);
        return 1;
    }
    std::printf("Full customer card write (every field, the 8 points records) and its check, "
                "mervo-karta's card session, pcscd's virtual reader, mervo-sim --pcsc\n");
    std::printf("SLE4442, the session's first write: %d APDUs (%s)\n", first.total,
                qPrintable(kinds(first)));
    std::printf("  goal: 1 counter read, 1 code, the changed bytes in as few writes as the card "
                "allows (one a field command: its bytes from the first changed to the last), 1 "
                "read-back\n");
    std::printf("SLE4442, a write later in the session: %d APDUs (%s), median of %d: %.2f ms\n",
                protectedCard.total, qPrintable(kinds(protectedCard)), kRounds, protectedCard.ms);
    std::printf("24C02, the same write:               %d APDUs (%s), median of %d: %.2f ms\n",
                i2c.total, qPrintable(kinds(i2c)), kRounds, i2c.ms);
    std::printf("SLE4442 / 24C02: %.2f\n", protectedCard.ms / i2c.ms);
    return 0;
}
