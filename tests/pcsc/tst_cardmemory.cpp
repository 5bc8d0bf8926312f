// The contract of CardMemory (card/cardmemory.h), on every memory: the image held in the
// process, the tests' failing memory, and the PC/SC memory over the scripted pcscd (the card
// an emulated I²C card in its reader). The engine asks cardPresent() before it reads or writes,
// and so do these cases.
#include "card/cardmemory.h"
#include "failingmemory.h"
#include "fakepcsc.h"
#include "pcsc/pcsccardmemory.h"

#include <QTest>

#include <memory>
#include <type_traits>

namespace {

// A memory with the card it stands for.
class MemoryRig
{
public:
    virtual ~MemoryRig() = default;
    [[nodiscard]] virtual CardMemory& memory() = 0;
    virtual void insert(const QByteArray& image) = 0;
    virtual void remove() = 0;
    // What the card in the reader holds; empty without one.
    [[nodiscard]] virtual std::optional<QByteArray> card() const = 0;
    // Makes the reader go away, as far as this memory has one: every access from now on
    // meets it. False for a memory that cannot fail.
    [[nodiscard]] virtual bool breakReader() = 0;
};

// A memory held in the process: the image memory, or the failing one.
template <typename Memory> class InProcessRig : public MemoryRig
{
public:
    CardMemory& memory() override { return m_memory; }
    void insert(const QByteArray& image) override { m_memory.insert(image); }
    void remove() override { m_memory.remove(); }
    std::optional<QByteArray> card() const override { return m_memory.image(); }
    bool breakReader() override
    {
        if constexpr (std::is_same_v<Memory, FailingMemory>)
            m_memory.failFrom(1, kCodeNoCommunication);
        return std::is_same_v<Memory, FailingMemory>;
    }

private:
    Memory m_memory;
};

class PcscRig : public MemoryRig
{
public:
    PcscRig() : m_reader(m_pcsc.addReader(QStringLiteral("Virtual PCD 00 00")))
    {
        (void)m_memory.open(m_context, m_reader.name);
    }
    CardMemory& memory() override { return m_memory; }
    void insert(const QByteArray& image) override { m_reader.slot.insertImage(image); }
    void remove() override { m_reader.slot.removeCard(); }
    std::optional<QByteArray> card() const override { return m_reader.slot.cardImage(); }
    bool breakReader() override
    {
        m_pcsc.setRunning(false);
        return true;
    }

private:
    FakePcsc m_pcsc;
    FakePcsc::Reader& m_reader;
    PcscContext m_context{m_pcsc};
    PcscCardMemory m_memory{m_pcsc, cardfamilies::all()};
};

std::unique_ptr<MemoryRig> makeRig(const QString& kind)
{
    if (kind == QLatin1String("failing"))
        return std::make_unique<InProcessRig<FailingMemory>>();
    if (kind == QLatin1String("pcsc"))
        return std::make_unique<PcscRig>();
    return std::make_unique<InProcessRig<ImageMemory>>();
}

const QStringList kMemories{QStringLiteral("image"), QStringLiteral("failing"),
                            QStringLiteral("pcsc")};

void memoryRows()
{
    QTest::addColumn<QString>("kind");
    for (const QString& m : kMemories)
        QTest::newRow(qPrintable(m)) << m;
}

// A blank 24C16 with a few bytes of its own.
QByteArray cardBytes(char mark = 'A')
{
    QByteArray image(2048, '\xFF');
    image.replace(0x100, 4, QByteArray(4, mark));
    return image;
}

// Puts `image` in the reader and lets the memory see it, as the next operation does.
[[nodiscard]] bool takeCard(MemoryRig& rig, const QByteArray& image = cardBytes())
{
    rig.insert(image);
    rig.memory().beginOperation();
    bool present = false;
    return rig.memory().cardPresent(present) == 0 && present;
}

} // namespace

class TestCardMemory : public QObject
{
    Q_OBJECT

private slots:
    // No card: said with 0; no bytes; reads and writes answer 50.
    void noCard_data() { memoryRows(); }
    void noCard()
    {
        QFETCH(QString, kind);
        const auto rig = makeRig(kind);
        CardMemory& m = rig->memory();
        bool present = true;
        QCOMPARE(m.cardPresent(present), KodBledu(0));
        QVERIFY(!present);
        QCOMPARE(m.size(), 0);
        QByteArray out;
        QCOMPARE(m.read(0, 1, out), kCodeNoCard);
        QCOMPARE(m.write(0, "x"), kCodeNoCard);
    }

    // A card: its family, its bytes; what a write put in is what a read answers and what the
    // card holds, and nothing else changed.
    void writeThenRead_data() { memoryRows(); }
    void writeThenRead()
    {
        QFETCH(QString, kind);
        const auto rig = makeRig(kind);
        CardMemory& m = rig->memory();
        QVERIFY(takeCard(*rig));
        QCOMPARE(m.family().name, cardfamily::kI2c.name);
        QCOMPARE(m.size(), 2048);
        QByteArray out;
        QCOMPARE(m.read(0x100, 6, out), KodBledu(0));
        QCOMPARE(out, QByteArray("AAAA\xFF\xFF"));
        QCOMPARE(m.write(0x102, "xyz"), KodBledu(0));
        QCOMPARE(m.read(0x100, 6, out), KodBledu(0));
        QCOMPARE(out, QByteArray("AAxyz\xFF"));
        QByteArray expected = cardBytes();
        expected.replace(0x102, 3, "xyz");
        QCOMPARE(*rig->card(), expected);
        QCOMPARE(m.write(0x7FF, "!"), KodBledu(0)); // the last byte
        QCOMPARE(m.read(0x7FF, 1, out), KodBledu(0));
        QCOMPARE(out, QByteArray("!"));
    }

    // A range outside the card: 1, nothing read or written.
    void outOfRange_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("count");
        for (const QString& m : kMemories) {
            const QByteArray n = m.toLatin1();
            QTest::addRow("%s: read before the start", n.constData()) << m << false << -1 << 2;
            QTest::addRow("%s: read past the end", n.constData()) << m << false << 2047 << 2;
            QTest::addRow("%s: read a negative count", n.constData()) << m << false << 0 << -1;
            QTest::addRow("%s: write before the start", n.constData()) << m << true << -1 << 2;
            QTest::addRow("%s: write past the end", n.constData()) << m << true << 2047 << 2;
        }
    }
    void outOfRange()
    {
        QFETCH(QString, kind);
        QFETCH(bool, write);
        QFETCH(int, address);
        QFETCH(int, count);
        const auto rig = makeRig(kind);
        CardMemory& m = rig->memory();
        QVERIFY(takeCard(*rig));
        QByteArray out("untouched");
        const KodBledu code =
            write ? m.write(address, QByteArray(count, 'z')) : m.read(address, count, out);
        QCOMPARE(code, kCodeOutOfRange);
        QCOMPARE(out, QByteArray("untouched"));
        QCOMPARE(*rig->card(), cardBytes());
    }

    // A card taken out and another put in show at the next operation's cardPresent().
    void followsTheCard_data() { memoryRows(); }
    void followsTheCard()
    {
        QFETCH(QString, kind);
        const auto rig = makeRig(kind);
        CardMemory& m = rig->memory();
        QVERIFY(takeCard(*rig, cardBytes('A')));
        rig->remove();
        m.beginOperation();
        bool present = true;
        QCOMPARE(m.cardPresent(present), KodBledu(0));
        QVERIFY(!present);
        QByteArray out;
        QCOMPARE(m.read(0x100, 1, out), kCodeNoCard);
        QVERIFY(takeCard(*rig, cardBytes('B')));
        QCOMPARE(m.read(0x100, 1, out), KodBledu(0));
        QCOMPARE(out, QByteArray("B"));
    }

    // A reader that went away: the link's code from the access that meets it (the PC/SC
    // memory's: pcscd is not running).
    void readerGone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("failing") << QStringLiteral("failing") << int(kCodeNoCommunication);
        QTest::newRow("pcsc") << QStringLiteral("pcsc") << int(kCodeServiceDown);
    }
    void readerGone()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        const auto rig = makeRig(kind);
        CardMemory& m = rig->memory();
        QVERIFY(takeCard(*rig));
        QVERIFY(rig->breakReader());
        m.beginOperation();
        bool present = false;
        QCOMPARE(int(m.cardPresent(present)), code);
        QCOMPARE(*rig->card(), cardBytes());
    }
};

QTEST_GUILESS_MAIN(TestCardMemory)
#include "tst_cardmemory.moc"
