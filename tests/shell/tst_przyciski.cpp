// The bottom row: which routines run for the page showing, in what order, and the boxes
// with which the window reports how they ended.
#include "oknotestowe.h"

#include "card/commands.h"
#include "customer/karta/plikklienta.h"
#include "link/wrappers/forwardinglink.h"
#include "platform/widgets/qtprompts.h"
#include "reader/karta.h"
#include "service/karta/plikserwisowy.h"
#include "shell/zwyklykursor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using Box = RecordingPrompts::Box;
using Icon = Prompts::Icon;

const QString kTytul = QStringLiteral("Edycja kart w systemie MERVO wer.1.32");

// Commands that read a card (either kind; not the status command), as the table gives them.
bool czytajaca(int c)
{
    const commands::Command* k = commands::find(std::uint8_t(c));
    return k != nullptr && k->access == commands::Access::Read &&
           k->card() != commands::CardKind::Status;
}
// Commands that write a card.
bool piszaca(int c)
{
    const commands::Command* k = commands::find(std::uint8_t(c));
    return k != nullptr && k->access == commands::Access::Write;
}

struct Stanowisko : StanowiskoTestowe
{
    using StanowiskoTestowe::StanowiskoTestowe;
    // True when a read command follows the last write command in the reader's log.
    [[nodiscard]] bool odczytPoZapisie() const
    {
        const std::vector<int> k = o.czytnik.komendy();
        const auto ostatniZapis = std::find_if(k.rbegin(), k.rend(), piszaca);
        return ostatniZapis != k.rend() && std::any_of(k.rbegin(), ostatniZapis, czytajaca);
    }
    [[nodiscard]] bool cosZapisano() const
    {
        const std::vector<int> k = o.czytnik.komendy();
        return std::any_of(k.begin(), k.end(), piszaca);
    }
};

std::optional<VirtualCard> karta(const QString& rodzaj)
{
    if (rodzaj == "klienta")
        return VirtualReader::sampleCustomerCard();
    if (rodzaj == "serwisowa")
        return VirtualReader::sampleServiceCard();
    return std::nullopt;
}

// The reader behind a window whose operator grows impatient: at the first command of an
// operation the operator's input arrives (`wtrakcie`), while the reader still works. Posted
// events wait in the queue as the window system's do while the reader blocks the window.
class NiecierpliwyOperator : public ForwardingLink
{
public:
    NiecierpliwyOperator(ReaderLink& link, std::function<void()> wtrakcie)
        : ForwardingLink(link), m_wtrakcie(std::move(wtrakcie))
    {
    }
    KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen, std::uint8_t sendLen,
                             std::uint8_t reply2Len, Buffer& reply, Buffer& reply2,
                             const Buffer& send) override
    {
        if (auto wtrakcie = std::exchange(m_wtrakcie, nullptr))
            wtrakcie();
        return ForwardingLink::RSSequenceMervo(command, replyLen, sendLen, reply2Len, reply, reply2,
                                               send);
    }

private:
    std::function<void()> m_wtrakcie;
};

// A click of the left button at `p` of `w`, posted: it waits in the queue.
void wyslijKlikniecie(QWidget* w, QPoint p)
{
    const QPointF globalny = w->mapToGlobal(p);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, p, globalny,
                                                   Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, p, globalny,
                                                   Qt::LeftButton, Qt::NoButton, {}));
}

void wyslijKlawisz(QWidget* w, Qt::Key key)
{
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, {}, QStringLiteral(" ")));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, {}, QStringLiteral(" ")));
}

void porownajOkno(const Box& b, const QString& podpis, const QString& tekst, Icon ikona)
{
    QCOMPARE(b.caption, podpis);
    QCOMPARE(b.text, tekst);
    QCOMPARE(b.icon, ikona);
    QCOMPARE(b.buttons, Prompts::Buttons::Ok);
}

} // namespace

class TestPrzyciski : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCOMPARE(QApplication::overrideCursor(), nullptr); }

    void zapisNaKarte_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<QString>("rodzaj");
        QTest::addColumn<QString>("wynik");
        QTest::newRow("klienta") << 0 << "klienta"
                                 << "Zapis danych karty klienta: OK";
        QTest::newRow("serwisowa") << 1 << "serwisowa"
                                   << "Zapis danych karty serwisowej: OK";
    }
    void zapisNaKarte()
    {
        QFETCH(int, strona);
        QFETCH(QString, rodzaj);
        QFETCH(QString, wynik);
        Stanowisko s(strona, karta(rodzaj));
        s.nacisnij("bZapisKartaPlik1");
        QVERIFY(s.cosZapisano());
        QVERIFY(s.odczytPoZapisie());
        QCOMPARE(s.okna().size(), 1);
        porownajOkno(s.okna().last(), "Informacja", wynik, Icon::Information);
        QVERIFY(QFile::exists(s.plik(strona)));
    }

    void zapisPrzerwany_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<QString>("rodzaj");
        QTest::addColumn<int>("komenda"); // 0: no fault
        QTest::addColumn<QString>("tekstProcedury");
        QTest::newRow("klienta, karta serwisowa")
            << 0 << "serwisowa" << 0 << "NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT SERWIS)";
        QTest::newRow("serwisowa, karta klienta")
            << 1 << "klienta" << 0 << "NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT RABAT)";
        QTest::newRow("klienta, brak karty") << 0 << "" << 0 << "BRAK KARTY W CZYTNIKU";
        QTest::newRow("klienta, nazwa odrzucona")
            << 0 << "klienta" << 8 << "NAK NA SEKWENCJĘ STERUJĄCĄ";
        QTest::newRow("serwisowa, rabat odrzucony")
            << 1 << "serwisowa" << 16 << "NAK NA SEKWENCJĘ STERUJĄCĄ";
    }
    void zapisPrzerwany()
    {
        QFETCH(int, strona);
        QFETCH(QString, rodzaj);
        QFETCH(int, komenda);
        QFETCH(QString, tekstProcedury);
        Stanowisko s(strona, karta(rodzaj));
        if (komenda)
            s.o.czytnik.reader.injectFault({Fault::Kind::Code, komenda, 1, 24});
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.teksty(), (QStringList{tekstProcedury, "Zapis na kartę został przerwany"}));
        porownajOkno(s.okna().last(), kTytul, "Zapis na kartę został przerwany", Icon::None);
        // A reader's error names the port and what stands for it in its second line; the card
        // check's box and the interruption box have none.
        QCOMPARE(s.okna().first().informative,
                 komenda ? QStringLiteral("COM1 = czytnik demonstracyjny") : QString());
        QCOMPARE(s.okna().last().informative, QString());
        QVERIFY(!s.odczytPoZapisie());
        QVERIFY(!QFile::exists(s.plik(strona)));
    }

    // A protected card's write stopped before anything was written (wrong key, no key, one
    // try left): on either write button the code's text in the reader's box, then the
    // interruption box; no read-back, no save.
    void zapisKartyChronionej_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<int>("kod");
        QTest::addColumn<QString>("tekst");
        const QString zlyKlucz = QStringLiteral(
            "klucz stanowiska nie pasuje do tej karty – karta sformatowana innym kluczem");
        const QString bezKlucza = OpisBledu(kCodeKeyNeeded);
        const QString ostatnia = OpisBledu(kCodeLastTry);
        QTest::newRow("klienta, zły klucz") << 0 << 67 << zlyKlucz;
        QTest::newRow("klienta, bez klucza") << 0 << 68 << bezKlucza;
        QTest::newRow("klienta, ostatnia próba") << 0 << 69 << ostatnia;
        QTest::newRow("serwisowa, zły klucz") << 1 << 67 << zlyKlucz;
        QTest::newRow("serwisowa, bez klucza") << 1 << 68 << bezKlucza;
        QTest::newRow("serwisowa, ostatnia próba") << 1 << 69 << ostatnia;
    }
    void zapisKartyChronionej()
    {
        QFETCH(int, strona);
        QFETCH(int, kod);
        QFETCH(QString, tekst);
        QVERIFY(tekst.contains(kod == 68   ? QStringLiteral("--klucz PLIK")
                               : kod == 69 ? QStringLiteral("--ostatnia-proba")
                                           : QStringLiteral("innym kluczem")));
        Stanowisko s(strona, karta(strona == 0 ? "klienta" : "serwisowa"));
        s.o.czytnik.reader.injectFault(
            {Fault::Kind::Code, strona == 0 ? 6 : 16, 1, std::uint8_t(kod)});
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.teksty(), (QStringList{tekst, "Zapis na kartę został przerwany"}));
        porownajOkno(s.okna().first(), kTytul, tekst, Icon::None);
        QVERIFY(!s.odczytPoZapisie());
        QVERIFY(!QFile::exists(s.plik(strona)));
    }

    // --tylko-chronione: a customer card whose writes need no code is refused in the check's
    // box before any write; the service page's write is not concerned.
    void zapisTylkoChronione()
    {
        Stanowisko s(0, karta("klienta"));
        s.o.okno->ustawTylkoChronione(true);
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.teksty(), (QStringList{OpisBledu(kCodeCardNotProtected),
                                          "Zapis na kartę został przerwany"}));
        porownajOkno(s.okna().first(), "BŁĄD", OpisBledu(kCodeCardNotProtected), Icon::Error);
        const std::vector<int> k = s.o.czytnik.komendy();
        QVERIFY(std::none_of(k.begin(), k.end(), piszaca));
        QVERIFY(!QFile::exists(s.plik(0)));

        Stanowisko serwis(1, karta("serwisowa"));
        serwis.o.okno->ustawTylkoChronione(true);
        serwis.nacisnij("bZapisKartaPlik1");
        QCOMPARE(serwis.teksty().last(), "Zapis danych karty serwisowej: OK");
    }

    void odczytZwrotnyNieudany()
    {
        // The write completed, the read-back failed: the read's error, the interruption box,
        // and the page is saved all the same.
        Stanowisko s(0, karta("klienta"));
        s.o.czytnik.reader.injectFault({Fault::Kind::Code, 2, 1, 24});
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(s.teksty(), (QStringList{"NAK NA SEKWENCJĘ STERUJĄCĄ",
                                          "Odczyt danych z karty został przerwany",
                                          "Zapis danych karty klienta: OK"}));
        porownajOkno(s.okna().at(1), kTytul, "Odczyt danych z karty został przerwany", Icon::None);
        QVERIFY(QFile::exists(s.plik(0)));
    }

    void odczytZKarty_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<QString>("rodzaj");
        QTest::addColumn<int>("komenda"); // 0: no fault
        QTest::addColumn<QStringList>("teksty");
        QTest::newRow("klienta") << 0 << "klienta" << 0 << QStringList{};
        QTest::newRow("serwisowa") << 1 << "serwisowa" << 0 << QStringList{};
        QTest::newRow("klienta, karta odrzucona")
            << 0 << "serwisowa" << 0 << QStringList{"NIEWŁAŚCIWA KARTA W CZYTNIKU (FORMAT SERWIS)"};
        QTest::newRow("klienta, nazwa nieczytelna")
            << 0 << "klienta" << 4
            << QStringList{"NAK NA SEKWENCJĘ STERUJĄCĄ", "Odczyt danych z karty został przerwany"};
        QTest::newRow("serwisowa, przelicznik nieczytelny")
            << 1 << "serwisowa" << 12
            << QStringList{"NAK NA SEKWENCJĘ STERUJĄCĄ", "Odczyt danych z karty został przerwany"};
    }
    void odczytZKarty()
    {
        QFETCH(int, strona);
        QFETCH(QString, rodzaj);
        QFETCH(int, komenda);
        Stanowisko s(strona, karta(rodzaj));
        if (komenda)
            s.o.czytnik.reader.injectFault({Fault::Kind::Code, komenda, 1, 24});
        s.nacisnij("bOdczytKarta1");
        QTEST(s.teksty(), "teksty");
        if (strona == 0 && !komenda) {
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("seNumerKarty"));
        }
    }

    void zapisDatyNieDoOdczytania()
    {
        // A data file whose date is no date loads as the zero date; "Zapis na kartę" then stops
        // before the reader: the box naming the date, the interruption box, no read-back, no
        // save.
        Stanowisko s(0, karta("klienta"));
        const QByteArray plik = "[numery]\r\nnumer_karty=77\r\ndata_wazn=x\r\n"
                                "[uzytkownik]\r\nnazwa=A\r\n";
        QFile f(s.plik(0));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(plik);
        f.close();
        s.nacisnij("bOdczytPlik1");
        QCOMPARE(s.teksty(), QStringList{"Odczyt danych karty klienta: OK"});
        s.nacisnij("bZapisKartaPlik1");
        const QString najpozniejsza =
            QDate::currentDate().addDays(18250).toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(s.teksty(),
                 (QStringList{QStringLiteral("DATA WAŻNOŚCI 1899-12-30 WYKRACZA POZA "
                                             "DOPUSZCZALNY ZAKRES (OD 2000-01-01 DO %1)")
                                  .arg(najpozniejsza),
                              "Zapis na kartę został przerwany"}));
        porownajOkno(s.okna().first(), "BŁĄD", s.okna().first().text, Icon::Error);
        QVERIFY(s.o.czytnik.reader.log.empty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), plik);
    }

    void odczytDatyPozaZakresem()
    {
        // A card whose date the page cannot take: its number, name and NIP are shown, the box
        // naming the date is all the operator gets (no interruption box), the focus stays.
        VirtualCard k = *karta("klienta");
        const QByteArray cyfry("991231");
        std::copy(cyfry.begin(), cyfry.end(), k.customer.expiry.begin());
        Stanowisko s(0, k);
        auto* data = s.o.el<QDateEdit>("dtData");
        const QDate przed = data->date();
        s.nacisnij("bOdczytKarta1");
        QCOMPARE(s.teksty(),
                 QStringList{"Data ważności 99-12-31 wykracza poza dopuszczalny zakres"});
        QCOMPARE(s.o.el<QLineEdit>("seNumerKarty")->text(), QStringLiteral("123456789012"));
        QCOMPARE(data->date(), przed);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("bOdczytKarta1"));
    }

    void plik_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<QByteArray>("przycisk");
        QTest::addColumn<bool>("plikIstnieje");
        QTest::addColumn<QList<Prompts::Answer>>("odpowiedzi");
        QTest::addColumn<QString>("podpis");
        QTest::addColumn<QString>("tekst");
        const QList<Prompts::Answer> nie{Prompts::Answer::No};
        const QList<Prompts::Answer> tak{Prompts::Answer::Yes};
        QTest::newRow("zapis klienta") << 0 << QByteArray("BitBtn1") << false << tak << "Informacja"
                                       << "Zapis danych karty klienta: OK";
        QTest::newRow("zapis klienta, nadpisanie odrzucone")
            << 0 << QByteArray("BitBtn1") << true << nie << "Błąd"
            << "Nie zapisano danych karty klienta do pliku";
        QTest::newRow("zapis serwisowego")
            << 1 << QByteArray("BitBtn1") << true << tak << "Informacja"
            << "Zapis danych karty serwisowej: OK";
        QTest::newRow("zapis serwisowego, nadpisanie odrzucone")
            << 1 << QByteArray("BitBtn1") << true << nie << "Błąd"
            << "Nie zapisano danych karty serwisowej do pliku";
        QTest::newRow("odczyt klienta, brak pliku")
            << 0 << QByteArray("bOdczytPlik1") << false << tak << "Błąd"
            << "Nie odczytano danych karty klienta z pliku";
        QTest::newRow("odczyt serwisowego, brak pliku")
            << 1 << QByteArray("bOdczytPlik1") << false << tak << "Błąd"
            << "Nie odczytano danych karty serwisowej z pliku";
    }
    void plik()
    {
        QFETCH(int, strona);
        QFETCH(QByteArray, przycisk);
        QFETCH(bool, plikIstnieje);
        QFETCH(QList<Prompts::Answer>, odpowiedzi);
        QFETCH(QString, podpis);
        QFETCH(QString, tekst);
        Stanowisko s(strona, std::nullopt);
        if (plikIstnieje) {
            QFile f(s.plik(strona));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("; istniejący\r\n");
        }
        s.o.czytnik.prompts.yesNoAnswers = odpowiedzi;
        s.nacisnij(przycisk.constData());
        QVERIFY(!s.okna().isEmpty());
        porownajOkno(s.okna().last(), podpis, tekst,
                     podpis == "Błąd" ? Icon::Error : Icon::Information);
        QVERIFY(s.o.czytnik.reader.log.empty()); // files only: the reader is not touched
    }

    void wejscieWTrakcieOperacjiPominiete()
    {
        // During a service card read the operator clicks the customer page's tab and the
        // write button and presses Space on "Zapis do pliku": when the read ends, none of it
        // happens. Input given afterwards works again.
        QTemporaryDir katalog;
        CzytnikTestowy czytnik(VirtualReader::sampleServiceCard());
        TfGlowna* okno = nullptr;
        NiecierpliwyOperator operator_(czytnik.link, [&] {
            QTabBar* pasek = okno->findChild<QTabWidget*>("TPageControl1")->tabBar();
            wyslijKlikniecie(pasek, pasek->tabRect(0).center());
            auto* zapis = okno->findChild<QPushButton*>("bZapisKartaPlik1");
            wyslijKlikniecie(zapis, zapis->rect().center());
            wyslijKlawisz(okno->findChild<QPushButton*>("BitBtn1"), Qt::Key_Space);
        });
        TfGlowna o(operator_, czytnik.prompts);
        okno = &o;
        o.show();
        o.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&o));
        NazwaPlikuKlienta = katalog.filePath("klient.txt");
        NazwaPlikuSerwisowego = katalog.filePath("serwis.txt");
        QTabBar* pasek = o.findChild<QTabWidget*>("TPageControl1")->tabBar();
        QTest::mouseClick(pasek, Qt::LeftButton, {}, pasek->tabRect(1).center());

        QTest::mouseClick(o.findChild<QPushButton*>("bOdczytKarta1"), Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(o.findChild<QTabWidget*>("TPageControl1")->currentIndex(), 1);
        const std::vector<int> komendy = czytnik.komendy();
        QVERIFY(std::none_of(komendy.begin(), komendy.end(), piszaca));
        QCOMPARE(std::count(komendy.begin(), komendy.end(), 1), 1); // one card check: the read
        QCOMPARE(czytnik.prompts.texts(), QStringList());
        QVERIFY(!QFile::exists(NazwaPlikuSerwisowego));
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        QTest::mouseClick(pasek, Qt::LeftButton, {}, pasek->tabRect(0).center());
        QCOMPARE(o.findChild<QTabWidget*>("TPageControl1")->currentIndex(), 0);
        o.close();
    }

    void oknoOperacjiPrzyjmujeOdpowiedz()
    {
        // A box the operation shows takes the operator's click and keys, although the window
        // beneath ignores them: the overwrite question answered "Tak" with the mouse, the
        // result box closed with Enter.
        QTemporaryDir katalog;
        QtPrompts prawdziwe;
        OknoTestowe o({1}, 1, std::nullopt, &prawdziwe);
        QVERIFY(o.pokaz());
        NazwaPlikuKlienta = katalog.filePath("klient.txt");
        QFile f(NazwaPlikuKlienta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; stary\r\n");
        f.close();

        QStringList widziane;
        // The answers' timers go with this object when the test ends: none may fire later
        // into the locals of a test that has returned.
        QObject odpowiadajacy;
        std::function<void()> odpowiedz = [&] {
            auto* okno = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!okno) {
                if (widziane.size() < 2)
                    QTimer::singleShot(10, &odpowiadajacy, odpowiedz);
                return;
            }
            widziane << okno->text();
            if (QAbstractButton* tak = okno->button(QMessageBox::Yes))
                QTest::mouseClick(tak, Qt::LeftButton);
            else
                QTest::keyClick(okno, Qt::Key_Return);
            QTimer::singleShot(10, &odpowiadajacy, odpowiedz);
        };
        QTimer::singleShot(0, &odpowiadajacy, odpowiedz);
        QTest::mouseClick(o.el<QPushButton>("BitBtn1"), Qt::LeftButton);
        QCOMPARE(widziane,
                 (QStringList{" Czy nadpisać istniejący plik?", "Zapis danych karty klienta: OK"}));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("numer_karty="));
        NazwaPlikuKlienta.clear();
    }

    void enterNaPrzycisku_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<QByteArray>("przycisk");
        QTest::addColumn<int>("klawisz");
        QTest::addColumn<QStringList>("teksty");
        QTest::addColumn<bool>("czytnik"); // the reader was reached
        const QStringList brakKarty{"BRAK KARTY W CZYTNIKU"};
        for (const int klawisz : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space)}) {
            const QByteArray k = klawisz == Qt::Key_Return  ? "Enter"
                                 : klawisz == Qt::Key_Enter ? "Enter numeryczny"
                                                            : "spacja";
            QTest::addRow("%s, odczyt z karty", k.constData())
                << 0 << QByteArray("bOdczytKarta1") << klawisz << brakKarty << true;
            QTest::addRow("%s, odczyt z pliku", k.constData())
                << 0 << QByteArray("bOdczytPlik1") << klawisz
                << QStringList{"Nie odczytano danych karty klienta z pliku"} << false;
            QTest::addRow("%s, zapis do pliku", k.constData())
                << 1 << QByteArray("BitBtn1") << klawisz
                << QStringList{"Zapis danych karty serwisowej: OK"} << false;
            QTest::addRow("%s, zapis na kartę", k.constData())
                << 1 << QByteArray("bZapisKartaPlik1") << klawisz
                << QStringList{"BRAK KARTY W CZYTNIKU", "Zapis na kartę został przerwany"} << true;
        }
    }
    void enterNaPrzycisku()
    {
        // A focused bottom button is pressed from the keyboard by Enter as by Space.
        QFETCH(int, strona);
        QFETCH(QByteArray, przycisk);
        QFETCH(int, klawisz);
        Stanowisko s(strona, std::nullopt);
        auto* b = s.o.el<QPushButton>(przycisk.constData());
        b->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), b);
        QTest::keyClick(b, Qt::Key(klawisz));
        QTEST(s.teksty(), "teksty");
        QTEST(!s.o.czytnik.reader.log.empty(), "czytnik");
    }

    void sciezkaEnterKonczySieOdczytem()
    {
        // The customer page's Enter path ends on "Odczyt z karty": Enter in cbNadpisywanie
        // moves there (its release lands on the button and presses nothing), the next Enter
        // reads the card, once.
        Stanowisko s(0, karta("klienta"));
        s.o.el("cbNadpisywanie")->setFocus(Qt::TabFocusReason);
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("bOdczytKarta1"));
        QVERIFY(s.o.czytnik.reader.log.empty());
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
        const std::vector<int> komendy = s.o.czytnik.komendy();
        QCOMPARE(std::count(komendy.begin(), komendy.end(), 2), 1);
        QCOMPARE(s.o.el<QLineEdit>("seNumerKarty")->text(), QStringLiteral("123456789012"));
        QVERIFY(s.teksty().isEmpty());
    }

    void przyciskiBezFokusu()
    {
        // Buttons that never take the focus keep it so; Enter cannot reach them.
        Stanowisko s(2, std::nullopt);
        for (const char* n : {"SpeedButton2", "sbPlikUz", "sbPlikSerw"})
            QCOMPARE(s.o.el<QPushButton>(n)->focusPolicy(), Qt::NoFocus);
    }

    void kursorPodczasOkien()
    {
        // What the operator sees over a box: the arrow, although the operation beneath
        // holds the hourglass until it ends.
        struct Kursory : RecordingPrompts
        {
            Answer message(const QString& c, const QString& t, Icon i, Buttons b,
                           const QString& informacja) override
            {
                const QCursor* k = QApplication::overrideCursor();
                ksztalty << (k ? int(k->shape()) : -1);
                return RecordingPrompts::message(c, t, i, b, informacja);
            }
            QList<int> ksztalty;
        } kursory;
        ZwyklyKursor prompts(kursory);
        QTemporaryDir katalog;
        OknoTestowe o({1}, 1, std::nullopt, &prompts);
        QVERIFY(o.pokaz());
        NazwaPlikuKlienta = katalog.filePath("klient.txt");
        QTest::mouseClick(o.el<QPushButton>("bOdczytKarta1"), Qt::LeftButton);
        QTest::mouseClick(o.el<QPushButton>("BitBtn1"), Qt::LeftButton);
        QCOMPARE(kursory.texts(),
                 (QStringList{"BRAK KARTY W CZYTNIKU", "Zapis danych karty klienta: OK"}));
        QCOMPARE(kursory.ksztalty, (QList<int>{Qt::ArrowCursor, Qt::ArrowCursor}));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Without an operation running, a box leaves the cursor alone.
        prompts.message("x", "y", Icon::None);
        QCOMPARE(kursory.ksztalty.last(), -1);
    }

    void plikTamIZPowrotem_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<QString>("zapis");
        QTest::addColumn<QString>("odczyt");
        QTest::newRow("klienta") << 0 << "Zapis danych karty klienta: OK"
                                 << "Odczyt danych karty klienta: OK";
        QTest::newRow("serwisowa") << 1 << "Zapis danych karty serwisowej: OK"
                                   << "Odczyt danych karty serwisowej: OK";
    }
    void plikTamIZPowrotem()
    {
        QFETCH(int, strona);
        Stanowisko s(strona, std::nullopt);
        s.nacisnij("BitBtn1");
        QTEST(s.okna().last().text, "zapis");
        s.nacisnij("bOdczytPlik1");
        QTEST(s.okna().last().text, "odczyt");
        QCOMPARE(s.okna().last().caption, QStringLiteral("Informacja"));
    }
};

QTEST_MAIN(TestPrzyciski)
#include "tst_przyciski.moc"
