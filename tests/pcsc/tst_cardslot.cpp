// The contract of CardSlot (simulator/cardslot.h), on both slots: the in-process virtual
// reader and the emulated memory card reader mervo-sim plays to PC/SC. Cards in and out, the
// network the cards are made for, service mode where the reader has one, faults in the
// reader's own words (the shape of the words and the counting of calls the same for both), and
// the simulator's command language over the slot.
#include "pcsc/emulator/memorycardreader.h"
#include "pcsc/families/i2cfamily.h"
#include "simulator/simulatorcontrol.h"
#include "simulator/virtualreader.h"

#include <QTest>

#include <memory>

namespace {

constexpr std::uint16_t kNetwork = 7;

// A slot and one call of its reader.
class SlotRig
{
public:
    virtual ~SlotRig() = default;
    [[nodiscard]] virtual CardSlot& slot() = 0;
    // One call of the reader with a card in it: true when it met silence.
    [[nodiscard]] virtual bool callIsSilent() = 0;
    // Whether the reader works in service mode now.
    [[nodiscard]] virtual bool inServiceMode() const = 0;
};

class VirtualRig : public SlotRig
{
public:
    VirtualRig() { m_reader.setNetwork(kNetwork); }
    CardSlot& slot() override { return m_reader; }
    bool callIsSilent() override
    {
        return m_reader.execute(commands::kStatus.number, {}).transportFault == Fault::Kind::Silent;
    }
    bool inServiceMode() const override { return m_reader.serviceMode(); }

private:
    VirtualReader m_reader;
};

class MemoryCardRig : public SlotRig
{
public:
    CardSlot& slot() override { return m_reader; }
    bool callIsSilent() override
    {
        m_reader.powerOn();
        return m_reader.transmit(apdu::selectCardType(i2c::kCardType)).outcome ==
               MemoryCardReader::Outcome::Silent;
    }
    bool inServiceMode() const override { return false; }

private:
    MemoryCardReader m_reader{kNetwork};
};

std::unique_ptr<SlotRig> makeRig(const QString& kind)
{
    if (kind == QLatin1String("memory card"))
        return std::make_unique<MemoryCardRig>();
    return std::make_unique<VirtualRig>();
}

const QStringList kSlots{QStringLiteral("virtual"), QStringLiteral("memory card")};

void slotRows()
{
    QTest::addColumn<QString>("kind");
    for (const QString& s : kSlots)
        QTest::newRow(qPrintable(s)) << s;
}

} // namespace

class TestCardSlot : public QObject
{
    Q_OBJECT

private slots:
    // Empty at first; a card put in is there as it went in; another replaces it; taken out,
    // none. The cards are made for the slot's network.
    void cards_data() { slotRows(); }
    void cards()
    {
        QFETCH(QString, kind);
        const auto rig = makeRig(kind);
        CardSlot& s = rig->slot();
        QVERIFY(!s.cardImage().has_value());
        QCOMPARE(s.cardNetwork(), kNetwork);
        s.insertImage(QByteArray(256, 'a'));
        QCOMPARE(s.cardImage(), std::optional(QByteArray(256, 'a')));
        s.insertImage(QByteArray(2048, 'b'));
        QCOMPARE(s.cardImage(), std::optional(QByteArray(2048, 'b')));
        s.removeCard();
        QVERIFY(!s.cardImage().has_value());
    }

    // A card with a security code: the emulated reader takes it and gives it back as it went
    // in (its memory the slot's card image), until another card goes in; the virtual reader
    // takes none and keeps its card. A card of another size is refused.
    void protectedCards_data() { slotRows(); }
    void protectedCards()
    {
        QFETCH(QString, kind);
        const auto rig = makeRig(kind);
        CardSlot& s = rig->slot();
        const bool takes = kind == QLatin1String("memory card");
        s.insertImage(QByteArray(256, 'a'));
        ProtectedCard card{QByteArray(256, 'p'), QByteArray("abc"), 2, 0x0000F00F, {}};
        QCOMPARE(s.insertProtected(card), takes);
        QCOMPARE(s.cardImage(), std::optional(takes ? card.image : QByteArray(256, 'a')));
        QCOMPARE(s.protectedCard().has_value(), takes);
        if (takes) {
            QCOMPARE(s.protectedCard()->code, card.code);
            QCOMPARE(s.protectedCard()->tries, 2);
            QCOMPARE(s.protectedCard()->lockedBytes, 0x0000F00FU);
        }
        card.image.chop(1);
        QVERIFY(!s.insertProtected(card));
        QCOMPARE(s.protectedCard().has_value(), takes);
        s.insertImage(QByteArray(256, 'b'));
        QVERIFY(!s.protectedCard());
        QCOMPARE(s.insertProtected({}), false);
    }

    // Service mode: set where the reader has one, refused where it is the station's.
    void serviceMode_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("has");
        QTest::newRow("virtual") << QStringLiteral("virtual") << true;
        QTest::newRow("memory card") << QStringLiteral("memory card") << false;
    }
    void serviceMode()
    {
        QFETCH(QString, kind);
        QFETCH(bool, has);
        const auto rig = makeRig(kind);
        QCOMPARE(rig->slot().setReaderServiceMode(true), has);
        QCOMPARE(rig->inServiceMode(), has);
        QCOMPARE(rig->slot().setReaderServiceMode(false), has);
        QVERIFY(!rig->inServiceMode());
    }

    // Faults: armed in the shared words, met on the NTH call they count (every one for 0),
    // gone when cleared; words of another shape refused alike.
    void faults_data() { slotRows(); }
    void faults()
    {
        QFETCH(QString, kind);
        const auto rig = makeRig(kind);
        CardSlot& s = rig->slot();
        s.insertImage(VirtualReader::imageOf(VirtualReader::sampleCustomerCard(), kNetwork));
        QCOMPARE(s.armFault({"any", "2", "silent"}), QStringLiteral("OK fault armed"));
        QVERIFY(!rig->callIsSilent());
        QVERIFY(rig->callIsSilent());
        QVERIFY(!rig->callIsSilent());
        QCOMPARE(s.armFault({"any", "0", "silent"}), QStringLiteral("OK fault armed"));
        QVERIFY(rig->callIsSilent());
        QVERIFY(rig->callIsSilent());
        s.clearFaults();
        QVERIFY(!rig->callIsSilent());
        QCOMPARE(s.armFault({}), QStringLiteral("ERR bad fault"));
        QCOMPARE(s.armFault({"any", "x", "silent"}), QStringLiteral("ERR bad fault"));
        QCOMPARE(s.armFault({"any", "-1", "silent"}), QStringLiteral("ERR bad fault"));
        QCOMPARE(s.armFault({"any", "1", "silent", "2", "3"}), QStringLiteral("ERR bad fault"));
        QCOMPARE(s.armFault({"any", "1", "loud"}), QStringLiteral("ERR bad fault kind"));
        QCOMPARE(s.armFault({"any", "1", "silent", "2"}), QStringLiteral("ERR bad fault kind"));
        QVERIFY(!rig->callIsSilent());
    }

    // The command language over the slot: the cards it makes are for the slot's network.
    void commandLanguage_data() { slotRows(); }
    void commandLanguage()
    {
        QFETCH(QString, kind);
        const auto rig = makeRig(kind);
        SimulatorControl control(rig->slot());
        QCOMPARE(control.execute(QStringLiteral("insert service")),
                 QStringLiteral("OK inserted service"));
        const VirtualCard card = VirtualReader::cardOf(*rig->slot().cardImage(), kNetwork);
        QCOMPARE(card.format, VirtualCard::Format::Service);
        QVERIFY(card.networkCorrect);
        QCOMPARE(control.execute(QStringLiteral("dump")),
                 QStringLiteral("OK ") + QString::fromLatin1(rig->slot().cardImage()->toHex()));
        QCOMPARE(control.execute(QStringLiteral("remove")), QStringLiteral("OK removed"));
        QVERIFY(!rig->slot().cardImage().has_value());
    }
};

QTEST_GUILESS_MAIN(TestCardSlot)
#include "tst_cardslot.moc"
