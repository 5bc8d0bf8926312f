// formatuj inside the test program: blank cards made customer and service cards the reader then
// recognises, formatted cards refused with what they hold and formatted again with --nadpisz,
// and what goes wrong: no card, a card too small, a reader that cannot format, a card pulled
// out halfway, a header read back that is not the one asked for.
#include "toolrun.h"

#include "czytniktestowy.h"

#include "card/bytes.h"
#include "card/cardlayout.h"
#include "environment.h"
#include "link/wrappers/forwardinglink.h"
#include "serial/seriallink.h"
#include "simulator/simulatorcontrol.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using cardtool::kExitError;
using cardtool::kExitOk;

// The refusal of a formatted card: "mervo-karta: karta jest już sformatowana: " + what it holds;
// of one without a valid header that holds something: "karta nie jest pusta: ".
QString refusal(const QString& held, bool formatted = true)
{
    return QStringLiteral("mervo-karta: karta %1: %2 – użyj --nadpisz, aby sformatować ją od nowa "
                          "(jej dane przepadną)")
        .arg(formatted ? QStringLiteral("jest już sformatowana") : QStringLiteral("nie jest pusta"),
             held);
}

// What the link under the tool does with the card's header and formatting.
enum class Formatting
{
    Reader,        // what the reader does
    NoMemory,      // as the serial link, whose reader does not reach the card's memory
    OtherFormat,   // the card is formatted as the other format
    Nothing,       // nothing is done, and success answered
    PulledHalfway, // the old header marked as being formatted, then the card pulled out: 50
    PulledBefore,  // the card pulled out after the header read, before formatting: 50
    NotKept        // written, but read again the card did not hold what was written: 60
};

// The test reader's link with formatting as the test wants it.
class FormattingLink : public ForwardingLink
{
public:
    FormattingLink(CzytnikTestowy& reader, Formatting formatting)
        : ForwardingLink(reader.link), m_reader(reader.reader), m_formatting(formatting)
    {
    }

    [[nodiscard]] Capabilities capabilities(std::uint8_t port) const override
    {
        if (m_formatting == Formatting::NoMemory)
            return m_serial.capabilities(port);
        return ForwardingLink::capabilities(port);
    }
    [[nodiscard]] KodBledu readCardHeader(std::optional<cardlayout::Header>& header) override
    {
        if (m_formatting == Formatting::NoMemory)
            return m_serial.readCardHeader(header);
        return ForwardingLink::readCardHeader(header);
    }
    [[nodiscard]] KodBledu formatCard(cardlayout::Format format, cardlayout::Overwrite overwrite,
                                      cardlayout::Found& found) override
    {
        using cardlayout::Format;
        found = {};
        switch (m_formatting) {
        case Formatting::Reader:
            break;
        case Formatting::NoMemory:
            return m_serial.formatCard(format, overwrite, found);
        case Formatting::OtherFormat:
            format = format == Format::Customer ? Format::Service : Format::Customer;
            break;
        case Formatting::Nothing:
            return 0;
        case Formatting::NotKept:
            found.kept = false;
            return kCodeCardRejected;
        case Formatting::PulledHalfway:
            pulledOut = m_reader.cardImage().value_or(QByteArray());
            pulledOut.replace(0, cardlayout::kHeaderBytes, cardlayout::formattingHeader());
            m_reader.removeCard();
            found.written = true;
            return kCodeNoCard;
        case Formatting::PulledBefore:
            m_reader.removeCard();
            break;
        }
        return ForwardingLink::formatCard(format, overwrite, found);
    }

    QByteArray pulledOut; // the card as it left the reader halfway

private:
    VirtualReader& m_reader;
    Formatting m_formatting;
    SerialLink m_serial; // its capabilities and answers to the header and formatting calls only
};

// A reader with a card of the simulator's language ("unformatted", "none": no card) and the
// station's network number, the tool's link over it.
struct Bench
{
    Bench(const QString& card, std::uint16_t network, Formatting formatting = Formatting::Reader)
        : link(reader, formatting)
    {
        reader.reader.setNetwork(network);
        if (!control.insert(card))
            qFatal("unknown card word");
    }

    int run(const QStringList& arguments)
    {
        tool = ToolRun();
        return tool.run(arguments, link);
    }
    [[nodiscard]] TRodzajKarty kind()
    {
        TRodzajKarty k = rkBrakKarty;
        return BadajKarte(reader.link, k) == 0 ? k : rkBrakKarty;
    }

    CzytnikTestowy reader;
    SimulatorControl control{reader.reader};
    FormattingLink link;
    ToolRun tool;
};

bool fresh(const CustomerMemory& m)
{
    const auto zero = [](auto v) { return v == 0; };
    const auto blank = [](std::uint8_t c) { return c == ' '; };
    return std::ranges::all_of(m.number, zero) &&
           m.expiry == std::array<std::uint8_t, 6>{'0', '0', '0', '1', '0', '1'} &&
           std::ranges::all_of(m.name, blank) && std::ranges::all_of(m.nip, blank) &&
           std::ranges::all_of(m.points, zero);
}

bool fresh(const ServiceMemory& m)
{
    const auto zero = [](auto v) { return v == 0; };
    return std::ranges::all_of(m.gifts, zero) && std::ranges::all_of(m.rowEnd, zero) &&
           std::ranges::all_of(m.percent, zero) && m.pointValue == 0 &&
           std::ranges::all_of(m.configuration, zero) && std::ranges::all_of(m.transfer, zero);
}

} // namespace

Q_DECLARE_METATYPE(Formatting)

class TestFormat : public QObject
{
    Q_OBJECT

private slots:
    // A blank card becomes a fresh card of the format asked for, which the reader recognises
    // for the station's network. Formatted, it is refused as the other format and left as it
    // is; with --nadpisz it becomes the other format.
    void blankCard_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("held");
        QTest::newRow("klienta") << "klienta" << int(rkKlienta)
                                 << "Sformatowano kartę klienta dla sieci 7."
                                 << "karta klienta nr 0, numer sieci 7";
        QTest::newRow("serwisowa")
            << "serwisowa" << int(rkSerwisowa) << "Sformatowano kartę serwisową dla sieci 7."
            << "karta serwisowa, numer sieci 7";
    }
    void blankCard()
    {
        QFETCH(QString, word);
        QFETCH(int, kind);
        QFETCH(QString, done);
        QFETCH(QString, held);
        Bench b(QStringLiteral("unformatted"), 7);
        QCOMPARE(b.run({"formatuj", word, "--siec", "7"}), kExitOk);
        QVERIFY2(b.tool.err.isEmpty(), qPrintable(b.tool.errors()));
        QCOMPARE(b.tool.out, QStringList{done});
        QCOMPARE(int(b.kind()), kind);
        const VirtualCard card = b.reader.reader.card();
        QVERIFY(kind == rkKlienta ? fresh(card.customer) : fresh(card.service));

        const QString other = kind == rkKlienta ? "serwisowa" : "klienta";
        const QByteArray before = b.reader.reader.cardImage().value_or(QByteArray());
        QCOMPARE(b.run({"formatuj", other, "--siec", "7"}), kExitError);
        QCOMPARE(b.tool.err, QStringList{refusal(held)});
        QCOMPARE(b.reader.reader.cardImage(), before);

        QCOMPARE(b.run({"formatuj", other, "--siec", "7", "--nadpisz"}), kExitOk);
        QCOMPARE(int(b.kind()), kind == rkKlienta ? int(rkSerwisowa) : int(rkKlienta));
    }

    // What the card in the demo reader holds: a blank card is formatted straight away; a
    // formatted one, or one whose header is broken or who holds its header but is too small for
    // it, is refused, naming what it holds, and formatted with --nadpisz.
    void heldCard_data()
    {
        QTest::addColumn<QStringList>("demo");
        QTest::addColumn<QString>("held"); // empty: blank
        QTest::addColumn<int>("network");
        QTest::addColumn<bool>("formatted"); // a valid header, on a card that holds its format
        QTest::newRow("klienta, z numerem i nazwą")
            << QStringList{} << "karta klienta nr 123456789012 (JAN KOWALSKI ŁÓDŹ), numer sieci 0"
            << 0 << true;
        QTest::newRow("klienta innej sieci")
            << QStringList{"--siec", "7", "--demo-polecenie", "insert wrongnet"}
            << "karta klienta, numer sieci 8" << 7 << true;
        QTest::newRow("serwisowa") << QStringList{"--karta", "serwisowa", "--siec", "7"}
                                   << "karta serwisowa, numer sieci 7" << 7 << true;
        QTest::newRow("MASTER") << QStringList{"--demo-polecenie", "insert master"}
                                << "karta MASTER, numer sieci 0" << 0 << true;
        QTest::newRow("nieformatowana")
            << QStringList{"--demo-polecenie", "insert unformatted"} << QString() << 0 << false;
        QTest::newRow("nieformatowana 24C02")
            << QStringList{"--demo-polecenie", "insert unformatted 24C02"} << QString() << 0
            << false;
        QTest::newRow("nagłówek z błędną sumą kontrolną")
            << QStringList{"--demo-polecenie", "insert badheader"}
            << "nagłówek z błędną sumą kontrolną (karta klienta, numer sieci 1)" << 0 << false;
        QTest::newRow("nagłówek serwisowy na zbyt małej karcie")
            << QStringList{"--demo-polecenie", "insert undersized"}
            << "nagłówek karty serwisowej, numer sieci 0, na karcie za małej na ten format (256 "
               "bajtów)"
            << 0 << false;
    }
    void heldCard()
    {
        QFETCH(QStringList, demo);
        QFETCH(QString, held);
        QFETCH(int, network);
        QFETCH(bool, formatted);
        const QStringList arguments = QStringList{"formatuj", "klienta", "--demo"} + demo;
        const QString done =
            QStringLiteral("Sformatowano kartę klienta dla sieci %1.").arg(network);
        ToolRun tool;
        if (held.isEmpty()) {
            QCOMPARE(tool.run(arguments), kExitOk);
            QCOMPARE(tool.out, QStringList{done});
            return;
        }
        QCOMPARE(tool.run(arguments), kExitError);
        QCOMPARE(tool.err, QStringList{refusal(held, formatted)});
        QVERIFY(tool.out.isEmpty());

        tool = ToolRun();
        QCOMPARE(tool.run(arguments + QStringList{"--nadpisz"}), kExitOk);
        const QString was = formatted ? QStringLiteral("Karta była już sformatowana: ")
                                      : QStringLiteral("Karta nie była pusta: ");
        QCOMPARE(tool.out,
                 (QStringList{was + held + " – formatowanie od nowa (--nadpisz).", done}));
    }

    // A card without a valid header that holds something: refused without --nadpisz, saying
    // what it holds, and left as it was; formatted with it.
    void notBlank_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("held");
        const QByteArray customer = VirtualReader::imageOf(VirtualReader::sampleCustomerCard(), 0);
        // A header whose fields are changed and whose check is made to fit them.
        const auto resealed = [&customer](int at, int value) {
            QByteArray b = customer;
            b[at] = char(value);
            bytes::putLe(bytes::crc16(b.constData(), 14),
                         reinterpret_cast<std::uint8_t*>(b.data()) + cardlayout::kCheckAt, 2);
            return b;
        };
        QByteArray data(2048, '\xFF');
        data.replace(0x21, 3, "abc");
        QTest::newRow("dane bez nagłówka") << data << "nie ma nagłówka, ale ma dane od adresu 021h";
        QTest::newRow("inna wersja układu")
            << resealed(cardlayout::kVersionAt, 2) << "nagłówek innej wersji układu karty (2)";
        QTest::newRow("nieznany format")
            << resealed(cardlayout::kFormatAt, 7) << "nagłówek nieznanego formatu (format 07h)";
        QTest::newRow("rozmiar niezgodny z formatem")
            << resealed(cardlayout::kSizeAt + 1, 8)
            << "nagłówek z rozmiarem niezgodnym z formatem (karta klienta, numer sieci 0)";
    }
    void notBlank()
    {
        QFETCH(QByteArray, image);
        QFETCH(QString, held);
        Bench b(QStringLiteral("none"), 0);
        b.reader.reader.insertImage(image);
        QCOMPARE(b.run({"formatuj", "klienta"}), kExitError);
        QCOMPARE(b.tool.err, QStringList{refusal(held, false)});
        QCOMPARE(b.reader.reader.cardImage(), std::optional(image));
        QCOMPARE(b.run({"formatuj", "klienta", "--nadpisz"}), kExitOk);
        QCOMPARE(b.tool.out, (QStringList{"Karta nie była pusta: " + held +
                                              " – formatowanie od nowa (--nadpisz).",
                                          "Sformatowano kartę klienta dla sieci 0."}));
    }

    // Each failure: one message, exit code 2.
    void failure_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("readerNetwork");
        QTest::addColumn<Formatting>("formatting");
        QTest::addColumn<QString>("message");
        QTest::newRow("brak karty")
            << "none" << QStringList{"formatuj", "klienta"} << 0 << Formatting::Reader
            << "formatowanie karty klienta: BRAK KARTY W CZYTNIKU";
        QTest::newRow("karta wyjęta przed formatowaniem")
            << "unformatted" << QStringList{"formatuj", "klienta"} << 0 << Formatting::PulledBefore
            << "formatowanie karty klienta: BRAK KARTY W CZYTNIKU";
        QTest::newRow("za mała karta")
            << "unformatted 24C04" << QStringList{"formatuj", "serwisowa"} << 0
            << Formatting::Reader
            << "formatowanie karty serwisowej: karta ma za mało pamięci na format karty "
               "serwisowej: 512 bajtów, a potrzeba 2048 (DANA PRZESŁANA DO CZYTNIKA POZA "
               "ZAKRESEM)";
        QTest::newRow("za mała karta, z nagłówkiem, --nadpisz")
            << "undersized" << QStringList{"formatuj", "serwisowa", "--nadpisz"} << 0
            << Formatting::Reader
            << "formatowanie karty serwisowej: karta ma za mało pamięci na format karty "
               "serwisowej: 256 bajtów, a potrzeba 2048 (DANA PRZESŁANA DO CZYTNIKA POZA "
               "ZAKRESEM)";
        QTest::newRow("karta klienta na 24C01")
            << "unformatted 24C01" << QStringList{"formatuj", "klienta"} << 0 << Formatting::Reader
            << "formatowanie karty klienta: karta ma za mało pamięci na format karty klienta: 128 "
               "bajtów, a potrzeba 256 (DANA PRZESŁANA DO CZYTNIKA POZA ZAKRESEM)";
        QTest::newRow("czytnik, który nie formatuje")
            << "unformatted" << QStringList{"formatuj", "klienta"} << 0 << Formatting::NoMemory
            << "formatowanie karty klienta: TEN CZYTNIK NIE FORMATUJE KART – czytnik na porcie "
               "COM1 nie sięga do pamięci karty; kartę sformatuje czytnik kart pamięciowych "
               "PC/SC (--port N=pcsc)";
        QTest::newRow("nagłówek innego formatu")
            << "unformatted" << QStringList{"formatuj", "klienta"} << 0 << Formatting::OtherFormat
            << "formatowanie karty klienta: po formatowaniu nagłówek karty to „karta serwisowa, "
               "numer sieci 0”, oczekiwano „karta klienta, numer sieci 0”";
        QTest::newRow("nagłówek innej sieci")
            << "unformatted" << QStringList{"formatuj", "serwisowa", "--siec", "7"} << 3
            << Formatting::Reader
            << "formatowanie karty serwisowej: po formatowaniu nagłówek karty to „karta "
               "serwisowa, numer sieci 3”, oczekiwano „karta serwisowa, numer sieci 7”";
        QTest::newRow("karta nie zachowała zapisu")
            << "unformatted" << QStringList{"formatuj", "serwisowa"} << 0 << Formatting::NotKept
            << "formatowanie karty serwisowej: odczytana ponownie po formatowaniu karta nie "
               "zawiera tego, co na nią zapisano – ma mniej pamięci, niż pokazuje czytnik, albo "
               "jest uszkodzona";
        QTest::newRow("brak nagłówka po formatowaniu")
            << "unformatted" << QStringList{"formatuj", "klienta"} << 0 << Formatting::Nothing
            << "formatowanie karty klienta: po formatowaniu karta nie ma ważnego nagłówka – "
               "sformatuj ją ponownie";
    }
    void failure()
    {
        QFETCH(QString, card);
        QFETCH(QStringList, arguments);
        QFETCH(int, readerNetwork);
        QFETCH(Formatting, formatting);
        QFETCH(QString, message);
        Bench b(card, std::uint16_t(readerNetwork), formatting);
        QCOMPARE(b.run(arguments), kExitError);
        QCOMPARE(b.tool.err, QStringList{"mervo-karta: " + message});
        QVERIFY(b.tool.out.isEmpty());
    }

    // A card pulled out halfway is said to be possibly half-formatted; put back, it has no
    // valid header and is formatted without --nadpisz.
    void pulledOutHalfway()
    {
        Bench b(QStringLiteral("customer"), 0, Formatting::PulledHalfway);
        QCOMPARE(b.run({"formatuj", "serwisowa", "--nadpisz"}), kExitError);
        QCOMPARE(b.tool.err,
                 QStringList{"mervo-karta: formatowanie karty serwisowej przerwane: BRAK KARTY W "
                             "CZYTNIKU; karta mogła zostać sformatowana tylko częściowo – "
                             "sformatuj ją ponownie"});

        QVERIFY(!b.reader.reader.hasCard());
        b.reader.reader.insertImage(b.link.pulledOut);
        ToolRun tool;
        QCOMPARE(tool.run({"formatuj", "serwisowa"}, b.reader.link), kExitOk);
        QCOMPARE(tool.out, QStringList{"Sformatowano kartę serwisową dla sieci 0."});
        QCOMPARE(int(b.kind()), int(rkSerwisowa));
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
