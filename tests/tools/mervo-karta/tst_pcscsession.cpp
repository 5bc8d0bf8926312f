// mervo-karta's card session on a PC/SC reader, in the test program over the scripted pcscd
// (fakepcsc.h), every PC/SC call counted: a command opens the card once and holds it to its
// end (the search and the work share it), a full service read is 10 APDUs, zapisz reads the
// card in once before its writes and once after them for its check; pcscd started again, a
// card reset by another program mid-write come back from with no word to the operator; pcscd
// killed mid-write, a reader gone mute, said in the PC/SC link's own words.
#include "fakepcsc.h"
#include "toolrun.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Call = FakePcsc::Call;

const QString kReader = QStringLiteral("ACS ACR39U ICC Reader 00 00");
const QStringList kPort{"--port", "4=pcsc"};

// The scripted pcscd, with something done to it just before the NTH write APDU.
class MidWritePcsc : public FakePcsc
{
public:
    [[nodiscard]] LONG transmit(SCARDHANDLE card, DWORD protocol, const QByteArray& command,
                                QByteArray& answer) override
    {
        if (command.size() > 1 && std::uint8_t(command.at(1)) == 0xD0 && ++m_writes == nth &&
            before)
            before();
        return FakePcsc::transmit(card, protocol, command, answer);
    }
    int nth = 0;
    std::function<void()> before;

private:
    int m_writes = 0;
};

int lines(const QString& path, const QString& start)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromUtf8(f.readAll())
                   .split(u'\n')
                   .filter(QRegularExpression(QStringLiteral("APDU wysłano ") + start))
                   .size());
}

// A customer data file of the card in the reader, its name changed to `name`.
bool customerFile(FakePcsc& pcsc, const QString& path, const QString& name)
{
    ToolRun read;
    read.pcsc = &pcsc;
    if (read.run(QStringList{"czytaj", "--cicho", path} + kPort) != 0)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromLatin1(f.readAll());
    f.close();
    text.replace(QRegularExpression(QStringLiteral("nazwa=[^\r\n]*")), "nazwa=" + name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toLatin1()) > 0;
}

} // namespace

class TestPcscSession : public QObject
{
    Q_OBJECT

private slots:
    // czytaj of a service card: one connection, the card read in once (the card type and 9
    // reads), one look an operation.
    void fullServiceRead()
    {
        FakePcsc pcsc;
        (void)pcsc.addReader(kReader).control.insert(QStringLiteral("service"));
        QTemporaryDir folder;
        ToolRun tool;
        tool.pcsc = &pcsc;
        QCOMPARE(tool.run(QStringList{"czytaj", "--cicho", folder.filePath("s.txt")} + kPort), 0);
        QCOMPARE(pcsc.count(Call::Connect), 1);
        QCOMPARE(pcsc.count(Call::Transmit), 10);
        QCOMPARE(pcsc.count(Call::Status), 2); // the search's operation and the read's
        QCOMPARE(pcsc.count(Call::Disconnect), 1);
    }

    // zapisz with its check: the card read in once before the writes and once after them (the
    // check reads the card, not the image held), on one connection.
    void writeReadsOnceAfter()
    {
        FakePcsc pcsc;
        (void)pcsc.addReader(kReader).control.insert(QStringLiteral("customer"));
        QTemporaryDir folder;
        const QString file = folder.filePath("k.txt");
        QVERIFY(customerFile(pcsc, file, "ZOFIA NOWAK"));
        const int connects = pcsc.count(Call::Connect);
        const QString trace = folder.filePath("slad.txt");
        ToolRun tool;
        tool.pcsc = &pcsc;
        QCOMPARE(tool.run(QStringList{"zapisz", file, "--slad", trace} + kPort), 0);
        QCOMPARE(pcsc.count(Call::Connect), connects + 1);
        QCOMPARE(lines(trace, "FF A4"), 1);
        QCOMPARE(lines(trace, "FF B0"), 4); // 2 reads before the writes, 2 after
        QCOMPARE(lines(trace, "FF 01"), 1);
        QVERIFY(lines(trace, "FF D0") > 0);
    }

    // Something befalls pcscd or the card just before a write: come back from once, the run
    // ends as if nothing happened (the card holds what the file says); or said in the PC/SC
    // link's own words, exit code 2.
    void midWrite_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("said");
        QTest::newRow("pcscd started again") << "restart" << 0 << QString();
        QTest::newRow("card reset by another program") << "reset" << 0 << QString();
        QTest::newRow("pcscd killed")
            << "kill" << 2
            << "USŁUGA KART PC/SC (pcscd) NIE DZIAŁA – URUCHOM JĄ: sudo systemctl "
               "start pcscd";
        QTest::newRow("reader gone mute")
            << "mute" << 2
            << "CZYTNIK PC/SC ODŁĄCZONY LUB NIE ODPOWIADA – SPRAWDŹ, CZY JEST "
               "PODŁĄCZONY, I URUCHOM PONOWNIE USŁUGĘ KART PC/SC: sudo systemctl "
               "restart pcscd";
    }
    void midWrite()
    {
        QFETCH(QString, what);
        QFETCH(int, exit);
        QFETCH(QString, said);
        MidWritePcsc pcsc;
        FakePcsc::Reader& reader = pcsc.addReader(kReader);
        (void)reader.control.insert(QStringLiteral("customer"));
        QTemporaryDir folder;
        const QString file = folder.filePath("k.txt");
        QVERIFY(customerFile(pcsc, file, "ZOFIA NOWAK"));
        pcsc.nth = 1;
        pcsc.before = [&] {
            if (what == QLatin1String("restart") || what == QLatin1String("kill")) {
                pcsc.setRunning(false);
                pcsc.setRunning(what == QLatin1String("restart"));
            } else if (what == QLatin1String("reset")) {
                reader.slot.reset();
                pcsc.fail(Call::Transmit, SCARD_W_RESET_CARD);
            } else {
                pcsc.fail(Call::Transmit, SCARD_E_TIMEOUT, 0); // a real driver's own timeout
            }
        };
        ToolRun tool;
        tool.pcsc = &pcsc;
        QCOMPARE(tool.run(QStringList{"zapisz", file} + kPort), exit);
        if (exit == 0) {
            QVERIFY2(tool.err.isEmpty(), qPrintable(tool.errors()));
            QCOMPARE(reader.slot.cardImage()->mid(0x20, 11), QByteArray("ZOFIA NOWAK"));
        } else {
            QVERIFY2(tool.errors().contains(said), qPrintable(tool.errors()));
            QVERIFY(!tool.errors().contains(QStringLiteral("TIMEOUT NADAWANIA")));
        }
    }
};

QTEST_GUILESS_MAIN(TestPcscSession)
#include "tst_pcscsession.moc"
