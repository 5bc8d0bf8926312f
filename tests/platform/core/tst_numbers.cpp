#include "platform/core/cp1250.h"
#include "platform/core/numbers.h"

#include <QTest>

namespace {

// A reading as the table below writes it: the number, or "none".
template <typename Int> QString shown(const std::optional<Int>& v)
{
    // Text can express a refusal that no integer value could. It also normalizes: "007" and "+8"
    // must show as "7" and "8".
    return v ? QString::number(*v) : QStringLiteral("none");
}

} // namespace

class TestNumbers : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void digitsOnly_data();
    void digitsOnly();
};

void TestNumbers::rules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decimal32");
    QTest::addColumn<QString>("decimal64");
    QTest::addColumn<QString>("padded32");
    QTest::addColumn<QString>("padded64");

    // The expected readings are plain ASCII, so Latin-1 suffices for them; the input is a QString
    // because some rows hold other characters.
    const auto row = [](const char* name, const QString& text, const char* d32, const char* d64,
                        const char* p32, const char* p64) {
        QTest::newRow(name) << text << QString::fromLatin1(d32) << QString::fromLatin1(d64)
                            << QString::fromLatin1(p32) << QString::fromLatin1(p64);
    };
    // Where both rules agree.
    row("digits", "42", "42", "42", "42", "42");
    row("zero", "0", "0", "0", "0", "0");
    row("leading zeros", "007", "7", "7", "7", "7");
    // Longer than the 19 digits of the largest 64-bit number: the value is limited, not the length
    // of the text.
    row("many leading zeros", "000000000000000000000042", "42", "42", "42", "42");
    row("plus sign", "+8", "8", "8", "8", "8");
    row("minus sign", "-7", "-7", "-7", "-7", "-7");
    row("blanks before", "  15", "15", "15", "15", "15");
    row("blanks before the sign", "  -15", "-15", "-15", "-15", "-15");
    row("empty", "", "none", "none", "none", "none");
    row("blanks only", "   ", "none", "none", "none", "none");
    row("sign only", "-", "none", "none", "none", "none");
    row("plus only", "+", "none", "none", "none", "none");
    row("two signs", "--1", "none", "none", "none", "none");
    row("plus and minus", "+-1", "none", "none", "none", "none");
    // Blanks may stand before the sign but not behind it.
    row("blank between sign and digits", "- 5", "none", "none", "none", "none");
    row("blank between digits", "4 2", "none", "none", "none", "none");
    row("decimal comma", "1,5", "none", "none", "none", "none");
    row("decimal point", "1.5", "none", "none", "none", "none");
    row("letters after", "12a", "none", "none", "none", "none");
    // ProfileFile's `readInteger` does accept this form and reads 16.
    row("hexadecimal is no decimal", "0x10", "none", "none", "none", "none");
    row("exponent", "1e3", "none", "none", "none", "none");
    // Unicode classes these characters as digits too, so a test by character class would let them
    // through; only 0 to 9 count.
    row("arabic-indic digits", QStringLiteral("٤٢"), "none", "none", "none", "none");
    row("fullwidth digits", QStringLiteral("４２"), "none", "none", "none", "none");
    // The ranges.
    row("32-bit top", "2147483647", "2147483647", "2147483647", "2147483647", "2147483647");
    // The magnitude, 2147483648, is one above the 32-bit top, so building the positive number
    // first and negating it afterwards would not fit.
    row("32-bit bottom", "-2147483648", "-2147483648", "-2147483648", "-2147483648", "-2147483648");
    // Out of range means no number, not a wrapped or clamped one.
    row("above 32 bits", "2147483648", "none", "2147483648", "none", "2147483648");
    row("below 32 bits", "-2147483649", "none", "-2147483649", "none", "-2147483649");
    row("64-bit top", "9223372036854775807", "none", "9223372036854775807", "none",
        "9223372036854775807");
    row("64-bit bottom", "-9223372036854775808", "none", "-9223372036854775808", "none",
        "-9223372036854775808");
    row("above 64 bits", "9223372036854775808", "none", "none", "none", "none");
    row("below 64 bits", "-9223372036854775809", "none", "none", "none", "none");
    // Beyond even the unsigned 64-bit range, which ends near 1.8 * 10^19.
    row("far beyond 64 bits", "99999999999999999999", "none", "none", "none", "none");
    // Where the rules differ: white space after the digits, and white space but the blank.
    row("blank after", "15 ", "none", "none", "15", "15");
    row("blanks around", " 42 ", "none", "none", "42", "42");
    // The decimal rule skips only the blank itself, so a leading tab makes it refuse the text.
    row("tab before", "\t42", "none", "none", "42", "42");
    row("tab after", "42\t", "none", "none", "42", "42");
    row("line break after", "42\r\n", "none", "none", "42", "42");
    row("no-break space before", QStringLiteral("\u00A042"), "none", "none", "42", "42");
    row("blanks around a negative", " -3 ", "none", "none", "-3", "-3");
}

void TestNumbers::rules()
{
    QFETCH(QString, text);
    QFETCH(QString, decimal32);
    QFETCH(QString, decimal64);
    QFETCH(QString, padded32);
    QFETCH(QString, padded64);
    QCOMPARE(shown(parseDecimal32(text)), decimal32);
    QCOMPARE(shown(parseDecimal64(text)), decimal64);
    QCOMPARE(shown(parsePaddedDecimal32(text)), padded32);
    QCOMPARE(shown(parsePaddedDecimal64(text)), padded64);
    // Single-byte text reads alike: no byte but the ASCII ones stands for a blank, sign or digit.
    QCOMPARE(shown(parseDecimal32(QByteArrayView(toCp1250(text)))), decimal32);
}

// The strict rule: digits and nothing else; past 64 bits the largest value.
void TestNumbers::digitsOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    const auto row = [](const char* name, const QString& text, const char* value) {
        QTest::newRow(name) << text << QString::fromLatin1(value);
    };
    row("digits", "42", "42");
    row("zero", "0", "0");
    row("leading zeros", "0000000000000000000000007", "7");
    row("empty", "", "none");
    row("plus sign", "+8", "none");
    row("minus sign", "-7", "none");
    row("blank before", " 15", "none");
    row("blank after", "15 ", "none");
    row("blank between digits", "4 2", "none");
    row("tab after", "42\t", "none");
    row("hexadecimal", "0x7fffffff", "none");
    row("decimal point", "1.5", "none");
    row("arabic-indic digits", QStringLiteral("٤٢"), "none");
    row("fullwidth digits", QStringLiteral("４２"), "none");
    row("64-bit top", "18446744073709551615", "18446744073709551615");
    row("past 64 bits", "18446744073709551616", "18446744073709551615");
    row("far past 64 bits", "99999999999999999999999", "18446744073709551615");
}

void TestNumbers::digitsOnly()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QCOMPARE(shown(parseDigits(text)), value);
}

// No application object is created; these tests use no event loop.
QTEST_APPLESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
