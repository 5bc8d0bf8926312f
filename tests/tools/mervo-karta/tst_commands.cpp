// czytaj, zapisz and porownaj inside the test program, against the simulated reader: the
// files they write, what they do to the card, what they print and their exit codes.
#include "toolrun.h"

#include "czytniktestowy.h"

#include "customer/karta/kartaklienta.h"
#include "customer/karta/plikklienta.h"
#include "environment.h"
#include "service/karta/kartaserwisowa.h"
#include "service/karta/plikserwisowy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

using cardtool::kExitDiffers;
using cardtool::kExitError;
using cardtool::kExitOk;

// An unopenable file gives empty bytes, the same as an empty file, so a test that cares about the
// difference asks QFile::exists as well. Without the Text flag the \r\n line ends come through
// untouched, which the byte comparisons need.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file with exactly these bytes. It has to return void because QVERIFY leaves
// the function with a plain return, and the file is closed on the way out, so the tool sees the
// full content on its next run.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A fresh customer page, as the editor starts.
ZawartoscStronyKlienta freshPage()
{
    ZawartoscStronyKlienta z;
    z.dtData = QDateTime(poczatkowaDataWaznosci(QDate::currentDate()), QTime(0, 0));
    // The records are text here, and "0" rather than an empty string gives lines such as rekord2=0
    // in a saved points section. strictPoints and strictPointsAll search for those lines to edit
    // them.
    z.lvRekordyPunktowe.fill(QStringLiteral("0"));
    return z;
}

// A reader with `card` in it, a folder for the files, and the tool.
struct Bench
{
    // Passing an empty optional leaves the reader without a card, as the "brak karty" row of
    // readFails does.
    explicit Bench(const std::optional<VirtualCard>& card) : reader(card) {}

    // Runs the tool once on the simulated link and returns its exit code. The card and the
    // reader's log carry over from one run to the next, so a test can read a card, edit the file
    // and write it back.
    int run(const QStringList& arguments)
    {
        // A new ToolRun drops the output of the run before, so out and err hold the lines of the
        // latest run alone.
        tool = ToolRun();
        return tool.run(arguments, reader.link);
    }
    [[nodiscard]] QString path(const char* name) const { return folder.filePath(name); }
    // Hands out a copy of the card's memory as it is at the moment of the call, so it has to be
    // called after the run whose effect is checked.
    [[nodiscard]] CustomerMemory customer() const { return reader.reader.card().customer; }
    [[nodiscard]] ServiceMemory service() const { return reader.reader.card().service; }

    CzytnikTestowy reader;
    // Deleted with its contents when the Bench goes, so files of one test or data row cannot be
    // met by another.
    QTemporaryDir folder;
    ToolRun tool;
};

} // namespace

// Each test builds its own Bench, so no card, file or log is shared and the order of tests does
// not matter. Qt Test calls the slot ending in _data first and then runs the test of the same name
// once per row.
class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    // The customer file holds the editor's save of the card, byte for byte, and the points
    // section after it.
    void readCustomer()
    {
        Bench b(VirtualReader::sampleCustomerCard());
        const QString file = b.path("klient.txt");
        QCOMPARE(b.run({"czytaj", file}), kExitOk);
        QVERIFY(b.tool.err.isEmpty());

        // The expected bytes are made without the tool: the same card is read again through the
        // library and saved through the library, so a difference comes from what czytaj itself
        // adds or changes.
        ZawartoscStronyKlienta page = freshPage();
        QVERIFY(odczytajKarteKlienta(b.reader.link, page, zakresDatyWaznosci(QDate::currentDate()))
                    .gotowe());
        const QString editor = b.path("edytor.txt");
        QVERIFY(zapiszPlikKlienta(editor, page));
        // The two-argument save writes no points section, so the expected one is spelled out here
        // from the sample card's records. It has to follow the editor's part directly, with no
        // blank line between.
        QCOMPARE(contents(file), contents(editor) +
                                     "[punkty]\r\nrekord0=100\r\nrekord1=2500\r\nrekord2=0\r\n"
                                     "rekord3=7\r\nrekord4=123456\r\nrekord5=0\r\nrekord6=42\r\n"
                                     "rekord7=999999999\r\n");
    }

    void readService()
    {
        Bench b(VirtualReader::sampleServiceCard());
        const QString file = b.path("serwis.txt");
        // The option stands after the file name here, while readWithoutOverwriting puts its option
        // first; both orders have to be taken. With --cicho a successful read leaves standard
        // output empty.
        QCOMPARE(b.run({"czytaj", file, "--cicho"}), kExitOk);
        QVERIFY(b.tool.out.isEmpty());

        ZawartoscStronySerwisowej image;
        // A default WynikKarty stands for success, so comparing with it shows the result's details
        // if the read fails.
        QCOMPARE(czytajKarteSerwisowa(b.reader.link, image, {}), WynikKarty{});
        const QString editor = b.path("edytor.txt");
        QVERIFY(zapiszPlikSerwisowy(editor, image));
        QCOMPARE(contents(file), contents(editor));
    }

    // An existing file is replaced as a whole (nothing of it stays), keeping its permission
    // bits; --bez-nadpisywania refuses before the card is asked for.
    // --bez-nadpisywania: an existing file is refused before the card is asked for; a new
    // name is written.
    void readWithoutOverwriting()
    {
        Bench b(VirtualReader::sampleCustomerCard());
        const QString file = b.path("klient.txt");
        put(file, "stary");
        QCOMPARE(b.run({"czytaj", "--bez-nadpisywania", file}), kExitError);
        QVERIFY2(b.tool.errors().contains("już istnieje"), qPrintable(b.tool.errors()));
        QCOMPARE(contents(file), QByteArray("stary"));
        // The log is empty when no command reached the reader, which proves that the existing file
        // was noticed before any exchange with it.
        QVERIFY(b.reader.reader.log.empty());

        const QString fresh = b.path("nowy.txt");
        QCOMPARE(b.run({"czytaj", "--bez-nadpisywania", fresh}), kExitOk);
        QVERIFY(contents(fresh).startsWith("[dane karty klienta]"));
    }
    void readFails_data()
    {
        QTest::addColumn<int>("card"); // 0 none, 1 MASTER, 2 customer with a zero date
        QTest::addColumn<QString>("message");
        // The card's kind is named only when it is known.
        QTest::newRow("brak karty") << 0 << "mervo-karta: odczyt karty: BRAK KARTY W CZYTNIKU";
        QTest::newRow("MASTER")
            << 1 << "mervo-karta: odczyt karty: NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT MASTER)";
        QTest::newRow("data z zer")
            << 2 << "mervo-karta: odczyt karty klienta: '00-00-00' nie jest poprawną datą";
    }
    void readFails()
    {
        QFETCH(int, card);
        QFETCH(QString, message);
        // Stays empty for row 0, which is how the bench gets a reader with no card in it.
        std::optional<VirtualCard> c;
        if (card == 1) {
            // The customer data stays valid and the format alone is changed, so the refusal can
            // come from nothing but the card's kind.
            c = VirtualReader::sampleCustomerCard();
            c->format = VirtualCard::Format::Master;
        } else if (card == 2) {
            // Formatted as the tool did before it wrote a date.
            c = VirtualReader::blankCustomerCard();
            // These are the characters '0', not zero bytes, so the date reads as 00-00-00, with no
            // valid month or day. The blank card's own date, 00-01-01 in freshCard, is accepted.
            c->customer.expiry.fill('0');
        }
        Bench b(c);
        const QString file = b.path("klient.txt");
        QCOMPARE(b.run({"czytaj", file}), kExitError);
        QVERIFY2(b.tool.errors().contains(message), qPrintable(b.tool.errors()));
        // A failed read must not leave an empty or partial file behind that could later be taken
        // for card data.
        QVERIFY(!QFile::exists(file));
    }

    // A card fresh from formatting reads without a word about its date: the fresh card's date.
    void freshCard()
    {
        Bench b(VirtualReader::blankCustomerCard());
        const QString file = b.path("klient.txt");
        QCOMPARE(b.run({"czytaj", file}), kExitOk);
        QCOMPARE(b.tool.err, QStringList());
        QVERIFY2(contents(file).contains("data_wazn=00-01-01\r\n"), contents(file).constData());
    }

    void noReader()
    {
        Bench b(VirtualReader::sampleCustomerCard());
        // There is a good card in the reader, so the failure comes from the port setting alone.
        b.reader.link.setReaderPort(0);
        QCOMPARE(b.run({"czytaj", b.path("k.txt")}), kExitError);
        // Compares the first error line alone; lines after it are left open by this test.
        QCOMPARE(b.tool.err.first(),
                 "mervo-karta: nie znaleziono czytnika na portach COM1..COM9: BRAK KOMUNIKACJI Z "
                 "CZYTNIKIEM (TIMEOUT NADAWANIA)");
    }

    // A file changed by hand goes onto the card and reads back as written; the points records
    // only with --punkty.
    void writeCustomer_data()
    {
        QTest::addColumn<bool>("points");
        QTest::newRow("bez punktów") << false;
        QTest::newRow("z punktami") << true;
    }
    void writeCustomer()
    {
        QFETCH(bool, points);
        Bench b(VirtualReader::sampleCustomerCard());
        const QString file = b.path("klient.txt");
        QCOMPARE(b.run({"czytaj", file}), kExitOk);
        QByteArray text = contents(file);
        // QByteArray::replace does nothing when the text is not found. If the sample card's number
        // changes, this edit is lost silently and the check of the number on the card fails
        // instead.
        text.replace("numer_karty=123456789012", "numer_karty=555");
        text.replace("rekord1=2500", "rekord1=31");
        put(file, text);

        QStringList arguments{"zapisz", file};
        if (points)
            arguments << "--punkty";
        QCOMPARE(b.run(arguments), kExitOk);
        QVERIFY2(b.tool.err.isEmpty(), qPrintable(b.tool.errors()));
        // The number is stored least significant byte first: 555 is 0x022B, so the bytes are 2B 02
        // and three zeros.
        QCOMPARE(b.customer().number, (std::array<std::uint8_t, 5>{0x2B, 0x02, 0, 0, 0}));
        QCOMPARE(b.customer().points[1], points ? 31u : 2500u);
        // porownaj compares the points whenever the file has the section, whether or not they were
        // written. Without --punkty the file says 31 and the card still 2500, so the files differ
        // and the exit code says so.
        QCOMPARE(b.run({"porownaj", file}), points ? kExitOk : kExitDiffers);
    }

    // The reader spoils one field on its way: the write does not count, the field is named.
    void writeCorrupted_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addColumn<int>("command");
        // command and nth select which occurrence of which reader command is spoiled. The gift and
        // threshold rows use the item's number as nth, counted from 1: nth 150 spoils gift 150,
        // which is gifts[149] in memory.
        QTest::addColumn<int>("nth");
        QTest::addColumn<QString>("line");
        // The expected values in all the rows are one low bit away from the written ones:
        // 123456789012 becomes 123456789013, J (0x4A) becomes K (0x4B), 16777215 becomes 16777214
        // and 500 becomes 501.
        QTest::newRow("numer karty") << false << 6 << 1
                                     << "  Numer karty: zapisano 123456789012, na karcie "
                                        "123456789013";
        QTest::newRow("nazwa") << false << 8 << 1
                               << "  Nazwa klienta: zapisano „JAN KOWALSKI ŁÓDŹ”, na karcie „KAN "
                                  "KOWALSKI ŁÓDŹ”";
        QTest::newRow("prezent 150")
            << true << 15 << 150 << "  Prezent 150: zapisano 16777215, na karcie 16777214";
        QTest::newRow("próg 2") << true << 16 << 2 << "  Próg 2: zapisano 500, na karcie 501";
    }
    void writeCorrupted()
    {
        QFETCH(bool, service);
        QFETCH(int, command);
        QFETCH(int, nth);
        QFETCH(QString, line);
        Bench b(service ? VirtualReader::sampleServiceCard() : VirtualReader::sampleCustomerCard());
        const QString file = b.path("karta.txt");
        QCOMPARE(b.run({"czytaj", file}), kExitOk);
        // Set after czytaj, so the file holds the card's true data and the fault can strike no
        // earlier than the write.
        b.reader.reader.injectFault({Fault::Kind::Corrupt, command, nth, 0});
        // The reader reported no error, so this is kExitDiffers and not kExitError: the tool finds
        // the damage by comparing the card with the file after the write.
        QCOMPARE(b.run({"zapisz", file}), kExitDiffers);
        // The whole list is compared, so a second field wrongly reported as different would fail
        // the test too.
        QCOMPARE(b.tool.err,
                 (QStringList{
                     QStringLiteral("mervo-karta: karta po zapisie różni się od danych pliku %1:")
                         .arg(file),
                     line}));
    }

    // A write cut short by the reader: the card is named as possibly half-written, nothing is
    // checked after it.
    void writeInterrupted_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("nth");
        QTest::addColumn<QString>("message");
        QTest::newRow("klienta, nazwa") << false << 8 << 1
                                        << "mervo-karta: zapis karty klienta przerwany: BRAK "
                                           "KARTY W CZYTNIKU; karta mogła zostać zapisana tylko "
                                           "częściowo – zapisz ją ponownie";
        QTest::newRow("serwisowa, prezent 150")
            << true << 15 << 150
            << "mervo-karta: zapis karty serwisowej przerwany: BRAK KARTY W CZYTNIKU; karta "
               "mogła zostać zapisana tylko częściowo – zapisz ją ponownie";
    }
    void writeInterrupted()
    {
        QFETCH(bool, service);
        QFETCH(int, command);
        QFETCH(int, nth);
        QFETCH(QString, message);
        Bench b(service ? VirtualReader::sampleServiceCard() : VirtualReader::sampleCustomerCard());
        const QString file = b.path("karta.txt");
        QCOMPARE(b.run({"czytaj", file}), kExitOk);
        // Unlike Corrupt, a Code fault makes the reader answer with an error code, here the one
        // for a missing card, so the tool knows at once that the write has stopped.
        b.reader.reader.injectFault({Fault::Kind::Code, command, nth, kCodeNoCard});
        QCOMPARE(b.run({"zapisz", file}), kExitError);
        // Exactly one line is expected. A comparison after the broken write would add lines about
        // fields that differ.
        QCOMPARE(b.tool.err, QStringList{message});
    }

    void writeRefused_data()
    {
        QTest::addColumn<QString>("fileKind");
        QTest::addColumn<QString>("message");
        // The messages name the kind of card found, not the one wanted: a service card is reported
        // as SERWIS and a customer card as RABAT.
        QTest::newRow("plik klienta, karta serwisowa")
            << "klient"
            << "zapis karty klienta: NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT SERWIS)";
        QTest::newRow("plik serwisowy, karta klienta")
            << "serwis"
            << "zapis karty serwisowej: NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT RABAT)";
    }
    void writeRefused()
    {
        QFETCH(QString, fileKind);
        QFETCH(QString, message);
        const bool customerFile = fileKind == "klient";
        // The card is of the other kind than the file, while the file itself is valid, so the
        // refusal has to come from the card.
        Bench b(customerFile ? VirtualReader::sampleServiceCard()
                             : VirtualReader::sampleCustomerCard());
        const QString file = b.path("plik.txt");
        if (customerFile)
            QVERIFY(zapiszPlikKlienta(file, freshPage()));
        else
            QVERIFY(zapiszPlikSerwisowy(file, ZawartoscStronySerwisowej()));
        // A copy made before the run; the checks below compare the live card with it. Both
        // memories are checked in both rows, so writing into the wrong one would be seen as well.
        const VirtualCard before = b.reader.reader.card();
        QCOMPARE(b.run({"zapisz", file}), kExitError);
        QCOMPARE(b.tool.err, QStringList{"mervo-karta: " + message});
        QCOMPARE(b.reader.reader.card().customer.number, before.customer.number);
        QCOMPARE(b.reader.reader.card().service.gifts, before.service.gifts);
    }

    // A file holding both kinds goes as the card in the reader is.
    void fileOfBothKinds()
    {
        Bench b(VirtualReader::sampleServiceCard());
        const QString file = b.path("oba.txt");
        QVERIFY(zapiszPlikSerwisowy(file, ZawartoscStronySerwisowej()));
        // Saved to the same path as the service data, so this test relies on the second save
        // keeping the sections of the first. If it replaced the file, there would be no service
        // data left to write.
        QVERIFY(zapiszPlikKlienta(file, freshPage()));
        QCOMPARE(b.run({"zapisz", file}), kExitOk);
        // The sample card holds 16777215 in this gift and the saved page holds 0, so a zero proves
        // that the service part of the file reached the card.
        QCOMPARE(b.service().gifts[149], 0u);
    }

    void writePointsWithoutSection()
    {
        Bench b(VirtualReader::sampleCustomerCard());
        const QString file = b.path("klient.txt");
        // Saved without the third argument, so the file is a valid customer file that lacks the
        // points section.
        QVERIFY(zapiszPlikKlienta(file, freshPage()));
        QCOMPARE(b.run({"zapisz", "--punkty", file}), kExitError);
        QCOMPARE(b.tool.err,
                 QStringList{QStringLiteral("mervo-karta: plik %1 nie ma sekcji „punkty” "
                                            "(--punkty)")
                                 .arg(file)});
        QVERIFY(b.reader.reader.log.size() <= 1); // at most the reader's status: nothing written
    }

    // More points than the editor takes: zapisz --punkty refuses the file before anything is
    // written; czytaj and porownaj show the card as it is, with a warning naming the record.
    void pointsAboveLimit()
    {
        VirtualCard card = VirtualReader::sampleCustomerCard();
        // Fits an unsigned 32-bit record, whose maximum is 4294967295, but not a signed one, so
        // this also shows that the value is carried through unsigned.
        card.customer.points[3] = 4000000000u;
        Bench b(card);
        const QString file = b.path("klient.txt");
        const QString warning = QStringLiteral("mervo-karta: uwaga: karta: Rekord 3: 4000000000 "
                                               "punktów to więcej niż 999999999, najwięcej, ile "
                                               "przyjmuje pole punktów edytora kart");
        QCOMPARE(b.run({"czytaj", file}), kExitOk);
        // The warning goes to the error output but does not change the exit code, and the file
        // gets the full value, not one cut down to the limit.
        QCOMPARE(b.tool.err, QStringList{warning});
        QVERIFY(contents(file).contains("rekord3=4000000000\r\n"));
        QCOMPARE(b.run({"porownaj", file}), kExitOk);
        QCOMPARE(b.tool.err, QStringList{warning});

        // czytaj and porownaj have filled the log by now; without this the check for an empty log
        // after the refusal could not pass.
        b.reader.reader.log.clear();
        QCOMPARE(b.run({"zapisz", "--punkty", file}), kExitError);
        QCOMPARE(b.tool.err,
                 QStringList{QStringLiteral("mervo-karta: plik %1, sekcja „punkty”: rekord3: "
                                            "4000000000 to więcej niż 999999999, najwięcej "
                                            "punktów, jakie przyjmuje edytor kart; nic nie "
                                            "zapisano na kartę")
                                 .arg(file)});
        QVERIFY(b.reader.reader.log.empty()); // refused before the reader is asked anything
        // Without --punkty the records stay on the card as they are: nothing to refuse.
        QCOMPARE(b.run({"zapisz", file}), kExitOk);
        // The file was written without --punkty, so the record above the limit has to survive the
        // write unchanged.
        QCOMPARE(b.customer().points[3], 4000000000u);
    }

    // zapisz --punkty reads the section "punkty" strictly: digits only, 0 to 999999999, the
    // blanks around a value trimmed as every profile value is (quotes keep them). Anything else
    // is refused by its key and the file before the reader is asked anything; a missing key or
    // an empty value is 0.
    void strictPoints_data()
    {
        QTest::addColumn<QByteArray>("line"); // the line of rekord2; empty: no such key
        QTest::addColumn<QString>("problem"); // empty: taken
        QTest::addColumn<std::uint32_t>("onCard");
        // line is what goes into the file and shown is what the message quotes. They differ in
        // more than the key: blanks outside quotes are gone from shown, blanks inside quotes stay.
        const auto bad = [](const char* name, const char* line, const char* shown) {
            QTest::newRow(name) << QByteArray(line)
                                << QStringLiteral("rekord2: „%1” nie jest liczbą całkowitą bez "
                                                  "znaku")
                                       .arg(QString::fromUtf8(shown))
                                << 0u;
        };
        // For values made of digits alone but above the limit. The message gives the number
        // without quotation marks, unlike the one for text that is no number.
        const auto above = [](const char* name, const char* line, const char* shown) {
            QTest::newRow(name) << QByteArray(line)
                                << QStringLiteral("rekord2: %1 to więcej niż 999999999, najwięcej "
                                                  "punktów, jakie przyjmuje edytor kart")
                                       .arg(QString::fromLatin1(shown))
                                << 0u;
        };
        bad("-1", "rekord2=-1", "-1");
        // Cut to 32 unsigned bits this would turn into 1, a value within the limits, so the sign
        // has to be refused before any conversion.
        bad("-4294967295", "rekord2=-4294967295", "-4294967295");
        bad("\" -2 \" w cudzysłowie", "rekord2=\" -2 \"", " -2 ");
        bad(" -2 bez cudzysłowu", "rekord2= -2 ", "-2");
        bad("+5", "rekord2=+5", "+5");
        bad("0x7fffffff", "rekord2=0x7fffffff", "0x7fffffff");
        bad("spacja w środku", "rekord2=1 000", "1 000");
        bad("tabulator w środku", "rekord2=1\t000", "1\t000");
        bad("\"42 \" w cudzysłowie", "rekord2=\"42 \"", "42 ");
        bad("ułamek", "rekord2=12.5", "12.5");
        bad("litery", "rekord2=sto", "sto");
        above("1000000000", "rekord2=1000000000", "1000000000");
        // This is 2 to the power of 32, which would wrap to 0 in a 32-bit record and pass as a
        // valid value.
        above("4294967296", "rekord2=4294967296", "4294967296");
        // Too long even for 64 bits, yet it has to be reported as above the limit with its digits
        // quoted in full, not as something that is no number.
        above("przepełnienie", "rekord2=99999999999999999999999", "99999999999999999999999");
        // The limit itself is allowed; 1000000000 above is the first value refused.
        QTest::newRow("999999999") << QByteArray("rekord2=999999999") << QString() << 999999999u;
        // Leading zeros do not make the number octal: 0042 is 42, not 34.
        QTest::newRow("zera na początku") << QByteArray("rekord2=0042") << QString() << 42u;
        QTest::newRow("spacje wokół") << QByteArray("rekord2=  42\t") << QString() << 42u;
        QTest::newRow("pusta wartość") << QByteArray("rekord2=") << QString() << 0u;
        QTest::newRow("brak klucza") << QByteArray() << QString() << 0u;
    }
    void strictPoints()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, problem);
        QFETCH(std::uint32_t, onCard);
        VirtualCard card = VirtualReader::sampleCustomerCard();
        // Differs from every value in the rows, so a record left alone (77) can be told from one
        // that was written, including one written as 0 for an empty value or a missing key.
        card.customer.points[2] = 77;
        Bench b(card);
        const QString file = b.path("klient.txt");
        // The third argument makes the save include the points section, which the edit below
        // needs.
        QVERIFY(zapiszPlikKlienta(file, freshPage(), true));
        QByteArray text = contents(file);
        // Makes sure that the line to be replaced is there; otherwise the replacement would do
        // nothing and the row would test the value 0.
        QVERIFY(text.contains("rekord2=0\r\n"));
        // An empty line removes the key together with its line end, so no blank line is left in
        // the section.
        text.replace("rekord2=0\r\n", line.isEmpty() ? QByteArray() : line + "\r\n");
        put(file, text);

        const int exit = b.run({"zapisz", "--punkty", file});
        if (problem.isEmpty()) {
            QCOMPARE(exit, kExitOk);
            QVERIFY2(b.tool.err.isEmpty(), qPrintable(b.tool.errors()));
            QCOMPARE(b.customer().points[2], onCard);
            return;
        }
        QCOMPARE(exit, kExitError);
        QCOMPARE(b.tool.err, QStringList{QStringLiteral("mervo-karta: plik %1, sekcja „punkty”: "
                                                        "%2; nic nie zapisano na kartę")
                                             .arg(file, problem)});
        QVERIFY(b.reader.reader.log.empty());
        QCOMPARE(b.customer().points[2], 77u);
    }

    // Every bad record is named, in the order of the keys.
    void strictPointsAll()
    {
        Bench b(VirtualReader::sampleCustomerCard());
        const QString file = b.path("klient.txt");
        QVERIFY(zapiszPlikKlienta(file, freshPage(), true));
        QByteArray text = contents(file);
        // The first and the last key are spoiled, in two different ways, so stopping at the first
        // bad record would be noticed. Both problems share one message, joined by a semicolon,
        // with a single closing remark that nothing was written.
        text.replace("rekord0=0", "rekord0=-1");
        text.replace("rekord7=0", "rekord7=5000000000");
        put(file, text);
        QCOMPARE(b.run({"zapisz", "--punkty", file}), kExitError);
        QCOMPARE(b.tool.err,
                 QStringList{QStringLiteral("mervo-karta: plik %1, sekcja „punkty”: rekord0: „-1” "
                                            "nie jest liczbą całkowitą bez znaku; rekord7: "
                                            "5000000000 to więcej niż 999999999, najwięcej "
                                            "punktów, jakie przyjmuje edytor kart; nic nie "
                                            "zapisano na kartę")
                                 .arg(file)});
        // Without --punkty the section is not read: the rest of the file goes.
        QCOMPARE(b.run({"zapisz", file}), kExitOk);
    }

    // porownaj: nothing printed when equal; each field that differs, in the file's terms.
    void compare_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QStringList>("lines");
        // Empty from and to mean that the file stays as czytaj wrote it.
        QTest::newRow("klienta, zgodna") << false << QByteArray() << QByteArray() << QStringList{};
        QTest::newRow("klienta, NIP i rekord")
            << false << QByteArray("nip=123-456-78-90\r\n[punkty]\r\nrekord0=100")
            << QByteArray("nip=1\r\n[punkty]\r\nrekord0=101")
            << QStringList{"NIP: w pliku „1”, na karcie „123-456-78-90”",
                           "Rekord 0: w pliku 101, na karcie 100"};
        QTest::newRow("klienta, bez sekcji punkty rekordy się nie liczą")
            << false << QByteArray("[punkty]\r\nrekord0=100") << QByteArray("[inne]\r\nx=1")
            << QStringList{};
        QTest::newRow("serwisowa, zgodna") << true << QByteArray() << QByteArray() << QStringList{};
        QTest::newRow("serwisowa, przelicznik")
            << true << QByteArray("[przelicznik]\r\npunkt=10")
            << QByteArray("[przelicznik]\r\npunkt=12")
            << QStringList{"Przelicznik: w pliku 12, na karcie 10"};
        QTest::newRow("serwisowa, prezent jako tekst")
            << true << QByteArray("prez9=2500") << QByteArray("prez9=abc")
            << QStringList{"Prezent 10: w pliku 0, na karcie 2500"};
    }
    void compare()
    {
        QFETCH(bool, service);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        Bench b(service ? VirtualReader::sampleServiceCard() : VirtualReader::sampleCustomerCard());
        const QString file = b.path("karta.txt");
        QCOMPARE(b.run({"czytaj", file}), kExitOk);
        QByteArray text = contents(file);
        if (!from.isEmpty()) {
            // Guards the edit: if the sample card or the file layout changes, the test stops here
            // and does not compare an unedited file.
            QVERIFY(text.contains(from));
            text.replace(from, to);
        }
        put(file, text);
        QFETCH(QStringList, lines);
        QCOMPARE(b.run({"porownaj", file}), lines.isEmpty() ? kExitOk : kExitDiffers);
        // Differences are the result of porownaj, so they belong on standard output, and the error
        // output has to stay empty even when the exit code is kExitDiffers.
        QCOMPARE(b.tool.out, lines);
        QVERIFY(b.tool.err.isEmpty());
    }

    // A file that is missing, no file, or no data file: told, exit 2, the reader untouched.
    void badFiles_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // The %1 in these messages is filled with the full path in badFiles, since the temporary
        // folder is not known while the rows are built.
        QTest::newRow("brak pliku") << "zapisz"
                                    << "nie-ma.txt"
                                    << "nie można odczytać pliku %1: plik nie istnieje";
        QTest::newRow("katalog") << "porownaj"
                                 << "katalog"
                                 << "nie można odczytać pliku %1: to nie jest zwykły plik";
        QTest::newRow("nie plik danych") << "zapisz"
                                         << "inny.txt"
                                         << "plik %1 nie jest plikiem danych karty klienta ani "
                                            "karty serwisowej";
    }
    void badFiles()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(QString, message);
        Bench b(VirtualReader::sampleCustomerCard());
        // The directory and the foreign file are made for every row; the name column decides which
        // one the tool is given, or names one that does not exist.
        QVERIFY(QDir(b.folder.path()).mkdir("katalog"));
        // numer_karty is also a key of customer files, but standing under this heading alone it
        // must not make the file pass for one.
        put(b.path("inny.txt"), "[numery]\r\nnumer_karty=1\r\n");
        const QString file = b.folder.filePath(name);
        QCOMPARE(b.run({command, file}), kExitError);
        QCOMPARE(b.tool.err, QStringList{"mervo-karta: " + message.arg(file)});
        QVERIFY(b.reader.reader.log.empty());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The class is declared in a
// .cpp file, which is why the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
