// SIGTERM, SIGHUP and SIGINT in the editor: during a card write the card's writes and read-back
// are finished, then the window closes without further boxes or the page's save, one line on
// standard error saying what was finished; while idle the window closes at once.
#include "czytniktestowy.h"

#include "customer/karta/plikklienta.h"
#include "link/wrappers/forwardinglink.h"
#include "service/karta/plikserwisowy.h"
#include "shell/sygnaly.h"
#include "shell/tfglowna.h"

#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The reader link, which raises `sygnal` in this process when command `przy` first goes by.
class SygnalPrzyRozkazie : public ForwardingLink
{
public:
    using ForwardingLink::ForwardingLink;
    int przy = 0;
    int sygnal = SIGTERM;

    [[nodiscard]] KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                           std::uint8_t sendLen, std::uint8_t reply2Len,
                                           Buffer& reply, Buffer& reply2,
                                           const Buffer& send) override
    {
        if (command == przy) {
            przy = 0;
            std::raise(sygnal);
        }
        return ForwardingLink::RSSequenceMervo(command, replyLen, sendLen, reply2Len, reply, reply2,
                                               send);
    }
};

// Standard error into a file for the life of this object; what was written there.
class Stderr
{
public:
    Stderr()
    {
        std::fflush(stderr);
        m_stary = ::dup(STDERR_FILENO);
        const int fd = ::open(QFile::encodeName(m_katalog.filePath("err")).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~Stderr() { przywroc(); }
    Stderr(const Stderr&) = delete;
    Stderr& operator=(const Stderr&) = delete;

    QString tekst()
    {
        przywroc();
        QFile f(m_katalog.filePath("err"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    void przywroc()
    {
        if (m_stary < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_stary, STDERR_FILENO);
        ::close(m_stary);
        m_stary = -1;
    }
    QTemporaryDir m_katalog;
    int m_stary = -1;
};

// The window on a test reader with `karta`, its boxes going through BezOkienPoSygnale, the
// signals heard; the exit code the program would end with.
struct Okno
{
    explicit Okno(const VirtualCard& karta) : czytnik(karta), lacze(czytnik.link)
    {
        Sygnaly::zapomnij();
        okno = std::make_unique<TfGlowna>(lacze, ciche);
        sygnaly = std::make_unique<Sygnaly>(*okno, [this](int kod) { wyjscie = kod; });
        okno->ustawSygnaly(sygnaly.get());
        okno->show();
        okno->activateWindow();
        if (!QTest::qWaitForWindowActive(okno.get()))
            qFatal("window not active");
        NazwaPlikuKlienta = katalog.filePath("klient.txt");
        NazwaPlikuSerwisowego = katalog.filePath("serwis.txt");
    }
    ~Okno()
    {
        okno->close();
        Sygnaly::zapomnij();
    }
    void strona(int indeks)
    {
        QTabBar* pasek = okno->findChild<QTabWidget*>("TPageControl1")->tabBar();
        QTest::mouseClick(pasek, Qt::LeftButton, {}, pasek->tabRect(indeks).center());
    }
    void nacisnij(const char* przycisk)
    {
        czytnik.reader.log.clear();
        czytnik.prompts.clear();
        QTest::mouseClick(okno->findChild<QPushButton*>(przycisk), Qt::LeftButton);
    }

    QTemporaryDir katalog;
    CzytnikTestowy czytnik;
    SygnalPrzyRozkazie lacze;
    BezOkienPoSygnale ciche{czytnik.prompts};
    std::unique_ptr<TfGlowna> okno;
    std::unique_ptr<Sygnaly> sygnaly;
    std::optional<int> wyjscie;
};

} // namespace

class TestSygnaly : public QObject
{
    Q_OBJECT

private slots:
    // A signal in the middle of "Zapis na kartę … i do pliku": every write and the read-back
    // reach the card, then the window closes; no box, no save, one line on standard error.
    void wTrakcieZapisu_data()
    {
        QTest::addColumn<int>("strona");
        QTest::addColumn<int>("sygnal");
        QTest::addColumn<int>("przy"); // the command during which the signal comes
        QTest::addColumn<QString>("linia");
        QTest::newRow("karta klienta, SIGTERM")
            << 0 << SIGTERM << 7
            << "mervo-edytor: sygnał SIGTERM – zakończono zapis karty klienta i odczyt po "
               "zapisie: karta zgodna z danymi strony; plik danych nie został zapisany; okno "
               "zamknięte\n";
        QTest::newRow("karta serwisowa, SIGHUP")
            << 1 << SIGHUP << 17
            << "mervo-edytor: sygnał SIGHUP – zakończono zapis karty serwisowej i odczyt po "
               "zapisie: karta zgodna z danymi strony; plik danych nie został zapisany; okno "
               "zamknięte\n";
    }
    void wTrakcieZapisu()
    {
        QFETCH(int, strona);
        QFETCH(int, sygnal);
        QFETCH(int, przy);
        QFETCH(QString, linia);
        Okno o(strona == 0 ? VirtualReader::sampleCustomerCard()
                           : VirtualReader::sampleServiceCard());
        o.strona(strona);
        o.nacisnij("bOdczytKarta1");
        QVERIFY(o.czytnik.prompts.boxes.isEmpty());
        const std::vector<int> przedZapisem = [&] {
            o.lacze.przy = 0;
            o.nacisnij("bZapisKartaPlik1");
            return o.czytnik.komendy();
        }();
        QVERIFY(o.czytnik.prompts.boxes.size() >= 1); // without a signal: a box at the end

        Okno s(strona == 0 ? VirtualReader::sampleCustomerCard()
                           : VirtualReader::sampleServiceCard());
        s.strona(strona);
        s.nacisnij("bOdczytKarta1");
        s.lacze.przy = przy;
        s.lacze.sygnal = sygnal;
        Stderr err;
        s.nacisnij("bZapisKartaPlik1");
        QCOMPARE(err.tekst(), linia);
        // The same commands as a write without a signal: every write, the whole read-back.
        QCOMPARE(s.czytnik.komendy(), przedZapisem);
        QVERIFY(s.czytnik.prompts.boxes.isEmpty());
        QVERIFY(!QFile::exists(strona == 0 ? NazwaPlikuKlienta : NazwaPlikuSerwisowego));
        QVERIFY(!s.okno->isVisible());
        QCOMPARE(s.wyjscie, std::optional<int>(128 + sygnal));
    }

    // During "Odczyt z karty": the read finishes into the page, then the window closes.
    void wTrakcieOdczytu()
    {
        Okno o(VirtualReader::sampleCustomerCard());
        o.lacze.przy = 4;
        o.lacze.sygnal = SIGINT;
        Stderr err;
        o.nacisnij("bOdczytKarta1");
        QCOMPARE(err.tekst(), "mervo-edytor: sygnał SIGINT – zakończono odczyt karty klienta; "
                              "okno zamknięte\n");
        QCOMPARE(o.czytnik.komendy().back(), 5); // the last points record read
        QVERIFY(o.czytnik.prompts.boxes.isEmpty());
        QCOMPARE(o.wyjscie, std::optional<int>(128 + SIGINT));
    }

    // Signalled while no operation runs: the window closes at once.
    void bezOperacji()
    {
        Okno o(VirtualReader::sampleCustomerCard());
        Stderr err;
        std::raise(SIGTERM);
        QTRY_VERIFY(o.wyjscie.has_value());
        QCOMPARE(*o.wyjscie, 128 + SIGTERM);
        QVERIFY(!o.okno->isVisible());
        QCOMPARE(err.tekst(), "mervo-edytor: sygnał SIGTERM – żadna operacja z kartą nie "
                              "trwała; okno zamknięte\n");
    }
};

QTEST_MAIN(TestSygnaly)
#include "tst_sygnaly.moc"
