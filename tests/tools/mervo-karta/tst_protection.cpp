// The card tool and cards whose writes need a code, inside the test program: a key file
// refused before any reader command, the transport code kept out of the trace, info over a
// link that describes its card, and --tylko-chronione refusing a card that is not protected
// without writing a byte.
#include "keyfolder.h"
#include "toolrun.h"

#include "czytniktestowy.h"

#include "card/commands.h"
#include "environment.h"
#include "link/wrappers/forwardinglink.h"
#include "platform/files/keyfile.h"
#include "reader/karta.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

namespace {

using cardtool::kExitError;
using cardtool::kExitOk;

void put(const QString& path, const QByteArray& bytes, mode_t mode = 0600)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The reader's link, with what it tells of its card planted: `info` and code 0 when set,
// else what the link below says; `describes` false: a link that cannot describe its card
// (a serial reader).
class DescribingLink : public ForwardingLink
{
public:
    using ForwardingLink::ForwardingLink;
    [[nodiscard]] Capabilities capabilities(std::uint8_t port) const override
    {
        Capabilities c = ForwardingLink::capabilities(port);
        if (!describes)
            c = {};
        return c;
    }
    [[nodiscard]] KodBledu readCardInfo(CardInfo& out) override
    {
        ++asked;
        if (!info)
            return ForwardingLink::readCardInfo(out);
        out = *info;
        return 0;
    }
    std::optional<CardInfo> info;
    bool describes = true;
    int asked = 0;
};

// An SLE4442 customer card of network 7 as a PC/SC link would describe it.
CardInfo protectedCard()
{
    CardInfo info;
    info.family = QStringLiteral("SLE4442");
    info.chip = QStringLiteral("SLE4442");
    info.bytes = 256;
    info.header = cardlayout::Header{cardlayout::Format::Customer, 7};
    info.codeProtected = true;
    info.identity = QByteArray::fromHex("0011223344556677");
    info.key = CardInfo::Key::Fits;
    info.triesLeft = 2;
    info.lockableBytes = 32;
    info.lockedBytes = 0x0000F00F; // 0–3 from the factory, 12–15
    return info;
}

// The card in `reader` read into the data file `file` by the tool, its number changed there
// (the sample cards' 123456789012 to 555): a file whose write changes the card. Empty when
// the read failed.
QString changedFile(CzytnikTestowy& reader, const QString& file)
{
    ToolRun tool;
    if (tool.run({"czytaj", file}, reader.link) != kExitOk)
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return {};
    QByteArray text = f.readAll();
    text.replace("numer_karty=123456789012", "numer_karty=555");
    f.resize(0);
    f.write(text);
    return file;
}

bool writes(const std::vector<VirtualReader::Call>& log)
{
    return std::any_of(log.begin(), log.end(), [](const VirtualReader::Call& c) {
        const commands::Command* k = commands::find(std::uint8_t(c.command));
        return k != nullptr && k->access == commands::Access::Write;
    });
}

} // namespace

class TestProtection : public QObject
{
    Q_OBJECT

    KeyFolder m_dir;

    [[nodiscard]] QString path(const QString& name) const { return m_dir.path(name); }

private slots:
    void init() { QVERIFY(m_dir.reset()); }

    // Every refusal of the key file stops the run with its reason before the reader hears a
    // thing, whatever the command.
    void keyRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("says");
        for (const char* command : {"czytaj", "zapisz", "info", "formatuj", "seria"}) {
            const QString c = QString::fromLatin1(command);
            const auto row = [&c](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(c + QStringLiteral(", ") + what)) << c;
            };
            row("nie ma pliku") << -1 << 0600 << 0700 << "plik nie istnieje";
            row("31 bajtów") << 31 << 0600 << 0700 << "ma 31 bajtów";
            row("33 bajty") << 33 << 0600 << 0700 << "ma 33 bajty";
            row("czytelny dla innych") << 32 << 0644 << 0700 << "uprawnienia 0644";
            row("katalog otwarty") << 32 << 0600 << 0777 << "uprawnienia folderu 0777";
        }
    }
    void keyRefused()
    {
        QFETCH(QString, command);
        QFETCH(int, size);
        QFETCH(int, mode);
        QFETCH(int, folderMode);
        QFETCH(QString, says);
        const QString key = path("k/klucz");
        if (size >= 0)
            put(key, QByteArray(size, '\x5A'), mode_t(mode));
        QVERIFY(::chmod(QFile::encodeName(path("k")).constData(), mode_t(folderMode)) == 0);

        CzytnikTestowy reader(VirtualReader::sampleCustomerCard());
        QStringList arguments{command};
        arguments << (command == QLatin1String("formatuj") ? QStringLiteral("klienta")
                      : command == QLatin1String("info")   ? QString()
                                                           : path("plik.txt"));
        arguments.removeAll(QString());
        arguments << "--klucz" << key;
        ToolRun tool;
        QCOMPARE(tool.run(arguments, reader.link), kExitError);
        QCOMPARE(tool.err.size(), 1);
        QVERIFY2(tool.err.first().startsWith("mervo-karta: "), qPrintable(tool.errors()));
        QVERIFY2(tool.err.first().contains(key), qPrintable(tool.errors()));
        QVERIFY2(tool.err.first().contains(says), qPrintable(tool.errors()));
        QVERIFY(tool.out.isEmpty());
        QVERIFY(reader.link.calls.empty());
        QVERIFY(reader.reader.log.empty());
        QVERIFY(!QFile::exists(path("plik.txt")));
    }

    // A good key file lets the run go on to the reader.
    void keyTaken()
    {
        QString why;
        QVERIFY2(createKeyFile(path("k/klucz"), why), qPrintable(why));
        CzytnikTestowy reader(VirtualReader::sampleCustomerCard());
        ToolRun tool;
        QCOMPARE(tool.run({"czytaj", path("k.txt"), "--klucz", path("k/klucz")}, reader.link),
                 kExitOk);
        QVERIFY(QFile::exists(path("k.txt")));
    }

    // The trace's header names the options, the transport code's value left out, in either
    // form of the option.
    void traceHidesTransportCode_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::newRow("osobno") << QStringList{"--kod-fabryczny", "A1B2C3"};
        QTest::newRow("z =") << QStringList{"--kod-fabryczny=a1b2c3"};
    }
    void traceHidesTransportCode()
    {
        QFETCH(QStringList, given);
        const QString trace = path("slad.log");
        ToolRun tool;
        tool.run(QStringList{"formatuj", "klienta", "--demo", "--slad", trace} + given);
        const QByteArray text = contents(trace);
        const QByteArray header = text.left(text.indexOf('\n'));
        QVERIFY2(header.contains("--kod-fabryczny"), header.constData());
        QVERIFY2(header.contains("** ** **"), header.constData());
        QVERIFY(!text.toUpper().contains("A1B2C3"));
        QVERIFY(!tool.errors().toUpper().contains("A1B2C3"));
        QVERIFY(!tool.out.join(u'\n').toUpper().contains("A1B2C3"));
    }

    // info: the link's description of the card, line by line; what a reader that cannot
    // describe its card can tell.
    void info_data()
    {
        QTest::addColumn<int>("kind"); // 0 protected, 1 the simulated I²C card, 2 serial
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("SLE4442") << 0
                                 << QStringList{"Rodzina karty: SLE4442 (SLE4442, 256 B)",
                                                "Format: karta klienta, numer sieci 7",
                                                "Ochrona: karta chroniona kodem (SLE4442)",
                                                "Identyfikator karty: 0011223344556677",
                                                "Klucz stanowiska: pasuje do karty",
                                                "Próby kodu: 2 z 3",
                                                "Zablokowane bajty: 0–3, 12–15"};
        QTest::newRow("szeregowy")
            << 2
            << QStringList{"W czytniku karta klienta",
                           "Czytnik na porcie COM1 nie sięga do pamięci karty: rodziny, ochrony "
                           "ani prób kodu nie poda (powie je czytnik kart pamięciowych PC/SC, "
                           "--port N=pcsc)"};
    }
    void info()
    {
        QFETCH(int, kind);
        CzytnikTestowy reader(VirtualReader::sampleCustomerCard());
        DescribingLink link(reader.link);
        if (kind == 0)
            link.info = protectedCard();
        link.describes = kind != 2;
        ToolRun tool;
        QCOMPARE(tool.run({"info", "--cicho"}, link), kExitOk);
        QVERIFY2(tool.err.isEmpty(), qPrintable(tool.errors()));
        QTEST(tool.out, "lines");
        QVERIFY(!writes(reader.reader.log));
    }

    // The in-process reader's I²C card: its family and format, no protection.
    void infoUnprotected()
    {
        CzytnikTestowy reader(VirtualReader::sampleCustomerCard());
        ToolRun tool;
        QCOMPARE(tool.run({"info", "--cicho"}, reader.link), kExitOk);
        QCOMPARE(tool.out.size(), 3);
        QVERIFY2(tool.out.at(0).startsWith("Rodzina karty: "), qPrintable(tool.out.at(0)));
        QVERIFY2(tool.out.at(1).startsWith("Format: karta klienta, numer sieci "),
                 qPrintable(tool.out.at(1)));
        QCOMPARE(tool.out.at(2), "Ochrona: brak – zapis nie wymaga kodu karty");
    }

    // A protected card's refusal is told as the write's end, without the warning of a card
    // half-written: it came before the first write; any other failure keeps the warning.
    void refusalLine_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("line");
        const QString customer = QStringLiteral("mervo-karta: zapis karty klienta przerwany: ");
        const QString service = QStringLiteral("mervo-karta: zapis karty serwisowej przerwany: ");
        const QString half =
            QStringLiteral("; karta mogła zostać zapisana tylko częściowo – zapisz ją ponownie");
        QTest::newRow("klienta, zły klucz")
            << false << 6 << 67 << customer + OpisBledu(kCodeWrongKey);
        QTest::newRow("klienta, bez klucza")
            << false << 6 << 68 << customer + OpisBledu(kCodeKeyNeeded);
        QTest::newRow("klienta, ostatnia próba")
            << false << 6 << 69 << customer + OpisBledu(kCodeLastTry);
        QTest::newRow("serwisowa, zablokowana")
            << true << 16 << 70 << service + OpisBledu(kCodeCardLocked);
        QTest::newRow("klienta, NAK") << false << 8 << 24 << customer + OpisBledu(24) + half;
    }
    void refusalLine()
    {
        QFETCH(bool, service);
        QFETCH(int, command);
        QFETCH(int, code);
        QFETCH(QString, line);
        CzytnikTestowy reader(service ? VirtualReader::sampleServiceCard()
                                      : VirtualReader::sampleCustomerCard());
        const QString file = changedFile(reader, path("karta.txt"));
        QVERIFY(!file.isEmpty());
        ToolRun tool;
        reader.reader.injectFault({Fault::Kind::Code, command, 1, std::uint8_t(code)});
        QCOMPARE(tool.run({"zapisz", file}, reader.link), kExitError);
        QCOMPARE(tool.err, QStringList{line});
    }

    // --tylko-chronione: a customer card whose writes need no code is refused before the first
    // write, on every road that writes one; a protected one is written.
    void protectedOnly_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("isProtected");
        QTest::newRow("zapisz, niechroniona") << "zapisz" << false;
        QTest::newRow("formatuj, niechroniona") << "formatuj" << false;
        QTest::newRow("zapisz, chroniona") << "zapisz" << true;
    }
    void protectedOnly()
    {
        QFETCH(QString, command);
        QFETCH(bool, isProtected);
        CzytnikTestowy reader(VirtualReader::sampleCustomerCard());
        const QString file = changedFile(reader, path("klient.txt"));
        QVERIFY(!file.isEmpty());
        ToolRun tool;
        const CustomerMemory before = reader.reader.card().customer;

        DescribingLink link(reader.link);
        if (isProtected)
            link.info = protectedCard();
        reader.reader.log.clear();
        const QStringList arguments =
            command == QLatin1String("zapisz")
                ? QStringList{"zapisz", file, "--tylko-chronione"}
                : QStringList{"formatuj", "klienta", "--nadpisz", "--tylko-chronione"};
        const int code = tool.run(arguments, link);
        QCOMPARE(link.asked > 0, true);
        if (isProtected) {
            QCOMPARE(code, kExitOk);
            QCOMPARE(reader.reader.card().customer.number,
                     (std::array<std::uint8_t, 5>{0x2B, 0x02, 0, 0, 0}));
            return;
        }
        QCOMPARE(code, kExitError);
        QVERIFY2(tool.errors().contains(OpisBledu(kCodeCardNotProtected)),
                 qPrintable(tool.errors()));
        QVERIFY(!tool.errors().contains("częściowo"));
        QVERIFY(!writes(reader.reader.log));
        QCOMPARE(reader.reader.card().customer.number, before.number);
        QCOMPARE(reader.reader.card().customer.name, before.name);
    }
};

QTEST_GUILESS_MAIN(TestProtection)
#include "tst_protection.moc"
