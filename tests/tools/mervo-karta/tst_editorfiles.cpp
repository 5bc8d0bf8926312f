// The files of mervo-karta in the editor: a card read by the tool and loaded by the editor's
// page shows as the page's own read of the card shows it, and the page's save keeps the points
// section of the tool's customer file; a file holding a zero byte is refused by both alike.
#include "toolrun.h"

#include "czytniktestowy.h"

#include "customer/karta/plikklienta.h"
#include "customer/strona/stronaklienta.h"
#include "environment.h"
#include "service/karta/kartaserwisowa.h"
#include "service/karta/plikserwisowy.h"
#include "service/strona/stronaserwisowa.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestEditorFiles : public QObject
{
    Q_OBJECT

private slots:
    void customerFile()
    {
        QTemporaryDir folder;
        CzytnikTestowy reader(VirtualReader::sampleCustomerCard());
        const QString file = folder.filePath("klient.txt");
        ToolRun tool;
        QCOMPARE(tool.run({"czytaj", file}, reader.link), cardtool::kExitOk);

        StronaKlienta fromCard(reader.link, reader.prompts);
        QCOMPARE(fromCard.OdczytKartyKlienta(), StronaKlienta::Odczyt::Gotowy);
        StronaKlienta fromFile(reader.link, reader.prompts);
        NazwaPlikuKlienta = file;
        QCOMPARE(fromFile.OdczytPlikuKlienta(), 1);

        ZawartoscStronyKlienta card = fromCard.zawartosc();
        ZawartoscStronyKlienta loaded = fromFile.zawartosc();
        QCOMPARE(loaded.seNumerKarty, QStringLiteral("123456789012"));
        // The page's load leaves the points rows alone; the file holds them in its own section.
        QVERIFY(wczytajPunktyKlienta(file, loaded));
        QCOMPARE(loaded, card);

        // The editor's save into that file keeps the section.
        reader.prompts.yesNoAnswers = {Prompts::Answer::Yes};
        const QByteArray before = contents(file);
        QCOMPARE(fromFile.ZapisPlikuKlienta(), 0);
        QCOMPARE(contents(file), before);
    }

    // A zero byte in a value (nazwa=A\0B) is read alike by both programs: the file is not taken,
    // the same reason given, and neither overwrites it.
    void zeroByteInAValue()
    {
        QTemporaryDir folder;
        CzytnikTestowy reader(VirtualReader::sampleCustomerCard());
        const QString file = folder.filePath("klient.txt");
        const QByteArray bytes("[numery]\r\nnumer_karty=5\r\n[uzytkownik]\r\nnazwa=A\0B\r\n", 50);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();
        const QString reason =
            QStringLiteral("plik zawiera bajt zerowy (wiersz 4) – to nie jest plik tekstowy");

        for (const char* command : {"porownaj", "zapisz"}) {
            ToolRun tool;
            QCOMPARE(tool.run({command, file}, reader.link), cardtool::kExitError);
            QCOMPARE(tool.err, QStringList{QStringLiteral("mervo-karta: nie można odczytać pliku "
                                                          "%1: %2")
                                               .arg(file, reason)});
        }
        QVERIFY(reader.reader.log.empty());

        StronaKlienta page(reader.link, reader.prompts);
        NazwaPlikuKlienta = file;
        QCOMPARE(page.OdczytPlikuKlienta(), -1);
        QCOMPARE(page.opisPliku(), fileLine(file, reason));
        QCOMPARE(page.zawartosc().eNazwaUz, QString());
        QCOMPARE(contents(file), bytes);
    }

    void serviceFile()
    {
        QTemporaryDir folder;
        CzytnikTestowy reader(VirtualReader::sampleServiceCard());
        const QString file = folder.filePath("serwis.txt");
        ToolRun tool;
        QCOMPARE(tool.run({"czytaj", file}, reader.link), cardtool::kExitOk);

        const auto page = [&reader] {
            auto s = std::make_unique<StronaSerwisowa>(reader.link, reader.prompts);
            s->przygotujTabeleRabatow(1);
            s->przygotujBazePrezentow();
            return s;
        };
        const auto fromCard = page();
        QCOMPARE(fromCard->OdczytKartySerwisowej(), std::uint8_t(0));
        const auto fromFile = page();
        NazwaPlikuSerwisowego = file;
        QCOMPARE(fromFile->OdczytPlikuSerwisowego(), 1);

        // The same card: every value the page holds (the load enables the free rows, a read
        // does not).
        const ZawartoscStronySerwisowej card = fromCard->zawartosc();
        const ZawartoscStronySerwisowej loaded = fromFile->zawartosc();
        QCOMPARE(daneZObrazu(loaded), daneZObrazu(card));
        QCOMPARE(loaded.prezenty, card.prezenty);
        for (int k = 0; k < 10; ++k)
            QCOMPARE(loaded.tabela.wiersz(k).poczatek, card.tabela.wiersz(k).poczatek);
    }
};

QTEST_MAIN(TestEditorFiles)
#include "tst_editorfiles.moc"
