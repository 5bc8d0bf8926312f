#include "sygnaly.h"

#include "klepsydra.h"

#include "platform/core/stopsignals.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_pierwszy = 0; // the first signal's number
volatile std::sig_atomic_t g_liczba = 0;   // how many have come
int g_potok[2] = {-1, -1};                 // the self-pipe: the handler writes, the loop reads

// How long the program waits before it looks again whether the operation under way is over.
constexpr int kPonownieMs = 50;

void zapisz(int fd, const char* tekst, std::size_t dlugosc)
{
    [[maybe_unused]] const ssize_t n = ::write(fd, tekst, dlugosc);
}

// Only async-signal-safe calls: counters, write(2), and the default action for the second one.
void naSygnal(int sygnal)
{
    g_liczba = g_liczba + 1;
    if (g_liczba == 1) {
        g_pierwszy = sygnal;
        const char bajt = 1;
        zapisz(g_potok[1], &bajt, 1);
        return;
    }
    if (Klepsydra::trwa()) {
        static const char kPrzerwana[] = "mervo-edytor: drugi sygnał – koniec natychmiast; "
                                         "przerwana operacja mogła zostawić kartę zapisaną "
                                         "tylko częściowo\n";
        zapisz(STDERR_FILENO, kPrzerwana, sizeof kPrzerwana - 1);
    }
    std::signal(sygnal, SIG_DFL);
    std::raise(sygnal);
}

void zainstaluj()
{
    if (g_potok[0] >= 0)
        return;
    if (::pipe2(g_potok, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    installStopHandler(naSygnal);
}

// A box the operation shows waits for the operator, who is not coming: it is answered No (a
// question) or closed, as its window's close would.
void zamknijOkienko()
{
    QWidget* okienko = QApplication::activeModalWidget();
    if (auto* pytanie = qobject_cast<QMessageBox*>(okienko))
        pytanie->done(QMessageBox::No);
    else if (auto* dialog = qobject_cast<QDialog*>(okienko))
        dialog->reject();
}

} // namespace

Sygnaly::Sygnaly(QWidget& okno, std::function<void(int)> koniec)
    : m_okno(okno), m_koniec(std::move(koniec))
{
    if (!m_koniec)
        m_koniec = [](int kod) { QCoreApplication::exit(kod); };
    zainstaluj();
    if (g_potok[0] >= 0) {
        m_notifier = new QSocketNotifier(g_potok[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &Sygnaly::odczytaj);
    }
}

Sygnaly::~Sygnaly() = default;

int Sygnaly::odebrany()
{
    return g_pierwszy;
}

void Sygnaly::zapomnij()
{
    g_pierwszy = 0;
    g_liczba = 0;
}

QString Sygnaly::nazwa(int sygnal)
{
    return QStringLiteral("sygnał ") + stopSignalName(sygnal);
}

void Sygnaly::odczytaj()
{
    // Drained with readv: a plain read of a buffer of fixed size is one that the fortified
    // build can neither check nor replace, which the package's hardening check refuses.
    char bajty[16];
    iovec wektor{bajty, sizeof bajty};
    while (::readv(g_potok[0], &wektor, 1) > 0) {
    }
    if (Klepsydra::trwa())
        zamknijOkienko();
    poOperacji();
}

void Sygnaly::poOperacji()
{
    if (m_zakonczone)
        return;
    // The handler of the operation under way ends the program itself, saying what it finished;
    // any other operation ends first.
    if (Klepsydra::trwa()) {
        QTimer::singleShot(kPonownieMs, this, &Sygnaly::poOperacji);
        return;
    }
    (void)zakoncz(QStringLiteral("żadna operacja z kartą nie trwała"));
}

bool Sygnaly::zakoncz(const QString& co)
{
    const int sygnal = odebrany();
    if (sygnal == 0)
        return false;
    if (m_zakonczone)
        return true;
    m_zakonczone = true;
    const QString linia =
        QStringLiteral("mervo-edytor: %1 – %2; okno zamknięte\n").arg(nazwa(sygnal), co);
    std::fputs(linia.toUtf8().constData(), stderr);
    std::fflush(stderr);
    m_okno.close();
    m_koniec(128 + sygnal);
    return true;
}

Prompts::Answer BezOkienPoSygnale::message(const QString& caption, const QString& text, Icon icon,
                                           Buttons buttons, const QString& informative)
{
    if (Sygnaly::odebrany() != 0)
        return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    return m_wlasciwe.message(caption, text, icon, buttons, informative);
}

QString BezOkienPoSygnale::openFile(const QString& title, const QString& filter,
                                    const QString& startFolder)
{
    if (Sygnaly::odebrany() != 0)
        return {};
    return m_wlasciwe.openFile(title, filter, startFolder);
}
