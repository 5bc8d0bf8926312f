// mervo-karta as a program on an SLE4442 in a PC/SC reader (run inside tests/support/pcsc-rig.sh,
// mervo-sim --pcsc playing the card): a blank card formatted with the station's key, a customer
// file written and read back unchanged, the card's code no longer the transport code; another
// key refused without a try; two tries left written with the right key (three again); one try
// left refused without a try unless --ostatnia-proba; no key: read, writes refused; info,
// --porty, --zablokuj; seria with another key and with the right one.
#include "pcsccardsim.h"
#include "processrun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QStringList kReader{"--port", "1=pcsc", "--siec", "7"};

} // namespace

class TestPcscProtectedProcess : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QString m_key;     // the station's key file
    QString m_other;   // another station's
    QString m_file;    // a customer data file of network 7's demo card
    QString m_changed; // the same with another card number: a write that changes bytes

    [[nodiscard]] QString path(const char* name) const { return m_folder.filePath(name); }

private slots:
    void initTestCase()
    {
        if (!PcscCardSim::whyNoRig().isEmpty())
            QSKIP(qPrintable(PcscCardSim::whyNoRig()));
        QVERIFY(::chmod(QFile::encodeName(m_folder.path()).constData(), 0700) == 0);
        m_key = path("klucz");
        m_other = path("inny-klucz");
        for (const QString& key : {m_key, m_other})
            QCOMPARE(runTool({"klucz", "--cicho", key}).exit, 0);
        m_file = path("klient.txt");
        QCOMPARE(runTool({"czytaj", "--demo", "--cicho", "--siec", "7", m_file}).exit, 0);
        m_changed = path("inny-numer.txt");
        QByteArray text = contents(m_file);
        QVERIFY(text.contains("numer_karty=123456789012"));
        text.replace("numer_karty=123456789012", "numer_karty=555");
        QFile f(m_changed);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // The whole life of a protected card, on one card in the emulator.
    void protectedCard()
    {
        PcscCardSim sim(QStringLiteral(MERVO_SIM_PATH), {"--insert", "sle4442 blank"});
        QVERIFY(sim.ready());

        // info on the blank card: no format, no identity yet, three tries, the chip's own
        // bytes locked.
        Result r = runTool(QStringList{"info", "--klucz", m_key} + kReader);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, "Rodzina karty: SLE4442 (SLE4442, 256 B)\n"
                        "Format: nieznany (karta czysta albo niesformatowana)\n"
                        "Ochrona: karta chroniona kodem (SLE4442)\n"
                        "Identyfikator karty: brak\n"
                        "Klucz stanowiska: karta bez identyfikatora (czysta, z kodem fabrycznym)\n"
                        "Próby kodu: 3 z 3\n"
                        "Zablokowane bajty: 0–3\n");

        // Without a key an SLE4442 is not formatted.
        r = runTool(QStringList{"formatuj", "klienta"} + kReader);
        QCOMPARE(r.exit, 2);
        QCOMPARE(sim.triesLeft(), 3);

        r = runTool(QStringList{"formatuj", "klienta", "--klucz", m_key} + kReader);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, "Sformatowano kartę klienta dla sieci 7.\n");
        QCOMPARE(r.exit, 0);
        QCOMPARE(sim.send("check-code FFFFFF"), "OK code differs");

        // zapisz and czytaj: the file comes back byte for byte.
        r = runTool(QStringList{"zapisz", "--cicho", "--punkty", m_file, "--klucz", m_key} +
                    kReader);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exit, 0);
        const QString back = path("z-karty.txt");
        r = runTool(QStringList{"czytaj", "--cicho", back} + kReader); // reading needs no key
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exit, 0);
        QCOMPARE(contents(back), contents(m_file));
        QCOMPARE(sim.triesLeft(), 3);

        // info tells it all, without a try.
        r = runTool(QStringList{"info", "--klucz", m_key} + kReader);
        QCOMPARE(r.exit, 0);
        QVERIFY2(r.out.contains("Ochrona: karta chroniona kodem (SLE4442)\n"), qPrintable(r.out));
        QVERIFY2(r.out.contains("Klucz stanowiska: pasuje do karty\n"), qPrintable(r.out));
        QVERIFY2(r.out.contains("Próby kodu: 3 z 3\n"), qPrintable(r.out));
        QVERIFY2(r.out.contains("Format: karta klienta, numer sieci 7\n"), qPrintable(r.out));

        // --porty says so in the port's line.
        r = runTool({"--porty", "--port", "1=pcsc", "--siec", "7"});
        QCOMPARE(r.exit, 0);
        const QString reader = PcscCardSim::readerName();
        QVERIFY2(r.out.contains("COM1 = " + reader + ": jest (czytnik PC/SC „" + reader +
                                "”, numer sieci stanowiska 7, karta chroniona kodem "
                                "(SLE4442))\n"),
                 qPrintable(r.out));
        QCOMPARE(sim.triesLeft(), 3);

        // Another key, no key: refused before anything is presented; the card as it was.
        const QByteArray before = sim.dump();
        r = runTool(QStringList{"zapisz", "--cicho", m_changed, "--klucz", m_other} + kReader);
        QCOMPARE(r.exit, 2);
        QCOMPARE(r.err, "mervo-karta: zapis karty klienta przerwany: klucz stanowiska nie pasuje "
                        "do tej karty – karta sformatowana innym kluczem\n");
        r = runTool(QStringList{"info", "--klucz", m_other} + kReader);
        QVERIFY2(r.out.contains("Klucz stanowiska: nie pasuje"), qPrintable(r.out));
        r = runTool(QStringList{"zapisz", "--cicho", m_changed} + kReader);
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.contains("--klucz PLIK"), qPrintable(r.err));
        QCOMPARE(sim.triesLeft(), 3);
        QCOMPARE(sim.dump(), before);

        // Two tries left: the right key writes, and the card has three again.
        QVERIFY(sim.control("reset sle4442 again tries 2"));
        r = runTool(QStringList{"zapisz", "--cicho", m_changed, "--klucz", m_key} + kReader);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exit, 0);
        QCOMPARE(sim.triesLeft(), 3);

        // One try left: refused without the try, unless --ostatnia-proba.
        QVERIFY(sim.control("reset sle4442 again tries 1"));
        r = runTool(QStringList{"zapisz", "--cicho", m_file, "--klucz", m_key} + kReader);
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.contains("--ostatnia-proba"), qPrintable(r.err));
        QCOMPARE(sim.triesLeft(), 1);
        r = runTool(QStringList{"zapisz", "--cicho", m_file, "--klucz", m_key, "--ostatnia-proba"} +
                    kReader);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exit, 0);
        QCOMPARE(sim.triesLeft(), 3);

        // A blank card formatted with --zablokuj: said to be for ever, and then so.
        QVERIFY(sim.control("reset sle4442 blank"));
        r = runTool(QStringList{"formatuj", "klienta", "--klucz", m_key, "--zablokuj"} + kReader);
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.err,
                 "mervo-karta: uwaga: --zablokuj: nagłówek, identyfikator i sprawdzenie klucza "
                 "karty zostaną zablokowane na zawsze – tego nie da się cofnąć\n");
        r = runTool(QStringList{"info", "--klucz", m_key} + kReader);
        QVERIFY2(!r.out.contains("Zablokowane bajty: 0–3\n") &&
                     r.out.contains("Zablokowane bajty: 0–"),
                 qPrintable(r.out));

        // --tylko-chronione takes this card.
        r = runTool(
            QStringList{"zapisz", "--cicho", m_changed, "--klucz", m_key, "--tylko-chronione"} +
            kReader);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exit, 0);
    }

    // seria on an SLE4442 formatted with the key: written with the key and reported
    // "zapisano"; the same card for a station of another key refused, reported with the
    // reason, no try spent.
    void batch()
    {
        PcscCardSim sim(QStringLiteral(MERVO_SIM_PATH), {"--insert", "sle4442 blank"});
        QVERIFY(sim.ready());
        QCOMPARE(
            runTool(QStringList{"formatuj", "klienta", "--cicho", "--klucz", m_key} + kReader).exit,
            0);
        QVERIFY(sim.control("remove"));
        const QString list = path("karty.csv");
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("numer;nazwa;nip;data_wazn\r\n1001;ANNA NOWAK;526-000-12-46;2040-01-31\r\n");
        f.close();

        BatchOperator op;
        op.putInBlank = [&sim] { return sim.control("insert sle4442 again"); };
        op.takeOut = [&sim] { return sim.control("remove"); };
        const QStringList batch =
            QStringList{"seria", list, "--odstep", "20", "--czekaj", "30"} + kReader;
        int code = op.run(batch + QStringList{"--klucz", m_other});
        QVERIFY2(code == 1 && op.answered, qPrintable(op.lines.join(u'\n')));
        QCOMPARE(sim.triesLeft(), 3);
        const QString report = path("karty-raport.csv");
        QVERIFY2(QString::fromUtf8(contents(report))
                     .contains("klucz stanowiska nie pasuje do tej "
                               "karty"),
                 contents(report).constData());

        // The failed row is written by the next run, with the right key.
        QVERIFY(sim.control("remove"));
        code = op.run(batch + QStringList{"--klucz", m_key});
        QVERIFY2(code == 0 && op.answered, qPrintable(op.lines.join(u'\n')));
        QVERIFY2(op.lines.contains("Seria zakończona: zapisano 1 z 1 kart."),
                 qPrintable(op.lines.join(u'\n')));
        QCOMPARE(sim.triesLeft(), 3);
    }
};

QTEST_GUILESS_MAIN(TestPcscProtectedProcess)
#include "tst_pcscprotectedprocess.moc"
