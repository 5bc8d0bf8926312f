// Names as given: a file name whose bytes are no UTF-8 (the data file, the list, the report,
// the trace) is refused by the program before anything, named with those bytes escaped, and
// nothing is created under another name; a UTF-8 name is taken byte for byte.
#include "rawrun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "k\xFF\xFE.txt": bytes that are no UTF-8, which Qt would turn into "k��.txt".
const QByteArray kBadName("k\xFF\xFE.txt");

// The message, the argument shown in place of %1.
const QString kMessage = QStringLiteral(
    "mervo-karta: argument „%1” nie jest tekstem UTF-8 (bajty spoza UTF-8 zapisano jako \\xNN); "
    "program nie użyje nazwy pliku, której nie może przekazać dokładnie tak, jak ją podano – "
    "zmień nazwę pliku\n");

QByteArrayList namesIn(const QString& folder)
{
    QByteArrayList out;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                      QDir::Hidden | QDir::System))
        out << QFile::encodeName(name);
    return out;
}

} // namespace

class TestNames : public QObject
{
    Q_OBJECT

private slots:
    void notUtf8Refused_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QString>("shown");
        const QString shown = QStringLiteral("k\\xFF\\xFE.txt");
        QTest::newRow("czytaj") << QByteArrayList{"czytaj", kBadName, "--demo"} << shown;
        QTest::newRow("the list") << QByteArrayList{"seria", kBadName, "--demo"} << shown;
        QTest::newRow("--raport") << QByteArrayList{"seria", "karty.csv", "--demo", "--raport",
                                                    kBadName}
                                  << shown;
        QTest::newRow("--slad") << QByteArrayList{"czytaj", "k.txt", "--demo", "--slad", kBadName}
                                << shown;
        QTest::newRow("--slad=") << QByteArrayList{"czytaj", "k.txt", "--demo",
                                                   "--slad=" + kBadName}
                                 << "--slad=" + shown;
    }
    void notUtf8Refused()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QString, shown);
        QTemporaryDir folder;
        QFile list(folder.filePath("karty.csv"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("numer;nazwa;nip;data_wazn\n1;A;;2040-01-01\n");
        list.close();
        const RawRun r = runWithBytes(MERVO_KARTA_PATH, arguments, folder.path());
        QCOMPARE(r.exit, 2);
        QCOMPARE(QString::fromUtf8(r.err), kMessage.arg(shown));
        QCOMPARE(namesIn(folder.path()), QByteArrayList{"karty.csv"});
    }

    // A name in UTF-8, Polish letters and all, is the file made.
    void utf8Taken()
    {
        QTemporaryDir folder;
        const QByteArray name = "kłódź ż.txt";
        const RawRun r = runWithBytes(MERVO_KARTA_PATH, {"czytaj", name, "--demo"}, folder.path());
        QCOMPARE(r.exit, 0);
        QCOMPARE(namesIn(folder.path()), QByteArrayList{name});
    }
};

QTEST_GUILESS_MAIN(TestNames)
#include "tst_names.moc"
