// mervo-sim --pcsc playing an SLE4442 to a real pcscd inside a PC/SC rig, reached with the
// PC/SC calls a program makes: the ATR of the card's header, the code and a write through
// pcscd, the code gone after pcscd resets the card (a write then not done, answered 90 00).
#include "pcsc/emulator/sle4442chip.h"
#include "pcsc/families/apdu.h"

#include "pcsccardsim.h"

#include <QTest>

namespace {

// One connection to the rig's reader.
struct Connection
{
    Connection()
    {
        ok = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) ==
             SCARD_S_SUCCESS;
        const QByteArray reader = PcscCardSim::readerName().toUtf8();
        ok = ok && SCardConnect(context, reader.constData(), SCARD_SHARE_SHARED,
                                SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card,
                                &protocol) == SCARD_S_SUCCESS;
    }
    ~Connection()
    {
        if (card != 0)
            SCardDisconnect(card, SCARD_LEAVE_CARD);
        SCardReleaseContext(context);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] QByteArray atr() const
    {
        char name[256];
        DWORD nameLength = sizeof name;
        DWORD state = 0;
        DWORD proto = 0;
        unsigned char bytes[MAX_ATR_SIZE];
        DWORD length = sizeof bytes;
        if (SCardStatus(card, name, &nameLength, &state, &proto, bytes, &length) != SCARD_S_SUCCESS)
            return {};
        return QByteArray(reinterpret_cast<const char*>(bytes), int(length));
    }
    [[nodiscard]] QByteArray send(const QByteArray& command) const
    {
        unsigned char answer[258];
        DWORD length = sizeof answer;
        const SCARD_IO_REQUEST* pci = protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
        if (SCardTransmit(card, pci, reinterpret_cast<const unsigned char*>(command.constData()),
                          DWORD(command.size()), nullptr, answer, &length) != SCARD_S_SUCCESS)
            return {};
        return QByteArray(reinterpret_cast<const char*>(answer), int(length));
    }
    [[nodiscard]] bool resetCard()
    {
        return SCardReconnect(card, SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1,
                              SCARD_RESET_CARD, &protocol) == SCARD_S_SUCCESS;
    }

    SCARDCONTEXT context = 0;
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    bool ok = false;
};

const QByteArray kSelect = apdu::selectCardType(sle4442::kCardType);
const QByteArray kOk = apdu::answer(apdu::kOk);

QByteArray code(const char* hex)
{
    return apdu::command(sle4442::kPresentCode, 0, QByteArray::fromHex(hex), 3);
}

} // namespace

class TestSle4442Rig : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!PcscCardSim::whyNoRig().isEmpty())
            QSKIP(qPrintable(PcscCardSim::whyNoRig()));
    }

    void throughPcscd()
    {
        PcscCardSim sim(QStringLiteral(MERVO_SIM_PATH),
                        {QStringLiteral("--insert"), QStringLiteral("sle4442 blank tries 2")});
        QVERIFY(sim.ready());
        Connection c;
        QVERIFY(c.ok);
        QCOMPARE(c.atr(), QByteArray::fromHex("3B04A2131091"));
        QCOMPARE(c.send(kSelect), kOk);
        QCOMPARE(c.send(code("FFFFFF")), QByteArray::fromHex("9007"));
        QCOMPARE(c.send(apdu::write(0x40, "\xAB")), kOk);
        QVERIFY(c.resetCard());
        QCOMPARE(c.send(kSelect), kOk);
        QCOMPARE(c.send(apdu::write(0x41, "\xCD")), kOk);
        QCOMPARE(c.send(apdu::read(0x40, 2)), QByteArray::fromHex("ABFF") + kOk);
        const QString dump = sim.send(QStringLiteral("dump"));
        QVERIFY(dump.endsWith(QLatin1String(" tries 3 locked 0000000f")));
        QCOMPARE(sim.dump().mid(0x40, 2), QByteArray::fromHex("ABFF"));
    }

    void atrOfAnotherHeader()
    {
        PcscCardSim sim(QStringLiteral(MERVO_SIM_PATH),
                        {QStringLiteral("--insert"), QStringLiteral("sle4442 atr 3B0492231091")});
        QVERIFY(sim.ready());
        Connection c;
        QVERIFY(c.ok);
        QCOMPARE(c.atr(), QByteArray::fromHex("3B0492231091"));
        QCOMPARE(c.send(kSelect), kOk);
        QCOMPARE(c.send(apdu::read(0, 4)), QByteArray::fromHex("92231091") + kOk);
    }
};

QTEST_GUILESS_MAIN(TestSle4442Rig)
#include "tst_sle4442rig.moc"
