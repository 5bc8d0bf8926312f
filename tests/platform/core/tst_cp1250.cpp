/*
 * Checks the conversions between QString and code page 1250 bytes, and the lowering of single
 * bytes within that page. Fixed pairs are compared in both directions, then all 256 byte values go
 * to text and back to show that nothing is lost. Text with no place in the page is tested one way
 * only, since its question marks can't be turned back.
 */
#include "platform/core/cp1250.h"

#include <QSet>
#include <QTest>

class TestCp1250 : public QObject
{
    Q_OBJECT

private slots:
    void bothWays_data();
    void bothWays();
    void everyByteSurvivesRoundTrip();
    void missingCharactersBecomeQuestionMarks_data();
    void missingCharactersBecomeQuestionMarks();
    void lowerCase_data();
    void lowerCase();
};

void TestCp1250::bothWays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("polish capitals")
        << QStringLiteral("ĄĆĘŁŃÓŚŹŻ") << QByteArray("\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF");
    QTest::newRow("polish small") << QStringLiteral("ąćęłńóśźż")
                                  << QByteArray("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF");
    QTest::newRow("ascii and controls")
        << QStringLiteral("Ab 1=;\t\r\n") << QByteArray("Ab 1=;\t\r\n");
    // Both sides are built from a character and a count, since a QByteArray made from a plain
    // literal would end at the first nul.
    QTest::newRow("nul kept") << QString(QChar(0)) << QByteArray(1, '\0');
    QTest::newRow("euro, quotes, dashes")
        << QStringLiteral("€„”–—") << QByteArray("\x80\x84\x94\x96\x97");
    QTest::newRow("other central european") << QStringLiteral("ŠšŤťŽžĽľŔŕĂăŐőŰűŢţ˙")
                                            << QByteArray("\x8A\x9A\x8D\x9D\x8E\x9E\xBC\xBE"
                                                          "\xC0\xE0\xC3\xE3\xD5\xF5\xDB\xFB"
                                                          "\xDE\xFE\xFF");
    QTest::newRow("latin-1 letters in the page") << QStringLiteral("ÁÄÉÍÖÜßáäéíöü×÷")
                                                 << QByteArray("\xC1\xC4\xC9\xCD\xD6\xDC\xDF"
                                                               "\xE1\xE4\xE9\xED\xF6\xFC\xD7\xF7");
    // Bytes to which the page gives no character map to the code point of the same value, 0x81 to
    // U+0081, which keeps the round trip complete.
    QTest::newRow("unassigned bytes")
        << QStringLiteral("\u0081\u0083\u0088\u0090\u0098") << QByteArray("\x81\x83\x88\x90\x98");
    QTest::newRow("no-break space") << QStringLiteral("\u00A0") << QByteArray("\xA0");
}

void TestCp1250::bothWays()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toCp1250(text), bytes);
    QCOMPARE(fromCp1250(bytes), text);
}

void TestCp1250::everyByteSurvivesRoundTrip()
{
    QByteArray all;
    // The counter is an int because an 8-bit one would wrap before reaching 256 and the loop
    // wouldn't end.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = fromCp1250(all);
    QCOMPARE(text.size(), 256);
    // If two bytes shared a character the set would be smaller than 256, and one of them couldn't
    // be restored.
    QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 256); // one character per byte
    QCOMPARE(toCp1250(text), all);
}

void TestCp1250::missingCharactersBecomeQuestionMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("cyrillic and cjk") << QStringLiteral("aЖ中b") << QByteArray("a??b");
    QTest::newRow("latin-1 letters missing here") << QStringLiteral("ÀÈñ") << QByteArray("???");
    // The emoji takes two UTF-16 units in the QString but must give one question mark, so a
    // surrogate pair is consumed together. A surrogate without its partner also gives one.
    QTest::newRow("outside the BMP is one character") << QStringLiteral("x😀y") << QByteArray("x?y");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
}

void TestCp1250::missingCharactersBecomeQuestionMarks()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toCp1250(text), bytes);
}

void TestCp1250::lowerCase_data()
{
    QTest::addColumn<QByteArray>("capitals");
    QTest::addColumn<QByteArray>("smalls");
    QTest::newRow("ascii") << QByteArray("AMZ") << QByteArray("amz");
    // The distance between a capital and its small letter varies, 0x14 for A5 to B9 but 0x10 for
    // A3 to B3, so no single offset works for the page.
    QTest::newRow("polish") << QByteArray("\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF")
                            << QByteArray("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF");
    QTest::newRow("other central european")
        << QByteArray("\x8A\x8D\x8E\xBC\xC0\xC3\xC1\xC4\xC9\xD5\xDB\xDE\xAA")
        << QByteArray("\x9A\x9D\x9E\xBE\xE0\xE3\xE1\xE4\xE9\xF5\xFB\xFE\xBA");
    // Small letters, digits, signs and letters without a capital stay as they are.
    QTest::newRow("no capitals") << QByteArray("az09 =[]_\xB9\xBF\xB5\xDF\xFF\xA0\x80")
                                 << QByteArray("az09 =[]_\xB9\xBF\xB5\xDF\xFF\xA0\x80");
}

void TestCp1250::lowerCase()
{
    QFETCH(QByteArray, capitals);
    QFETCH(QByteArray, smalls);
    // Checked first because the loop indexes both arrays by the length of the capitals.
    QCOMPARE(capitals.size(), smalls.size());
    for (qsizetype i = 0; i < capitals.size(); ++i) {
        QCOMPARE(toLowerCp1250(capitals[i]), smalls[i]);
        // Lowering a byte that is already small must change nothing, so applying it twice is the
        // same as once.
        QCOMPARE(toLowerCp1250(smalls[i]), smalls[i]);
    }
}

QTEST_GUILESS_MAIN(TestCp1250)
#include "tst_cp1250.moc"
