// The SLE4442 in the emulated reader of the ACR38 family, in the process: what the chip does
// that the reader cannot tell (a write without the code or to a locked byte not done and
// answered 90 00, the counter's bit cleared before the comparison, three tries again after a
// right code, locked for ever after three wrong ones, the code gone at every select, reset and
// power-up), its memories read out, its ATR, the emulator's faults on it, and the words of the
// command language that make it.
#include "pcsc/emulator/memorycardreader.h"
#include "pcsc/emulator/sle4442chip.h"
#include "pcsc/families/apdu.h"

#include "card/cardprotection.h"
#include "simulator/protectedwords.h"
#include "simulator/simulatorcontrol.h"
#include "simulator/virtualreader.h"

#include <QTest>

namespace {

constexpr std::uint16_t kOk = apdu::kOk;

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

// A reader under the command language, an SLE4442 of `words` put in and powered.
struct Rig
{
    // A refused insert is only printed as a warning. The constructor then powers up regardless, so
    // a mistyped card shows up in the checks that follow.
    explicit Rig(const QString& words = QStringLiteral("sle4442"))
    {
        const QString answer = control.execute(QStringLiteral("insert ") + words);
        if (!answer.startsWith(QLatin1String("OK")))
            qWarning("%s", qPrintable(answer));
        reader.powerOn();
    }
    // Only the bytes are handed on. Tests that care whether the card was pulled or stayed silent
    // call reader.transmit() themselves and look at the outcome.
    QByteArray send(const QByteArray& command) { return reader.transmit(command).bytes; }
    std::uint16_t sw(const QByteArray& command) { return apdu::statusWord(send(command)); }
    // Needs a card in the reader, because the result of cardImage() is dereferenced unchecked. The
    // array comes back by value, so a copy taken before a script is a true snapshot to compare
    // with afterwards.
    [[nodiscard]] QByteArray memory() const { return *reader.cardImage(); }
    // Needs an SLE4442 in the reader. It looks at the emulated card directly and sends no APDU, so
    // asking cannot disturb the state under test.
    [[nodiscard]] int tries() const { return reader.protectedCard()->tries; }

    // One step of a script: select, code HEX6, write AA HEX, lock AA HEX, change HEX6, reset,
    // power. Every APDU's answer begins with 90; the last one is kept.
    void step(const QString& line)
    {
        // The line must hold at least one word, since the verb is read with at(0).
        const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
        const QString& verb = w.at(0);
        // Arguments are hex throughout: arg() gives bytes, at() gives the address, so "write 40
        // AB" writes AB to byte 0x40, which is 64.
        const auto arg = [&w](int i) { return QByteArray::fromHex(w.at(i).toLatin1()); };
        const auto at = [&w]() { return w.at(1).toInt(nullptr, 16); };
        // Reset and power send no APDU and return early, so `last` still holds the answer to the
        // APDU before them.
        if (verb == QLatin1String("reset")) {
            reader.reset();
            return;
        }
        if (verb == QLatin1String("power")) {
            reader.powerOff();
            reader.powerOn();
            return;
        }
        QByteArray command;
        if (verb == QLatin1String("select"))
            command = apdu::selectCardType(sle4442::kCardType);
        else if (verb == QLatin1String("code"))
            command = apdu::command(sle4442::kPresentCode, 0, arg(1), 3);
        else if (verb == QLatin1String("write"))
            command = apdu::write(at(), arg(2));
        else if (verb == QLatin1String("lock"))
            command = apdu::command(sle4442::kWriteProtection, at(), arg(2), int(arg(2).size()));
        else if (verb == QLatin1String("change"))
            command = apdu::command(sle4442::kChangeCode, sle4442::kChangeCodeP1P2, arg(1), 3);
        // Only the first status byte is checked, the second from the end. A wrong code answered 90
        // 03 therefore passes and the script goes on. The cast matters where char is signed: 0x90
        // would otherwise compare as a negative number. A failed check returns from step() alone,
        // so run() still carries out the remaining steps.
        last = send(command);
        QVERIFY2(last.size() >= 2 && std::uint8_t(last.at(last.size() - 2)) == 0x90,
                 qPrintable(line + QLatin1String(": ") + QString::fromLatin1(last.toHex())));
    }
    void run(const QString& script)
    {
        // An empty script runs no step at all. faults() relies on this for its rows of a single
        // step, where nothing is left once the last step is taken off.
        for (const QString& s : script.split(u';', Qt::SkipEmptyParts))
            step(s.trimmed());
    }

    // The reader must be declared before the control, which is built on it: members are
    // initialised in the order of declaration and destroyed in reverse.
    MemoryCardReader reader;
    SimulatorControl control{reader};
    QByteArray last;
};

// The four bytes are the counter followed by the three code bytes.
const QByteArray kReadCounter = apdu::command(sle4442::kReadCounter, 0, {}, 4);
// The four bytes hold 32 bits, one for each of the bytes 0 to 31. Bytes above those have no
// protection bit.
const QByteArray kReadProtection = apdu::command(sle4442::kReadProtection, 0, {}, 4);

} // namespace

// Each test builds its own reader and control, so no card, code or counter carries over from one
// row to the next.
class TestSle4442Chip : public QObject
{
    Q_OBJECT

private slots:
    // A script of APDUs ending in a write: whether the write was done (every answer 90 00
    // either way), and the tries left afterwards.
    void writes_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("tries");
        // A blank card has the code FFFFFF and three tries unless further words say otherwise; the
        // rows below count on both.
        const QString blank = QStringLiteral("sle4442 blank");
        QTest::newRow("no code") << blank << "select; write 40 AB" << false << 3;
        QTest::newRow("transport code") << blank << "select; code FFFFFF; write 40 AB" << true << 3;
        QTest::newRow("wrong code") << blank << "select; code 000000; write 40 AB" << false << 2;
        // The tries stay at 3 because the right code had filled the counter. Only the permission
        // to write is lost, and the write is still answered 90 00.
        QTest::newRow("select again after the code")
            << blank << "select; code FFFFFF; select; write 40 AB" << false << 3;
        QTest::newRow("reset after the code")
            << blank << "select; code FFFFFF; reset; select; write 40 AB" << false << 3;
        QTest::newRow("power down and up after the code")
            << blank << "select; code FFFFFF; power; select; write 40 AB" << false << 3;
        // The wrong code costs a try, 3 to 2, and also takes away what the right one had opened.
        QTest::newRow("a wrong code after the right one")
            << blank << "select; code FFFFFF; code 000000; write 40 AB" << false << 2;
        // The tries go 3, 2, 1 and then back to 3 with the right code.
        QTest::newRow("right after two wrong: three tries again")
            << blank << "select; code 000000; code 000001; code FFFFFF; write 40 AB" << true << 3;
        // The fourth code is the right one, but with the counter at 0 it neither opens the card
        // nor gives tries back.
        QTest::newRow("three wrong: locked for ever")
            << blank << "select; code 000000; code 000001; code 000002; code FFFFFF; write 40 AB"
            << false << 0;
        QTest::newRow("a card with no tries left")
            << "sle4442 blank tries 0"
            << "select; code FFFFFF; write 40 AB" << false << 0;
        // One try is enough: the right code on it brings the counter from 1 back to 3.
        QTest::newRow("the last try, right") << "sle4442 blank tries 1"
                                             << "select; code FFFFFF; write 40 AB" << true << 3;
        QTest::newRow("the last try, wrong") << "sle4442 blank tries 1"
                                             << "select; code 000000; write 40 AB" << false << 0;
        QTest::newRow("another transport code, FF FF FF presented")
            << "sle4442 blank code 1A2B3C"
            << "select; code FFFFFF; write 40 AB" << false << 2;
        QTest::newRow("another transport code") << "sle4442 blank code 1A2B3C"
                                                << "select; code 1A2B3C; write 40 AB" << true << 3;
        // Bit n of the mask stands for byte n: 00010000 has bit 16 set, which is byte 0x10, the
        // one written.
        QTest::newRow("a locked byte") << "sle4442 blank locked 00010000"
                                       << "select; code FFFFFF; write 10 AB" << false << 3;
        // No "locked" word is given here: bytes 0 to 3 are locked on every SLE4442 the tests make,
        // as the mask 0000000f in the dump of a blank card shows.
        QTest::newRow("the chip's header")
            << blank << "select; code FFFFFF; write 00 AB" << false << 3;
        // The full mask covers bytes 0 to 31. Address 0x20 is byte 32, the first one past it, so
        // the write is done.
        QTest::newRow("byte 32, never lockable") << "sle4442 blank locked FFFFFFFF"
                                                 << "select; code FFFFFF; write 20 AB" << true << 3;
        QTest::newRow("code changed, the new one after a reset")
            << blank
            << "select; code FFFFFF; change 123456; reset; select; code 123456; write 40 AB" << true
            << 3;
        // The old code is now simply a wrong one and costs a try, 3 to 2.
        QTest::newRow("code changed, the old one after a reset")
            << blank
            << "select; code FFFFFF; change 123456; reset; select; code FFFFFF; write 40 AB"
            << false << 2;
        // The change is answered 90 like the rest but not done. The card's code is still FFFFFF,
        // so presenting 123456 counts as wrong and leaves 2 tries.
        QTest::newRow("code change without the code not done")
            << blank << "select; change 123456; code 123456; write 40 AB" << false << 2;
        // The lock comes before the code and has no effect, which the later write to the same byte
        // proves by succeeding.
        QTest::newRow("write protection without the code not done")
            << blank << "select; lock 10 FF; code FFFFFF; write 10 AB" << true << 3;
        // A blank byte holds FF, and the lock carries FF too. The two agree, so byte 0x10 is
        // locked and the write after it is not done.
        QTest::newRow("write protection with the code")
            << blank << "select; code FFFFFF; lock 10 FF; write 10 AB" << false << 3;
        // Here the lock carries 00 while the byte holds FF. Without agreement the byte stays
        // writable.
        QTest::newRow("write protection with data the byte does not hold not done")
            << blank << "select; code FFFFFF; lock 10 00; write 10 AB" << true << 3;
    }
    void writes()
    {
        QFETCH(QString, card);
        QFETCH(QString, script);
        QFETCH(bool, done);
        QFETCH(int, tries);
        Rig r(card);
        // Taken before the script runs, so that every byte the script was not meant to touch can
        // be checked as well.
        const QByteArray before = r.memory();
        r.run(script);
        // Each script ends in a write, so `last` is the answer to that write, and it reads 90 00
        // whether or not the byte was changed.
        QCOMPARE(r.last, apdu::answer(kOk));
        // The address is the last word but one of the script: "...; write 40 AB" gives "40", that
        // is 0x40. A new row must therefore end in a write of this form.
        const int address = script.section(u' ', -2, -2).toInt(nullptr, 16);
        // AB is neither the FF of a blank byte nor the first byte of the header, so finding it
        // means that this write put it there.
        QCOMPARE(r.memory().at(address) == '\xAB', done);
        // The whole memory is compared, not just the one byte, so a write that spilled over or a
        // lock or code change that altered the main memory would show.
        QByteArray expected = before;
        if (done)
            expected[address] = '\xAB';
        QCOMPARE(r.memory(), expected);
        QCOMPARE(r.tries(), tries);
        // The same count as the chip reads it out: 3 tries give 07, 2 give 03, 0 give 00. Only the
        // first byte is taken, since the code bytes behind it depend on whether the right code was
        // presented.
        QCOMPARE(r.send(kReadCounter).left(1), QByteArray(1, char(sle4442::counterOf(tries))));
    }

    // A code presented is answered 90 and the counter: 07 taken; 03, 01 wrong; 00 locked.
    void codeAnswers()
    {
        Rig r(QStringLiteral("sle4442 blank code 010203"));
        // Refused before the card type is selected and without costing a try: the first wrong code
        // below is answered 9003, which is 3 tries down to 2.
        QCOMPARE(r.sw(apdu::command(sle4442::kPresentCode, 0, hex("010203"), 3)),
                 apdu::kNotSelected);
        r.run(QStringLiteral("select"));
        // The low byte has one bit for each try left: 07 is three, 03 two, 01 one. The right code
        // in second place refills the counter, so three wrong ones in a row are needed after it.
        // The last entry is the right code on a card already locked, answered 9000 like the try
        // that locked it.
        for (const auto& [code, sw] : {std::pair{"000000", 0x9003},
                                       {"010203", 0x9007},
                                       {"000000", 0x9003},
                                       {"000000", 0x9001},
                                       {"000000", 0x9000},
                                       {"010203", 0x9000}})
            QCOMPARE(r.sw(apdu::command(sle4442::kPresentCode, 0, hex(code), 3)), sw);
        QCOMPARE(r.tries(), 0);
    }

    // The counter's bit is cleared before the comparison: a card pulled out between the two
    // has lost the try, even for the right code; the card comes back as it left.
    void counterBeforeComparison()
    {
        Rig r(QStringLiteral("sle4442 blank tries 2"));
        r.run(QStringLiteral("select"));
        // Armed after the select, for the first code presented from here on.
        QCOMPARE(r.control.execute(QStringLiteral("fault code 1 tear")),
                 QStringLiteral("OK fault armed"));
        const MemoryCardReader::Response torn =
            r.reader.transmit(apdu::command(sle4442::kPresentCode, 0, hex("FFFFFF"), 3));
        // The caller learns only that the card is gone, not that a try went with it.
        QCOMPARE(torn.outcome, MemoryCardReader::Outcome::Pulled);
        QVERIFY(!r.reader.inContact());
        // "again" puts the same card back, with its memory, code and counter as they were, where a
        // plain insert would make a new one.
        QCOMPARE(r.control.execute(QStringLiteral("insert sle4442 again")),
                 QStringLiteral("OK inserted sle4442 again"));
        // Two tries before, one now, although FFFFFF is this card's code.
        QCOMPARE(r.tries(), 1);
        // Contact ended with the pull, so the card is powered and selected anew before the code.
        r.reader.powerOn();
        r.run(QStringLiteral("select; code FFFFFF"));
        QCOMPARE(r.last, hex("9007"));
        QCOMPARE(r.tries(), 3);
    }

    // The counter and the code memory (00h until the code was presented), the protection
    // bits (0: locked) as the chip reads them out.
    void memoriesRead()
    {
        // The mask 0001F000 locks bytes 12 to 16. With the header's bytes 0 to 3 the card's mask
        // is 0001F00F.
        Rig r(QStringLiteral("sle4442 blank code 0A0B0C locked 0001F000 tries 2"));
        r.run(QStringLiteral("select"));
        // Two tries read as 03. The code bytes read as 00 because no right code has been presented
        // yet.
        QCOMPARE(r.send(kReadCounter), hex("03000000") + apdu::answer(kOk));
        // The chip gives the mask inverted and low byte first: 0001F00F becomes FFFE0FF0, which is
        // sent as F0 0F FE FF.
        QCOMPARE(r.send(kReadProtection), hex("F00FFEFF") + apdu::answer(kOk));
        r.run(QStringLiteral("code 0A0B0C"));
        QCOMPARE(r.send(kReadCounter), hex("070A0B0C") + apdu::answer(kOk));
        // Two bytes of data lock bytes 4 and 5, which hold FF on a blank card and so agree with
        // it. The select afterwards drops the code: the code bytes read as 00 again, while the
        // counter stays at 07.
        r.run(QStringLiteral("lock 04 FFFF; select"));
        QCOMPARE(r.send(kReadProtection), hex("C00FFEFF") + apdu::answer(kOk));
        QCOMPARE(r.send(kReadCounter), hex("07000000") + apdu::answer(kOk));
        // 0001F00F with bits 4 and 5 added. The locks outlast the select, as the code does not.
        QCOMPARE(r.reader.protectedCard()->lockedBytes, 0x0001F03FU);
    }

    // Reads need no code; before the card type every command of the card's is refused with
    // 69 85; commands of a wrong shape with their status word; no try spent.
    void statusWords_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("before"); // before the card type was selected
        QTest::addColumn<int>("sw");
        const int notSelected = apdu::kNotSelected;
        QTest::newRow("read, no code") << apdu::read(0, 16) << notSelected << 0x9000;
        // 0xF8 + 16 is 0x108, past the 256 bytes of the memory. The read is refused whole, not
        // shortened.
        QTest::newRow("read past the end") << apdu::read(0xF8, 16) << notSelected << 0x6B00;
        QTest::newRow("read of nothing") << apdu::read(0, 0) << notSelected << 0x6700;
        // One byte would still fit at 0xFF, but the second would not, and neither is written.
        QTest::newRow("write past the end") << apdu::write(0xFF, "ab") << notSelected << 0x6B00;
        QTest::newRow("counter, 3 bytes")
            << apdu::command(sle4442::kReadCounter, 0, {}, 3) << notSelected << 0x6700;
        QTest::newRow("protection bits at 0001")
            << apdu::command(sle4442::kReadProtection, 1, {}, 4) << notSelected << 0x6A80;
        QTest::newRow("a code of 2 bytes")
            << apdu::command(sle4442::kPresentCode, 0, "ab", 2) << notSelected << 0x6700;
        // The data is right in size but the length byte says 4. Nothing is compared, so no try is
        // lost.
        QTest::newRow("a code of 3 bytes, length 4")
            << apdu::command(sle4442::kPresentCode, 0, "abc", 4) << notSelected << 0x6700;
        QTest::newRow("change of code at 0000")
            << apdu::command(sle4442::kChangeCode, 0, "abc", 3) << notSelected << 0x6A80;
        // 0x1F is byte 31, the last with a protection bit, and two bytes would reach byte 32.
        QTest::newRow("write protection past byte 31")
            << apdu::command(sle4442::kWriteProtection, 0x1F, "ab", 2) << notSelected << 0x6B00;
        // From here on both answers are the same: these commands are turned down for what they
        // are, whether or not the card type was selected.
        QTest::newRow("the I2C card type") << apdu::selectCardType(0x01) << 0x6A80 << 0x6A80;
        QTest::newRow("the I2C page size") << apdu::command(0x01, 0, "\x03", 1) << 0x6D00 << 0x6D00;
        // The length is given because the command begins with a zero byte, at which a plain string
        // constructor would stop.
        QTest::newRow("another class") << QByteArray("\x00\xB0\x00\x00\x04", 5) << 0x6E00 << 0x6E00;
        QTest::newRow("shorter than a header") << QByteArray("\xFF\xB0", 2) << 0x6700 << 0x6700;
    }
    void statusWords()
    {
        QFETCH(QByteArray, command);
        QFETCH(int, before);
        QFETCH(int, sw);
        Rig r;
        // The same command is sent twice, before and after the select, so a refused one must leave
        // nothing behind that changes the second answer.
        QCOMPARE(r.sw(command), before);
        r.run(QStringLiteral("select"));
        QCOMPARE(r.sw(command), sw);
        QCOMPARE(r.tries(), 3);
        // All 252 bytes behind the four of the header are still FF, so no refused write was done
        // even in part.
        QCOMPARE(r.memory().mid(4), QByteArray(252, '\xFF'));
    }

    // The ATR: 3B 04 and the chip's header, another header given with it, or any other given
    // as it is over the common header.
    void atr_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QByteArray>("atr");
        QTest::addColumn<QByteArray>("header");
        // The words are appended directly to the kind of card, so a row's words are empty or begin
        // with a space.
        QTest::newRow("common") << "" << hex("3B04A2131091") << hex("A2131091");
        QTest::newRow("another header")
            << " atr 3B0492231091" << hex("3B0492231091") << hex("92231091");
        QTest::newRow("unknown header")
            << " atr 3B0449324332" << hex("3B0449324332") << hex("49324332");
        // This ATR does not have the form 3B 04 and four bytes, so there is no header to take from
        // it and the common one stays.
        QTest::newRow("long") << " atr 3B8F8001804F0CA000000306" << hex("3B8F8001804F0CA000000306")
                              << hex("A2131091");
    }
    void atr()
    {
        QFETCH(QString, words);
        QFETCH(QByteArray, atr);
        QFETCH(QByteArray, header);
        // Both kinds are tried because the content of a customer card must leave the chip's first
        // four bytes alone.
        for (const char* kind : {"blank", "customer"}) {
            Rig r(QStringLiteral("sle4442 ") + QLatin1String(kind) + words);
            QCOMPARE(r.reader.atr(), atr);
            QCOMPARE(r.memory().left(4), header);
            QCOMPARE(r.memory().size(), 256);
        }
    }

    // The emulator's faults on the SLE4442: what the card did and what the counter lost.
    void faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("tries");
        QTest::addColumn<int>("written"); // bytes of "write 40 0102030405" on the card
        using O = MemoryCardReader::Outcome;
        const QString write = QStringLiteral("code FFFFFF; write 40 0102030405");
        // The row's words are the kind of command, which one of that kind to hit, and what
        // happens. A pull strikes before the chip acts, so all three tries remain, unlike the
        // "tear" in counterBeforeComparison().
        QTest::newRow("code pulled: no try spent") << "code 1 pull"
                                                   << "code FFFFFF" << int(O::Pulled) << 3 << 0;
        QTest::newRow("code silent: no try spent") << "code 1 silent"
                                                   << "code FFFFFF" << int(O::Silent) << 3 << 0;
        QTest::newRow("code answered 6F00: no try spent")
            << "code 1 sw 6F00"
            << "code FFFFFF" << int(O::Answered) << 3 << 0;
        QTest::newRow("pulled after the code")
            << "write 1 pull" << write << int(O::Pulled) << 3 << 0;
        // A torn write is done in part: of the five bytes only 01 reaches the card.
        QTest::newRow("torn write: its first byte")
            << "write 1 tear" << write << int(O::Pulled) << 3 << 1;
        // The first write is done in full, five bytes. The second, to the same address, gets the
        // error and must not put 0A0B over them.
        QTest::newRow("second write answered 6581")
            << "write 2 sw 6581" << write + "; write 40 0A0B" << int(O::Answered) << 3 << 5;
        QTest::newRow("change of code pulled")
            << "other 1 pull"
            << "code FFFFFF; change 010203" << int(O::Pulled) << 3 << 0;
    }
    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, script);
        QFETCH(int, outcome);
        QFETCH(int, tries);
        QFETCH(int, written);
        Rig r;
        r.run(QStringLiteral("select"));
        QCOMPARE(r.control.execute(QStringLiteral("fault ") + fault),
                 QStringLiteral("OK fault armed"));
        // The last step meets the fault and is sent by hand below, since step() insists on an
        // answer beginning with 90 and a pulled or silent card gives none.
        QStringList steps = script.split(u';');
        const QString lastStep = steps.takeLast().trimmed();
        r.run(steps.join(u';'));
        QByteArray command;
        if (lastStep.startsWith(QLatin1String("code")))
            command = apdu::command(sle4442::kPresentCode, 0, hex("FFFFFF"), 3);
        else if (lastStep.startsWith(QLatin1String("change")))
            command = apdu::command(sle4442::kChangeCode, 1, hex("010203"), 3);
        else
            command = apdu::write(0x40, QByteArray::fromHex(lastStep.section(u' ', 2).toLatin1()));
        const MemoryCardReader::Response a = r.reader.transmit(command);
        QCOMPARE(int(a.outcome), outcome);
        QCOMPARE(r.tries(), tries);
        // The five bytes are checked in two parts: the first `written` hold the data, the rest are
        // still FF. With 0 or 5 written, one of the comparisons is between empty arrays.
        QCOMPARE(r.memory().mid(0x40, 5).left(written), hex("0102030405").left(written));
        QCOMPARE(r.memory().mid(0x40 + written, 5 - written), QByteArray(5 - written, '\xFF'));
        // The change must not have got through: the card keeps its old code.
        if (lastStep.startsWith(QLatin1String("change")))
            QVERIFY(r.reader.protectedCard()->code == hex("FFFFFF"));
    }

    // A card pulled out after the code comes back with the code to be presented again, and a
    // card reset between the code and the writes takes none of them.
    void backAfterPull()
    {
        Rig r(QStringLiteral("sle4442 blank tries 2"));
        r.run(QStringLiteral("select; code FFFFFF; write 40 01"));
        // "any" hits the next command of whatever kind, here the write to 0x41.
        QCOMPARE(r.control.execute(QStringLiteral("fault any 1 pull")),
                 QStringLiteral("OK fault armed"));
        QCOMPARE(r.reader.transmit(apdu::write(0x41, "\x02")).outcome,
                 MemoryCardReader::Outcome::Pulled);
        QVERIFY(r.control.insert(QStringLiteral("sle4442 again")));
        r.reader.powerOn();
        // Without the code this write is answered 90 00 all the same, so step() lets it pass. Only
        // the memory shows that it was not done.
        r.run(QStringLiteral("select; write 41 02"));
        // 01 was written before the pull and stays. Neither of the two writes of 02 arrived.
        QCOMPARE(r.memory().mid(0x40, 2), hex("01FF"));
        QCOMPARE(r.tries(), 3);
        // This is the control's reset, not the reader's: it keeps the card's memory and sets the
        // counter to the number given.
        QCOMPARE(r.control.execute(QStringLiteral("reset sle4442 again tries 1")),
                 QStringLiteral("OK reset sle4442 again tries 1"));
        QCOMPARE(r.memory().mid(0x40, 2), hex("01FF"));
        QCOMPARE(r.tries(), 1);
    }

    // The words that make an SLE4442, the answers that repeat them (no code or key shown),
    // and the cards they make.
    void words_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        QTest::newRow("bare") << "insert sle4442"
                              << "OK inserted sle4442";
        // The code comes back as ** while tries, mask and ATR are repeated as given.
        QTest::newRow("all") << "insert sle4442 blank code 010203 tries 2 locked 000000FF atr "
                                "3B0492231091"
                             << "OK inserted sle4442 blank code ** tries 2 locked 000000FF atr "
                                "3B0492231091";
        // 64 hex digits make a key of 32 bytes.
        QTest::newRow("customer, key") << "insert sle4442 customer key " + QString(64, u'7')
                                       << "OK inserted sle4442 customer key **";
        // A key belongs to a customer card only, since it is what that card is formatted for.
        QTest::newRow("a key for a blank card")
            << "insert sle4442 blank key " + QString(64, u'7') << "ERR unknown card kind";
        QTest::newRow("reset") << "reset sle4442 customer tries 1"
                               << "OK reset sle4442 customer tries 1";
        // Each of these breaks one rule: a code is exactly three bytes of hex, tries run from 0 to
        // 3, a mask is eight hex digits without 0x, an ATR has whole bytes and more than one of
        // them, and no word comes twice. "again" fails here because the reader is new and has had
        // no card to put back.
        for (const char* bad :
             {"sle4442 full", "sle4442 blank blank", "sle4442 code 0102", "sle4442 code 01020304",
              "sle4442 code 0102GG", "sle4442 tries 4", "sle4442 tries -1", "sle4442 tries",
              "sle4442 locked 0F", "sle4442 locked 0x00000F", "sle4442 atr 3B", "sle4442 atr 3B0",
              "sle4442 blank key 00", "sle4442 tries 1 tries 2", "sle4442 24C02", "sle4442 again"})
            QTest::newRow(bad) << QStringLiteral("insert ") + QLatin1String(bad)
                               << "ERR unknown card kind";
    }
    void words()
    {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        MemoryCardReader reader;
        SimulatorControl control(reader);
        QCOMPARE(control.execute(command), answer);
        // A refused line must leave the reader empty, not holding a half-made card.
        QCOMPARE(reader.protectedCard().has_value(), answer.startsWith(QLatin1String("OK")));
    }

    // The cards made: blank as sold, a customer card on the SLE4442 (formatted for a key: its
    // identity, key check and code of that key), the state of each in the dump, never the code.
    void cardsMade()
    {
        // The same 5 is passed to VirtualReader::imageOf() below, where the images are compared.
        MemoryCardReader reader(5);
        SimulatorControl control(reader);
        QVERIFY(control.insert(QStringLiteral("sle4442 blank")));
        QByteArray blank(256, '\xFF');
        blank.replace(0, 4, protectedwords::kFactoryHeader);
        QCOMPARE(*reader.cardImage(), blank);
        QCOMPARE(reader.protectedCard()->code, QByteArray("\xFF\xFF\xFF", 3));
        // The mask 0000000f is the four header bytes, locked without having been asked for.
        QCOMPARE(control.execute(QStringLiteral("dump")),
                 QStringLiteral("OK ") + QString::fromLatin1(blank.toHex()) +
                     QStringLiteral(" tries 3 locked 0000000f"));
        QCOMPARE(control.execute(QStringLiteral("check-code FFFFFF")),
                 QStringLiteral("OK code matches"));

        const QByteArray keyBytes(32, '\x42');
        QVERIFY(control.insert(QStringLiteral("sle4442 customer locked 0000FFFF key ") +
                               QString::fromLatin1(keyBytes.toHex())));
        const QByteArray card = *reader.cardImage();
        const cardprotection::Key key(keyBytes);
        QVERIFY(cardprotection::keyFits(key, card));
        cardprotection::Code code;
        // The code is derived from the key and the identity found on this very card, so the image
        // has to be read first. The card must have ended up with the same code, though the command
        // never named one.
        cardprotection::deriveCode(key, cardprotection::identityIn(card), code);
        QCOMPARE(reader.protectedCard()->code, code.bytes().toByteArray());
        QVERIFY(!cardprotection::keyFits(cardprotection::Key(QByteArray(32, '\x43')), card));
        // The wallet's customer card from the layout's start.
        VirtualCard wallet = control.wallet();
        // Changed on a local copy; the control's own wallet keeps its format.
        wallet.format = VirtualCard::Format::Customer;
        const QByteArray customer = VirtualReader::imageOf(wallet, 5);
        // The first 16 bytes are left out, which leaves 256 - 16 = 240 to compare. The layout's
        // byte 0 lies at address 16, clear of the chip's header.
        QCOMPARE(card.mid(16), customer.left(240));
        const QString dump = control.execute(QStringLiteral("dump"));
        // The mask given already includes the four header bits, so it comes back unchanged.
        QVERIFY(dump.endsWith(QLatin1String(" tries 3 locked 0000ffff")));
        QVERIFY(!dump.contains(QString::fromLatin1(code.bytes().toByteArray().toHex())));
        QCOMPARE(control.execute(QStringLiteral("check-code FFFFFF")),
                 QStringLiteral("OK code differs"));
        // Two bytes are an error in the command, which is answered differently from a code that
        // does not match.
        QCOMPARE(control.execute(QStringLiteral("check-code FFFF")),
                 QStringLiteral("ERR bad code"));

        // Without a key: no identity, the code as given.
        QVERIFY(control.insert(QStringLiteral("sle4442 customer code 313233")));
        // The identity comes with a key. Without one the card has none, and the code is simply the
        // bytes 31 32 33, "123" in ASCII.
        QVERIFY(cardprotection::identityIn(*reader.cardImage()).isEmpty());
        QCOMPARE(reader.protectedCard()->code, QByteArray("123"));
        // Another card: an I²C one, no SLE4442 left to look at; nothing of it went to the wallet.
        QVERIFY(control.insert(QStringLiteral("customer")));
        QVERIFY(!reader.protectedCard());
        // Equal to the wallet's own image: the SLE4442 cards made above have left no trace in it.
        QCOMPARE(*reader.cardImage(), VirtualReader::imageOf(control.wallet(), 5));
        QCOMPARE(control.execute(QStringLiteral("check-code FFFFFF")),
                 QStringLiteral("ERR no SLE4442 in the reader"));
        QVERIFY(!control.execute(QStringLiteral("dump")).contains(QLatin1String("tries")));
    }

    // The serial reader's slot takes no SLE4442, and keeps its card.
    void virtualReaderRefuses()
    {
        // The same command language runs on a different reader here, so the refusal depends on the
        // reader and not on the words.
        VirtualReader reader;
        SimulatorControl control(reader);
        QVERIFY(control.insert(QStringLiteral("service")));
        const QByteArray before = *reader.cardImage();
        QCOMPARE(control.execute(QStringLiteral("insert sle4442 blank")),
                 QStringLiteral("ERR this reader takes no SLE4442"));
        QCOMPARE(control.execute(QStringLiteral("reset sle4442 blank")),
                 QStringLiteral("ERR this reader takes no SLE4442"));
        // The refusal must come before the old card is taken out, for insert and reset alike.
        QCOMPARE(*reader.cardImage(), before);
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSle4442Chip)
#include "tst_sle4442chip.moc"
