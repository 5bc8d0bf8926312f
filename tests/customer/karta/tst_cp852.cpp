// The card text encoding: Windows-1250 to code page 852 and back.
#include "customer/karta/cp852.h"
#include "testsupport.h"

#include <QtTest>

#include <set>

namespace {

// Windows-1250 code, code page 852 code of the eighteen Polish letters.
const std::vector<std::pair<int, int>> kLitery{
    {165, 164}, {198, 143}, {202, 168}, {163, 157}, {209, 227}, {211, 224},
    {140, 151}, {143, 141}, {175, 189}, {185, 165}, {230, 134}, {234, 169},
    {179, 136}, {241, 228}, {243, 162}, {156, 152}, {159, 171}, {191, 190}};

} // namespace

class TestCp852 : public QObject
{
    Q_OBJECT

private slots:
    void tabela();
    void bezZmian_data();
    void bezZmian();
    void lodz();
    void kodyKtoreNieWracaja();
};

void TestCp852::tabela()
{
    for (const auto& [w1250, w852] : kLitery) {
        QCOMPARE(DoCP852(rawBytes({w1250})), rawBytes({w852}));
        QCOMPARE(ZCP852(rawBytes({w852})), rawBytes({w1250}));
    }
    // Every other code passes unchanged in each direction.
    std::set<int> z1250, z852;
    // The two sets overlap: 143 and 165 are letters in both code pages, so membership is tested
    // separately for each direction.
    for (const auto& [a, b] : kLitery) {
        z1250.insert(a);
        z852.insert(b);
    }
    for (int c = 0; c < 256; ++c) {
        if (!z1250.count(c))
            QCOMPARE(DoCP852(rawBytes({c})), rawBytes({c}));
        if (!z852.count(c))
            QCOMPARE(ZCP852(rawBytes({c})), rawBytes({c}));
    }
    // Looked up once: Ą (165) becomes 164 although 165 is itself a code page 852 letter.
    QCOMPARE(DoCP852(rawBytes({165, 185})), rawBytes({164, 165}));
    // The same holds backwards: 164 becomes 165 and stops there, where a second lookup would turn
    // it into 185.
    QCOMPARE(ZCP852(rawBytes({165, 164})), rawBytes({185, 165}));
}

void TestCp852::bezZmian_data()
{
    QTest::addColumn<QByteArray>("tekst");
    QTest::newRow("pusty") << QByteArray();
    QTest::newRow("litery, cyfry, blanki") << QByteArray("JAN Kowalski 123-456  ");
    QTest::newRow("e z akcentem") << rawBytes({233});
    // The explicit length keeps the zero byte; without it the array would end after "A".
    QTest::newRow("zero w srodku") << QByteArray("A\0B", 3);
    QTest::newRow("255 znakow") << QByteArray(255, 'z');
}

// Both directions run on the same text, so a row may hold only codes that neither direction
// changes.
void TestCp852::bezZmian()
{
    QFETCH(QByteArray, tekst);
    QCOMPARE(DoCP852(tekst), tekst);
    QCOMPARE(ZCP852(tekst), tekst);
}

void TestCp852::lodz()
{
    // Three letters change and the plain 100 between them stays: 163 to 157, 243 to 162, 159 to
    // 171.
    QCOMPARE(DoCP852(rawBytes({163, 243, 100, 159})), rawBytes({157, 162, 100, 171}));
    QCOMPARE(ZCP852(rawBytes({157, 162, 100, 171})), rawBytes({163, 243, 100, 159}));
}

void TestCp852::kodyKtoreNieWracaja()
{
    // Windows-1250 codes that are code page 852 letters come back as those letters.
    const std::vector<std::pair<int, int>> tabela{{134, 230}, {136, 179}, {141, 143}, {151, 140},
                                                  {152, 156}, {157, 163}, {162, 243}, {164, 165},
                                                  {168, 202}, {169, 234}, {171, 159}, {189, 175},
                                                  {190, 191}, {224, 211}, {227, 209}, {228, 241}};
    // Code 134 shows the loss: it is no letter in Windows-1250, so it goes out as 134, and on the
    // way back it is read as the letter 230. Of the eighteen letter codes of page 852, 143 and 165
    // do return, being Windows-1250 letters that are translated on the way out (165 to 164 to
    // 165). That leaves 16.
    int niewracajacych = 0;
    for (int c = 0; c < 256; ++c) {
        if (ZCP852(DoCP852(rawBytes({c}))) != rawBytes({c}))
            ++niewracajacych;
    }
    QCOMPARE(niewracajacych, 16);
    for (const auto& [wyslany, wraca] : tabela)
        QCOMPARE(ZCP852(DoCP852(rawBytes({wyslany}))), rawBytes({wraca}));
}

QTEST_GUILESS_MAIN(TestCp852)
#include "tst_cp852.moc"
