// The SLE4442 family over the scripted pcscd (fakepcsc.h) with the emulated card: the family
// by its ATR, the code's session (the key check before anything is presented, the counter read
// first, the code once a card session and again after a card reset, the last try, a run that
// never repeats a refused try), formatting (the order of its writes, the transport code, locked
// bytes), what the card really did, and the trace that never shows a code.
#include "card/bytes.h"
#include "card/cardlayout.h"
#include "card/cardprotection.h"
#include "card/commands.h"
#include "fakepcsc.h"
#include "pcsc/families/pcscport.h"
#include "pcsc/families/sle4442.h"
#include "pcsc/pcsclink.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

using Call = FakePcsc::Call;
using cardlayout::Format;
using cardlayout::Overwrite;
using cardprotection::Key;
using cardprotection::Station;

constexpr std::uint8_t kCom = 4;
const QString kReader = QStringLiteral("Virtual PCD 00 00");
const QByteArray kKeyBytes("0123456789abcdefghijklmnopqrstuv", 32);
const QByteArray kOtherKeyBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32);
const QByteArray kFactory("\xA2\x13\x10\x91", 4);
const int kStart = cardfamily::kSle4442.layoutStart;
const int kNumberAt = kStart + cardlayout::addressOf(commands::Data::CardNumber, 0);

const FamilyCommands& sle()
{
    for (const FamilyCommands* f : cardfamilies::all()) {
        if (f->profile().name == cardfamily::kSle4442.name)
            return *f;
    }
    qFatal("no SLE4442 family");
}

QByteArray blankCard()
{
    QByteArray image(256, '\xFF');
    image.replace(0, kFactory.size(), kFactory);
    return image;
}

// The code a card of `image` has under `key`.
QByteArray codeOf(const QByteArray& keyBytes, const QByteArray& image)
{
    const Key key(keyBytes);
    cardprotection::Code code;
    cardprotection::deriveCode(key, cardprotection::identityIn(image), code);
    return code.bytes().toByteArray();
}

std::shared_ptr<Station> stationWith(const QByteArray& keyBytes)
{
    auto s = std::make_shared<Station>();
    if (!keyBytes.isEmpty())
        s->key.emplace(keyBytes);
    return s;
}

struct SleRig
{
    SleRig() : reader(pcsc.addReader(kReader, sle())) { relink(stationWith(kKeyBytes)); }

    // A new link (a new run) with `s`.
    void relink(std::shared_ptr<Station> s)
    {
        station = std::move(s);
        auto memory = std::make_unique<PcscCardMemory>(pcsc, cardfamilies::all());
        link = std::make_unique<PcscLink>(pcsc, std::move(memory),
                                          PcscLink::Bindings{{kCom, kReader}});
        link->setStation(station);
        link->setApduObserver([this](const QString& line) { trace << line; });
    }
    // The card `image` put in, with its code, its tries left and its locked bytes.
    void insert(const QByteArray& image, const QByteArray& code = "\xFF\xFF\xFF", int tries = 3,
                std::uint32_t locked = 0x0F)
    {
        QVERIFY(reader.slot.insertProtected({image, code, tries, locked, {}}));
    }
    // The card as it stands: its code, tries and locked bytes.
    [[nodiscard]] ProtectedCard chip() const { return reader.slot.protectedCard().value(); }
    // The codes presented to the card since it went in.
    [[nodiscard]] int presented() const { return reader.slot.counts.code; }
    [[nodiscard]] QByteArray card() const { return reader.slot.cardImage().value_or(QByteArray()); }
    [[nodiscard]] KodBledu open() { return link->iInitializePort(kCom, 19200, 2, 2); }
    [[nodiscard]] KodBledu format(Overwrite overwrite = Overwrite::BlankOnly)
    {
        found = {};
        return link->formatCard(Format::Customer, overwrite, found);
    }
    [[nodiscard]] KodBledu writeNumber(const QByteArray& number)
    {
        return commands::run(*link, commands::kWriteCardNumber, number);
    }
    [[nodiscard]] KodBledu readNumber(QByteArray& number)
    {
        return commands::run(*link, commands::kReadCardNumber, {}, &number);
    }
    [[nodiscard]] int status()
    {
        QByteArray s;
        const KodBledu code = commands::run(*link, commands::kStatus, {}, &s);
        return code == 0 ? std::uint8_t(s.at(0)) : -int(code);
    }
    // The APDU lines sent starting with `start` ("FF 20").
    [[nodiscard]] QStringList sent(const QString& start) const
    {
        return trace.filter(QRegularExpression(QStringLiteral("^APDU wysłano ") + start));
    }
    // A formatted card of the station's key, and its code; the trace and the counts afresh.
    QByteArray formatted()
    {
        insert(blankCard());
        if (open() != 0 || format() != 0)
            return {};
        const QByteArray image = card();
        trace.clear();
        return image;
    }

    FakePcsc pcsc;
    FakePcsc::Reader& reader;
    std::shared_ptr<Station> station;
    std::unique_ptr<PcscLink> link;
    cardlayout::Found found;
    QStringList trace;
};

const QByteArray kNumber("\x07\x06\x05\x04\x03", 5);

} // namespace

class TestSle4442 : public QObject
{
    Q_OBJECT

private slots:
    // The family from the ATR the reader reports, either of the two; a card of an ATR no family
    // claims is probed for the I²C family only, and an SLE4442 refuses that card type: never
    // taken for a protected card, no code, nothing written; unless the port's binding names the
    // family ("pcsc@sle4442").
    void familyByAtr_data()
    {
        QTest::addColumn<QByteArray>("atr");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("taken");
        const QByteArray unknown("\x3B\x02\x14\x50", 4);
        QTest::newRow("3B 04 A2 13 10 91")
            << QByteArray("\x3B\x04\xA2\x13\x10\x91", 6) << false << true;
        QTest::newRow("3B 04 92 23 10 91")
            << QByteArray("\x3B\x04\x92\x23\x10\x91", 6) << false << true;
        QTest::newRow("unknown") << unknown << false << false;
        QTest::newRow("unknown, the family named") << unknown << true << true;
    }
    void familyByAtr()
    {
        QFETCH(QByteArray, atr);
        QFETCH(bool, named);
        QFETCH(bool, taken);
        SleRig r;
        const QByteArray image = r.formatted();
        QVERIFY(!image.isEmpty());
        r.relink(stationWith(kKeyBytes));
        if (named)
            r.link->setPortFamilies({{kCom, pcscNamedFamily(QStringLiteral("pcsc@sle4442"))}});
        r.reader.atr = atr;
        QCOMPARE(r.open(), KodBledu(0));
        QCOMPARE(r.status(), taken ? 0x43 : -int(kCodeCardRejected));
        QCOMPARE(r.sent(QStringLiteral("FF A4 00 00 01 06")).size(), taken ? 1 : 0);
        const int presented = r.presented();
        QCOMPARE(r.writeNumber(kNumber), taken ? KodBledu(0) : kCodeCardRejected);
        QCOMPARE(r.presented(), presented + (taken ? 1 : 0));
        if (!taken)
            QCOMPARE(r.card(), image);
    }

    // A blank card formatted with the station's key: the transport code (FF FF FF, or the
    // station's own transport code), then the identity and the key check, the code changed to
    // the one of that identity, the items, the header last; the code never in the trace, nor
    // the code bytes after the counter.
    void formatBlank_data()
    {
        QTest::addColumn<QByteArray>("transport");
        QTest::addColumn<QByteArray>("stationTransport");
        QTest::newRow("FF FF FF") << QByteArray("\xFF\xFF\xFF") << QByteArray();
        QTest::newRow("another, given") << QByteArray("\x12\x34\x56") << QByteArray("\x12\x34\x56");
    }
    void formatBlank()
    {
        QFETCH(QByteArray, transport);
        QFETCH(QByteArray, stationTransport);
        SleRig r;
        if (!stationTransport.isEmpty())
            r.station->transportCode.assign(stationTransport);
        r.insert(blankCard(), transport);
        QCOMPARE(r.open(), KodBledu(0));
        QCOMPARE(r.status(), 0x01);
        QCOMPARE(r.format(), KodBledu(0));
        const QByteArray image = r.card();
        QCOMPARE(image.left(4), kFactory);
        QVERIFY(!cardprotection::identityIn(image).isEmpty());
        QVERIFY(cardprotection::keyFits(Key(kKeyBytes), image));
        QCOMPARE(r.chip().code, codeOf(kKeyBytes, image));
        QCOMPARE(r.chip().tries, 3);
        QCOMPARE(r.presented(), 1);
        QCOMPARE(image.mid(kStart, 240),
                 cardlayout::formattedImage({Format::Customer, 0}).left(240));
        QCOMPARE(r.status(), 0x43);

        // The order: counter, transport code, identity and key check, code change, items,
        // header last (its version byte).
        const QStringList& t = r.trace;
        const auto at = [&t](const QString& start) {
            return t.indexOf(QRegularExpression(QStringLiteral("^APDU wysłano ") + start + ".*"));
        };
        const QStringList writes = r.sent(QStringLiteral("FF D0"));
        QVERIFY(at("FF B1") < at("FF 20"));
        QVERIFY(at("FF 20") < at("FF D0 00 0[4-9A-F]"));
        QVERIFY(at("FF D0 00 0[4-9A-F]") < at("FF D2"));
        QVERIFY(at("FF D2") < at("FF D0 00 20"));
        QVERIFY(writes.last().startsWith(QStringLiteral("APDU wysłano FF D0 00 14")));
        QCOMPARE(r.sent("FF 20"),
                 QStringList{"APDU wysłano FF 20 00 00 03 ** ** ** odebrano 90 07"});
        QCOMPARE(r.sent("FF D2"),
                 QStringList{"APDU wysłano FF D2 00 01 03 ** ** ** odebrano 90 00"});
        const QString all = t.join(u'\n');
        QVERIFY(!all.contains(bytes::hex(r.chip().code)));
        if (!stationTransport.isEmpty()) // FF FF FF is what a blank card reads anyway
            QVERIFY(!all.contains(bytes::hex(transport)));
        for (const QString& line : r.sent("FF B1"))
            QVERIFY2(line.contains(
                         QRegularExpression("odebrano [0-9A-F]{2} \\*\\* \\*\\* \\*\\* 90 00$")),
                     qPrintable(line));
    }

    // Formatting a card that carries an identity again (--nadpisz): opened with its own code;
    // with another station's key, or none, refused before anything is presented or written.
    void formatAgain_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<KodBledu>("code");
        QTest::newRow("the card's key") << kKeyBytes << KodBledu(0);
        QTest::newRow("another key") << kOtherKeyBytes << kCodeWrongKey;
        QTest::newRow("no key") << QByteArray() << kCodeKeyNeeded;
    }
    void formatAgain()
    {
        QFETCH(QByteArray, key);
        QFETCH(KodBledu, code);
        SleRig r;
        const QByteArray image = r.formatted();
        QVERIFY(!image.isEmpty());
        r.relink(stationWith(key));
        r.insert(image, codeOf(kKeyBytes, image));
        QCOMPARE(r.open(), KodBledu(0));
        QCOMPARE(r.format(Overwrite::Anything), code);
        QCOMPARE(r.presented(), code == 0 ? 1 : 0);
        QCOMPARE(cardprotection::identityIn(r.card()), cardprotection::identityIn(image));
        QCOMPARE(r.chip().code, codeOf(kKeyBytes, image));
        QCOMPARE(r.chip().tries, 3);
        if (code != 0)
            QCOMPARE(r.card(), image);
    }

    // A blank card whose transport code is not the station's: refused with the tries it has
    // left, nothing written; in the same run no second try.
    void wrongTransportCode()
    {
        SleRig r;
        r.insert(blankCard(), "\x12\x34\x56");
        QCOMPARE(r.open(), KodBledu(0));
        QCOMPARE(r.format(), kCodeCodeRefused2);
        QCOMPARE(r.card(), blankCard());
        QCOMPARE(r.presented(), 1);
        QCOMPARE(r.format(), kCodeCodeRefused2);
        QCOMPARE(r.presented(), 1);
        QCOMPARE(r.card(), blankCard());
    }

    // Writing a formatted card: the key check first (another key, or none, costs no try and
    // writes nothing; reading needs no key), the counter read, the code once a card session;
    // with two tries left written, the tries back to three; one try left only when the station
    // may make it; no try left: read only.
    void writeRules_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("tries");
        QTest::addColumn<bool>("lastTry");
        QTest::addColumn<KodBledu>("code");
        QTest::addColumn<int>("presented");
        QTest::addColumn<int>("triesAfter");
        QTest::newRow("right key") << kKeyBytes << 3 << false << KodBledu(0) << 1 << 3;
        QTest::newRow("two tries left") << kKeyBytes << 2 << false << KodBledu(0) << 1 << 3;
        QTest::newRow("one try left") << kKeyBytes << 1 << false << kCodeLastTry << 0 << 1;
        QTest::newRow("one try left, the last try")
            << kKeyBytes << 1 << true << KodBledu(0) << 1 << 3;
        QTest::newRow("locked card") << kKeyBytes << 0 << true << kCodeCardLocked << 0 << 0;
        QTest::newRow("another key") << kOtherKeyBytes << 3 << false << kCodeWrongKey << 0 << 3;
        QTest::newRow("another key, one try")
            << kOtherKeyBytes << 1 << true << kCodeWrongKey << 0 << 1;
        QTest::newRow("no key") << QByteArray() << 3 << false << kCodeKeyNeeded << 0 << 3;
    }
    void writeRules()
    {
        QFETCH(QByteArray, key);
        QFETCH(int, tries);
        QFETCH(bool, lastTry);
        QFETCH(KodBledu, code);
        QFETCH(int, presented);
        QFETCH(int, triesAfter);
        SleRig r;
        const QByteArray image = r.formatted();
        QVERIFY(!image.isEmpty());
        auto station = stationWith(key);
        station->lastTry = lastTry;
        r.relink(station);
        r.insert(image, codeOf(kKeyBytes, image), tries);
        QCOMPARE(r.open(), KodBledu(0));
        QCOMPARE(r.status(), 0x43);
        CardInfo info;
        QCOMPARE(r.link->readCardInfo(info), KodBledu(0));
        QVERIFY(info.codeProtected);
        QCOMPARE(info.triesLeft, tries);
        QCOMPARE(info.identity, cardprotection::identityIn(image));
        QCOMPARE(info.key, key.isEmpty()      ? CardInfo::Key::NotGiven
                           : key == kKeyBytes ? CardInfo::Key::Fits
                                              : CardInfo::Key::DoesNotFit);
        QCOMPARE(info.lockedBytes, std::uint32_t{0x0F});

        QCOMPARE(r.writeNumber(kNumber), code);
        QCOMPARE(r.writeNumber(QByteArray("\x01\x02\x03\x04\x05", 5)), code);
        QCOMPARE(r.presented(), presented);
        QCOMPARE(r.chip().tries, triesAfter);
        QByteArray number;
        QCOMPARE(r.readNumber(number), KodBledu(0));
        QCOMPARE(number,
                 code == 0 ? QByteArray("\x01\x02\x03\x04\x05", 5) : image.mid(kNumberAt, 5));
        if (code != 0)
            QCOMPARE(r.card(), image);
        QVERIFY(r.sent("FF 20").isEmpty() || r.trace.indexOf(r.sent("FF B1").first()) <
                                                 r.trace.indexOf(r.sent("FF 20").first()));
    }

    // A code refused: the tries it left said, nothing written, and in the same run no second
    // try, on this card session or the next.
    void refusedCode()
    {
        SleRig r;
        const QByteArray image = r.formatted();
        r.insert(image, "\x00\x00\x00", 3);
        QCOMPARE(r.open(), KodBledu(0));
        QCOMPARE(r.writeNumber(kNumber), kCodeCodeRefused2);
        QCOMPARE(r.presented(), 1);
        QCOMPARE(r.writeNumber(kNumber), kCodeCodeRefused2);
        r.link->UnInitializePort();
        QCOMPARE(r.open(), KodBledu(0));
        QCOMPARE(r.writeNumber(kNumber), kCodeCodeRefused2);
        QCOMPARE(r.presented(), 1);
        QCOMPARE(r.card(), image);
    }

    // A card reset between the code and the writes: the session set up anew, the counter read
    // and the code presented again before the write goes.
    void resetBetweenCodeAndWrites()
    {
        SleRig r;
        const QByteArray image = r.formatted();
        r.insert(image, codeOf(kKeyBytes, image));
        QCOMPARE(r.open(), KodBledu(0));
        QCOMPARE(r.status(), 0x43);
        QCOMPARE(r.writeNumber(kNumber), KodBledu(0));
        QCOMPARE(r.presented(), 1);
        // The reader resets the card before the next write: the code it had is gone.
        r.reader.slot.reset();
        r.pcsc.fail(Call::Transmit, SCARD_W_RESET_CARD, 1);
        const QByteArray other("\x01\x01\x01\x01\x01", 5);
        QCOMPARE(r.writeNumber(other), KodBledu(0));
        QCOMPARE(r.presented(), 2);
        QCOMPARE(r.sent("FF B1").size(), 2);
        QCOMPARE(r.card().mid(kNumberAt, 5), other);
        QCOMPARE(r.chip().tries, 3);
    }

    // A write the card does not carry out is answered 90 00: the bytes written are read back
    // at the first read of them (the check after a write), all in one read, and the card reads
    // as it is; until then no read-back and no reading in again.
    void writeRefusedSilently()
    {
        SleRig r;
        const QByteArray image = r.formatted();
        r.insert(image, codeOf(kKeyBytes, image));
        QCOMPARE(r.open(), KodBledu(0));
        QCOMPARE(r.writeNumber(kNumber), KodBledu(0));
        // The card answers the next write 90 00 and does not carry it out.
        r.reader.slot.injectFault({.kind = ApduFault::Kind::Status,
                                   .target = ApduKind::Write,
                                   .nthCall = 1,
                                   .sw = apdu::kOk});
        const QByteArray date("991231", 6);
        QCOMPARE(commands::run(*r.link, commands::kWriteExpiryDate, date), KodBledu(0));
        QCOMPARE(r.sent("FF B0").size(), 2); // the card read in when it was first looked at
        QByteArray number;
        QCOMPARE(r.readNumber(number), KodBledu(0));
        QCOMPARE(number, kNumber);
        QCOMPARE(r.sent("FF B0").size(), 3);
        // From the number's first byte to the last byte of the date sent that differed.
        QVERIFY2(r.sent("FF B0").last().startsWith(QStringLiteral("APDU wysłano FF B0 00 20 0D")),
                 qPrintable(r.sent("FF B0").last()));
        QByteArray read;
        QCOMPARE(commands::run(*r.link, commands::kReadExpiryDate, {}, &read), KodBledu(0));
        QCOMPARE(read, image.mid(kStart + cardlayout::addressOf(commands::Data::ExpiryDate, 0), 6));
        QCOMPARE(r.sent("FF B0").size(), 3);
    }

    // The card pulled out after the code went: 50; put back, the counter is read again; when
    // it shows the same tries the code goes again, when it shows fewer (a try spent while no
    // answer came) that counts as a refused try and none is made in this run.
    void pulledAfterCode_data()
    {
        QTest::addColumn<int>("triesBack");
        QTest::addColumn<KodBledu>("code");
        QTest::newRow("tries as before") << 3 << KodBledu(0);
        QTest::newRow("a try gone") << 2 << kCodeCodeRefused2;
    }
    void pulledAfterCode()
    {
        QFETCH(int, triesBack);
        QFETCH(KodBledu, code);
        SleRig r;
        const QByteArray image = r.formatted();
        const QByteArray cardCode = codeOf(kKeyBytes, image);
        r.insert(image, cardCode);
        QCOMPARE(r.open(), KodBledu(0));
        QCOMPARE(r.status(), 0x43);
        r.reader.slot.injectFault(
            {.kind = ApduFault::Kind::Pull, .target = ApduKind::Write, .nthCall = 1});
        QCOMPARE(r.writeNumber(kNumber), kCodeNoCard);
        r.insert(image, cardCode, triesBack);
        QCOMPARE(r.status(), 0x43);
        QCOMPARE(r.writeNumber(kNumber), code);
        QCOMPARE(r.presented(), code == 0 ? 1 : 0);
        QCOMPARE(r.card().mid(kNumberAt, 5), code == 0 ? kNumber : image.mid(kNumberAt, 5));
    }

    // Pulled out in the middle of formatting, after the code was changed: put back, the card
    // carries its identity and is opened with its own code; formatting again makes it whole.
    void pulledMidFormat()
    {
        SleRig r;
        r.insert(blankCard());
        QCOMPARE(r.open(), KodBledu(0));
        QCOMPARE(r.status(), 0x01);
        // The identity's write, then the first of the items.
        r.reader.slot.injectFault(
            {.kind = ApduFault::Kind::Pull, .target = ApduKind::Write, .nthCall = 3});
        QCOMPARE(r.format(), kCodeNoCard);
        const QByteArray torn = r.card();
        const QByteArray identity = cardprotection::identityIn(torn);
        QVERIFY(!identity.isEmpty());
        const QByteArray code = r.chip().code;
        QCOMPARE(code, codeOf(kKeyBytes, torn));
        r.insert(torn, code);
        QCOMPARE(r.status(), 0x01);
        QCOMPARE(r.format(), KodBledu(0));
        QCOMPARE(r.presented(), 1);
        QCOMPARE(cardprotection::identityIn(r.card()), identity);
        QCOMPARE(r.chip().code, code);
        QCOMPARE(r.status(), 0x43);
    }

    // Locked bytes where formatting writes refuse the card before anything is presented or
    // written, the locked ones named; --nadpisz on a card whose header is locked too. With
    // lockFormatted the identity, key check and header are locked once the card holds them.
    void lockedBytes()
    {
        SleRig r;
        r.insert(blankCard(), "\xFF\xFF\xFF", 3, 0x0F | 1U << 20);
        QCOMPARE(r.open(), KodBledu(0));
        QCOMPARE(r.format(), kCodeLockedBytes);
        QCOMPARE(r.found.lockedBytes, std::uint32_t{1} << 20);
        QCOMPARE(r.presented(), 0);
        QCOMPARE(r.card(), blankCard());

        SleRig locking;
        auto station = stationWith(kKeyBytes);
        station->lockFormatted = true;
        locking.relink(station);
        locking.insert(blankCard());
        QCOMPARE(locking.open(), KodBledu(0));
        QCOMPARE(locking.format(), KodBledu(0));
        QCOMPARE(locking.chip().lockedBytes, 0xFFFFFFFFU);
        QCOMPARE(locking.format(Overwrite::Anything), kCodeLockedBytes);
        QCOMPARE(locking.found.lockedBytes, 0xFFFF0000U);
        QCOMPARE(locking.status(), 0x43);
    }
};

QTEST_GUILESS_MAIN(TestSle4442)
#include "tst_sle4442.moc"
