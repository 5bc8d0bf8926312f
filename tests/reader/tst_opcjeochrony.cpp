// The protection options both programs read: the transport code taken in either case and
// refused otherwise without its value, the station they make (the key file's bytes, the
// transport code given or FF FF FF, the last try, the lock), a key file refused with its
// reason, and the command line as a trace's header shows it.
#include "platform/files/keyfile.h"
#include "reader/opcjeochrony.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestOpcjeOchrony : public QObject
{
    Q_OBJECT

private slots:
    void kodFabryczny_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QByteArray>("kod"); // empty: refused
        QTest::newRow("FFFFFF") << "FFFFFF" << QByteArray("\xFF\xFF\xFF", 3);
        QTest::newRow("małe litery") << "a1b2c3" << QByteArray("\xA1\xB2\xC3", 3);
        QTest::newRow("zera") << "000000" << QByteArray(3, '\0');
        QTest::newRow("5 cyfr") << "12345" << QByteArray();
        QTest::newRow("7 cyfr") << "1234567" << QByteArray();
        QTest::newRow("G") << "12345G" << QByteArray();
        QTest::newRow("0x") << "0x1234" << QByteArray();
        QTest::newRow("spacje") << "12 34 56" << QByteArray();
        QTest::newRow("puste") << "" << QByteArray();
    }
    void kodFabryczny()
    {
        QFETCH(QString, hex);
        QFETCH(QByteArray, kod);
        OpcjeOchrony o;
        const QString blad = o.wezKodFabryczny(hex);
        QCOMPARE(blad.isEmpty(), !kod.isEmpty());
        QCOMPARE(o.kodFabrycznyPodany(), !kod.isEmpty());
        if (!blad.isEmpty()) {
            QVERIFY(hex.isEmpty() || !blad.contains(hex, Qt::CaseInsensitive));
            return;
        }
        QString brak;
        const auto stanowisko = o.stanowisko(brak);
        QVERIFY(stanowisko);
        QCOMPARE(stanowisko->transportCode.bytes().toByteArray(), kod);
    }

    // Without options: no key, FF FF FF, no last try, no lock. With them: each set, the key the
    // file's bytes.
    void stanowisko()
    {
        QString blad;
        const auto domyslne = OpcjeOchrony().stanowisko(blad);
        QVERIFY(domyslne);
        QVERIFY(!domyslne->key);
        QCOMPARE(domyslne->transportCode.bytes().toByteArray(), QByteArray("\xFF\xFF\xFF", 3));
        QVERIFY(!domyslne->lastTry && !domyslne->lockFormatted);

        QTemporaryDir katalog;
        QVERIFY(::chmod(QFile::encodeName(katalog.path()).constData(), 0700) == 0);
        const QString plik = katalog.filePath("klucz");
        QVERIFY2(createKeyFile(plik, blad), qPrintable(blad));
        QFile f(plik);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bajty = f.readAll();

        OpcjeOchrony o;
        QCOMPARE(o.wezKlucz(plik), QString());
        QCOMPARE(o.wezKodFabryczny("123456"), QString());
        o.ustawOstatniaProba();
        o.ustawZablokuj();
        o.ustawTylkoChronione();
        const OpcjeOchrony kopia = o; // the options are copied around; the code is one secret
        const auto s = kopia.stanowisko(blad);
        QVERIFY2(s, qPrintable(blad));
        QVERIFY(s->key);
        QCOMPARE(s->key->bytes().toByteArray(), bajty);
        QCOMPARE(s->transportCode.bytes().toByteArray(), QByteArray("\x12\x34\x56", 3));
        QVERIFY(s->lastTry && s->lockFormatted && kopia.tylkoChronione());

        // A key file refused: no station, the reason naming the file.
        QVERIFY(::chmod(QFile::encodeName(plik).constData(), 0640) == 0);
        QVERIFY(!o.stanowisko(blad));
        QVERIFY2(blad.contains(plik) && blad.contains(QStringLiteral("0640")), qPrintable(blad));
    }

    void bezTajemnic_data()
    {
        QTest::addColumn<QStringList>("argumenty");
        QTest::addColumn<QStringList>("naglowek");
        QTest::newRow("osobno") << QStringList{"formatuj", "--kod-fabryczny", "A1B2C3", "--siec",
                                               "7"}
                                << QStringList{"formatuj", "--kod-fabryczny", "** ** **", "--siec",
                                               "7"};
        QTest::newRow("z =") << QStringList{"--kod-fabryczny=a1b2c3", "formatuj"}
                             << QStringList{"--kod-fabryczny=** ** **", "formatuj"};
        QTest::newRow("bez kodu") << QStringList{"zapisz", "k.txt", "--klucz", "klucz"}
                                  << QStringList{"zapisz", "k.txt", "--klucz", "klucz"};
    }
    void bezTajemnic()
    {
        QFETCH(QStringList, argumenty);
        QTEST(OpcjeOchrony::bezTajemnic(argumenty), "naglowek");
    }
};

QTEST_GUILESS_MAIN(TestOpcjeOchrony)
#include "tst_opcjeochrony.moc"
