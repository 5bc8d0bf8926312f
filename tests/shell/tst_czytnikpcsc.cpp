// The editor over a memory card in a PC/SC reader, inside tests/support/pcsc-rig.sh: the main
// window on the link both programs build (LaczeCzytnika) with COM1 bound to the first PC/SC
// reader and the station's network 7, mervo-sim --pcsc playing the card. "Połącz", a read, an
// edit and a write (read back, compared, saved) of each kind of card, and a card of another
// network refused.
#include "customer/karta/plikklienta.h"
#include "customer/strona/stronaklienta.h"
#include "platform/files/profilefile.h"
#include "reader/karta.h"
#include "reader/laczeczytnika.h"
#include "recordingprompts.h"
#include "service/karta/plikserwisowy.h"
#include "shell/tfglowna.h"
#include "simulator/virtualreader.h"
#include "stanowiskopcsc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <sys/mount.h>

namespace {

using Box = RecordingPrompts::Box;

void porownajOkno(const Box& b, const QString& podpis, const QString& tekst, Prompts::Icon ikona)
{
    QCOMPARE(b.caption, podpis);
    QCOMPARE(b.text, tekst);
    QCOMPARE(b.icon, ikona);
    QCOMPARE(b.buttons, Prompts::Buttons::Ok);
}

// After a write: the trace has the card read again from its start after the last byte
// written, so the check compared the card and not what the link had kept of it.
void odczytanoPoZapisie(const QStringList& slad)
{
    qsizetype zapis = -1;
    for (qsizetype i = 0; i < slad.size(); ++i) {
        if (slad.at(i).contains(QStringLiteral("APDU wysłano FF D0 ")))
            zapis = i;
    }
    QVERIFY2(zapis >= 0, "no write in the trace");
    const QStringList dalej = slad.mid(zapis + 1);
    QVERIFY2(!dalej.filter(QStringLiteral("APDU wysłano FF B0 00 00 ")).isEmpty(),
             qPrintable(dalej.join(u'\n')));
}

std::array<std::uint8_t, 32> nazwaNaKarcie(const char* tekst)
{
    std::array<std::uint8_t, 32> out{};
    out.fill(' ');
    for (std::size_t i = 0; tekst[i] != '\0' && i < out.size(); ++i)
        out[i] = std::uint8_t(tekst[i]);
    return out;
}

} // namespace

class TestCzytnikPcsc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!PcscCardSim::whyNoRig().isEmpty())
            QSKIP(qPrintable(PcscCardSim::whyNoRig()));
    }

    // "Połącz" by the port box and by the search: the lines every reader gets (the detection
    // line, the card as the reader sees it), in view, and one line after them with the PC/SC
    // reader's name and the station's network number.
    void polacz_data()
    {
        QTest::addColumn<QString>("karta");
        QTest::addColumn<bool>("automatycznie");
        QTest::addColumn<QStringList>("dalej");
        QTest::newRow("klienta, COM 1")
            << "customer" << false << QStringList{"W czytniku karta klienta"};
        QTest::newRow("klienta, wyszukanie")
            << "customer" << true << QStringList{"W czytniku karta klienta"};
        QTest::newRow("serwisowa")
            << "service" << true << QStringList{"W czytniku karta o formacie SERWIS"};
        QTest::newRow("innej sieci")
            << "wrongnet" << false
            << QStringList{"W czytniku karta klienta", "Błędny numer sieci!"};
        QTest::newRow("bez formatu")
            << "unformatted" << true << QStringList{"W czytniku karta o nieznanym formacie"};
        QTest::newRow("brak karty") << "none" << true << QStringList{"Brak karty w czytniku"};
    }
    void polacz()
    {
        QFETCH(QString, karta);
        QFETCH(bool, automatycznie);
        QFETCH(QStringList, dalej);
        StanowiskoPcsc s(karta);
        QVERIFY(s.sim.ready());
        QVERIFY(s.pokaz(TfGlowna::StronaUstawienIdx));
        auto* port = s.el<QComboBox>("cbPort");
        QCOMPARE(port->currentText(), QStringLiteral("COM 1"));
        if (automatycznie)
            QTest::mouseClick(s.el<QCheckBox>("CheckBox3"), Qt::LeftButton);
        QTest::mouseClick(s.el<QPushButton>("SpeedButton2"), Qt::LeftButton);
        const QStringList linie =
            s.el<QPlainTextEdit>("mStatus")->toPlainText().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(linie, QStringList({"Czytnik wykryty na porcie COM1"}) + dalej +
                            QStringList({"Czytnik PC/SC: " + PcscCardSim::readerName() +
                                         ", numer sieci stanowiska: 7"}));
        // The first lines in view, "Błędny numer sieci!" among them.
        QCOMPARE(s.el<QPlainTextEdit>("mStatus")->verticalScrollBar()->value(), 0);
        QCOMPARE(int(NumerPortu), automatycznie ? 1 : 0);
        QVERIFY(s.prompts.boxes.isEmpty());
    }

    // Started while pcscd cannot be reached (its socket hidden under a tmpfs of the test's own,
    // in the rig's mount namespace), the window lists COM 1, bound to the PC/SC reader, all the
    // same; once pcscd is back, "Połącz" on it finds the reader.
    void pcscdPozniej()
    {
        const QByteArray folder = QByteArrayLiteral("/run/pcscd");
        bool ukryty = false;
        const auto odkryj = qScopeGuard([&] {
            if (ukryty)
                ::umount2(folder.constData(), MNT_DETACH);
        });
        StanowiskoPcsc s(QStringLiteral("customer"), [&] {
            ukryty = ::mount("tmpfs", folder.constData(), "tmpfs", 0, nullptr) == 0;
        });
        QVERIFY2(ukryty, std::strerror(errno));
        QVERIFY(s.sim.ready());
        QVERIFY(s.pokaz(TfGlowna::StronaUstawienIdx));
        QCOMPARE(s.el<QComboBox>("cbPort")->currentText(), QStringLiteral("COM 1"));
        auto* status = s.el<QPlainTextEdit>("mStatus");
        QCOMPARE(status->toPlainText(), QString());
        QTest::mouseClick(s.el<QPushButton>("SpeedButton2"), Qt::LeftButton);
        QVERIFY2(status->toPlainText().startsWith(
                     QStringLiteral("NA PORCIE COM 1 BRAK PODŁACZONEGO CZYTNIKA\n")),
                 qPrintable(status->toPlainText()));

        QVERIFY(::umount2(folder.constData(), MNT_DETACH) == 0);
        ukryty = false;
        QTest::mouseClick(s.el<QPushButton>("SpeedButton2"), Qt::LeftButton);
        QVERIFY2(
            status->toPlainText().startsWith(QStringLiteral("Czytnik wykryty na porcie COM1\n")),
            qPrintable(status->toPlainText()));
    }

    // A search that finds no reader names the PC/SC readers no port is bound to, and how to
    // bind one, after the lines it has always shown.
    void czytnikBezPortu()
    {
        PcscCardSim sim(QStringLiteral(MERVO_SIM_PATH), {QStringLiteral("--insert"), "customer"});
        QVERIFY(sim.ready());
        NumerPortu = 0;
        OpcjeLacza opcje;
        opcje.porty.bind(1, QStringLiteral("/nonexistent/tty-for-tests"));
        QString blad;
        const std::unique_ptr<LaczeCzytnika> lacze = LaczeCzytnika::zbuduj(opcje, blad);
        QVERIFY2(lacze, qPrintable(blad));
        RecordingPrompts prompts;
        TfGlowna okno(lacze->lacze(), prompts);
        okno.ustawPodpowiedzPcsc([&lacze] { return lacze->podpowiedzPcsc(); });
        okno.show();
        okno.findChild<QTabWidget*>("TPageControl1")->setCurrentIndex(TfGlowna::StronaUstawienIdx);
        QTest::mouseClick(okno.findChild<QCheckBox*>("CheckBox3"), Qt::LeftButton);
        QTest::mouseClick(okno.findChild<QPushButton*>("SpeedButton2"), Qt::LeftButton);
        const QStringList linie = okno.findChild<QPlainTextEdit*>("mStatus")->toPlainText().split(
            u'\n', Qt::SkipEmptyParts);
        QVERIFY2(linie.size() >= 3, qPrintable(linie.join(u'\n')));
        QCOMPARE(linie.mid(0, 2),
                 QStringList({"Przeszukano porty COM1 - COM9", "BRAK PODŁACZONEGO CZYTNIKA"}));
        QVERIFY2(
            linie.last().startsWith("Czytnik") &&
                linie.last().contains("PC/SC bez portu COM: „" + PcscCardSim::readerName() + "”") &&
                linie.last().endsWith("uruchom program z opcją --port N=pcsc (np. --port "
                                      "2=pcsc)"),
            qPrintable(linie.last()));
        okno.close();
        NumerPortu = 0;
    }

    // The customer card read, its name changed, written: the card holds the new name and
    // nothing else changed, the check after the write read the card again and found it so,
    // the file holds the page.
    void kartaKlienta()
    {
        StanowiskoPcsc s(QStringLiteral("customer"));
        QVERIFY(s.sim.ready());
        QVERIFY(s.pokaz(TfGlowna::StronaKlientaIdx));
        s.nacisnij("bOdczytKarta1");
        QCOMPARE(s.prompts.texts(), QStringList());
        QCOMPARE(s.el<QLineEdit>("seNumerKarty")->text(), QStringLiteral("123456789012"));
        QCOMPARE(s.el<QLineEdit>("eNazwaUz")->text(), QStringLiteral("JAN KOWALSKI ŁÓDŹ"));

        auto* nazwa = s.el<QLineEdit>("eNazwaUz");
        nazwa->setFocus();
        nazwa->selectAll();
        QTest::keyClicks(nazwa, QStringLiteral("ANNA NOWAK"));
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.prompts.boxes.size(), 1);
        porownajOkno(s.prompts.boxes.first(), QStringLiteral("Informacja"),
                     QStringLiteral("Zapis danych karty klienta: OK"), Prompts::Icon::Information);

        VirtualCard oczekiwana = VirtualReader::sampleCustomerCard();
        oczekiwana.customer.name = nazwaNaKarcie("ANNA NOWAK");
        QCOMPARE(s.sim.dump(), VirtualReader::imageOf(oczekiwana, kSiec));
        odczytanoPoZapisie(s.slad());
        QCOMPARE(s.el<QLineEdit>("eNazwaUz")->text(), QStringLiteral("ANNA NOWAK"));

        const ProfileFile plik(NazwaPlikuKlienta);
        QCOMPARE(plik.readString(plikklienta::kSekcjaUzytkownik, plikklienta::kKluczNazwa, {}),
                 QStringLiteral("ANNA NOWAK"));
        QCOMPARE(plik.readString(plikklienta::kSekcjaNumery, plikklienta::kKluczNumerKarty, {}),
                 QStringLiteral("123456789012"));
    }

    // The service card read, one gift changed, written: the card holds the new gift and the
    // rest as it was, the check passed, the file holds the gift.
    void kartaSerwisowa()
    {
        StanowiskoPcsc s(QStringLiteral("service"));
        QVERIFY(s.sim.ready());
        QVERIFY(s.pokaz(TfGlowna::StronaSerwisowaIdx));
        s.nacisnij("bOdczytKarta1");
        QCOMPARE(s.prompts.texts(), QStringList());
        QTreeWidgetItem* prezent2 = s.el<QTreeWidget>("lvBaza")->topLevelItem(1);
        QCOMPARE(prezent2->text(1), QStringLiteral("120"));

        prezent2->setText(1, QStringLiteral("4321"));
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.prompts.boxes.size(), 1);
        porownajOkno(s.prompts.boxes.first(), QStringLiteral("Informacja"),
                     QStringLiteral("Zapis danych karty serwisowej: OK"),
                     Prompts::Icon::Information);

        VirtualCard oczekiwana = VirtualReader::sampleServiceCard();
        oczekiwana.service.gifts[1] = 4321;
        oczekiwana.service.transfer[0] = 1; // what every write of the page sends there
        QCOMPARE(s.sim.dump(), VirtualReader::imageOf(oczekiwana, kSiec));
        odczytanoPoZapisie(s.slad());

        ZawartoscStronySerwisowej zPliku;
        QVERIFY(wczytajPlikSerwisowy(NazwaPlikuSerwisowego, zPliku).ok());
        QCOMPARE(zPliku.prezenty[1], QStringLiteral("4321"));
        QCOMPARE(zPliku.prezenty[0], QStringLiteral("50"));
    }

    // A customer card made for network 8 at a station of network 7: the read and the write are
    // refused with the card's network named, the page and the card stay as they were.
    void kartaInnejSieci()
    {
        StanowiskoPcsc s(QStringLiteral("wrongnet"));
        QVERIFY(s.sim.ready());
        QVERIFY(s.pokaz(TfGlowna::StronaKlientaIdx));
        const QByteArray przed = s.sim.dump();
        QVERIFY(!s.karta().networkCorrect);
        const ZawartoscStronyKlienta strona = s.okno->findChild<StronaKlienta*>()->zawartosc();

        s.nacisnij("bOdczytKarta1");
        QCOMPARE(s.prompts.boxes.size(), 1);
        porownajOkno(s.prompts.boxes.first(), QStringLiteral("BŁĄD"),
                     QStringLiteral("BŁĘDNY NUMER SIECI NA KARCIE"), Prompts::Icon::Error);
        QVERIFY(s.okno->findChild<StronaKlienta*>()->zawartosc() == strona);

        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.prompts.texts(),
                 (QStringList{"BŁĘDNY NUMER SIECI NA KARCIE", "Zapis na kartę został przerwany"}));
        QCOMPARE(s.sim.dump(), przed);
        QVERIFY(!QFile::exists(NazwaPlikuKlienta));
    }
};

QTEST_MAIN(TestCzytnikPcsc)
#include "tst_czytnikpcsc.moc"
