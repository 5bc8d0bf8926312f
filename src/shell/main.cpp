#include "argumenty.h"
#include "paneldemo.h"
#include "platform/core/commandline.h"
#include "platform/core/stopsignals.h"
#include "platform/widgets/qtprompts.h"
#include "platform/widgets/translations.h"
#include "reader/laczeczytnika.h"
#include "sygnaly.h"
#include "tfglowna.h"
#include "zwyklykursor.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <memory>

namespace {

void wypisz(std::FILE* strumien, const QString& tekst)
{
    std::fputs(tekst.toUtf8().constData(), strumien);
    std::fflush(strumien);
}

void blad(const QString& tekst)
{
    wypisz(stderr, QStringLiteral("mervo-edytor: ") + tekst + QLatin1Char('\n'));
}

// The window (and the demo panel beside it) over the reader link, until it closes: the exit code.
int pokazOkno(LaczeCzytnika& lacze)
{
    QtPrompts qtPrompts;
    ZwyklyKursor zwykly(qtPrompts);
    // After SIGINT, SIGTERM or SIGHUP no box is shown any more.
    BezOkienPoSygnale prompts(zwykly);
    TfGlowna okno(lacze.lacze(), prompts);
    qtPrompts.setParent(&okno);
    Sygnaly sygnaly(okno);
    okno.ustawSygnaly(&sygnaly);

    if (const QScreen* ekran = okno.screen())
        okno.move(ekran->availableGeometry().center() - okno.rect().center());
    okno.show();

    okno.ustawPodpowiedzPcsc([&lacze] { return lacze.podpowiedzPcsc(); });

    std::unique_ptr<PanelDemo> panel;
    if (CzytnikDemonstracyjny* demo = lacze.demo())
        panel = pokazPanelObok(okno, *demo);
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    // The arguments are checked, and --help, --version and --porty answered, before any window
    // system is reached: they work on a machine without a display, and a wrong argument gets
    // its own message there too.
    ignoreFileSizeSignal();
    // Names as given: an argument Qt could not keep byte for byte is refused before anything.
    if (const QString zly = nonUtf8Argument(argc, argv); !zly.isEmpty()) {
        blad(zly);
        return 2;
    }
    QStringList argumenty;
    for (int i = 1; i < argc; ++i)
        argumenty << QString::fromLocal8Bit(argv[i]);
    const WynikArgumentow wynik = sprawdzArgumenty(argumenty);
    for (const QString& ostrzezenie : wynik.ostrzezenia)
        blad(ostrzezenie);
    if (!wynik.argumenty) {
        blad(wynik.blad);
        wypisz(stderr, QStringLiteral("Pomoc: mervo-edytor --help\n"));
        return 2;
    }
    const ArgumentyEdytora& opcje = *wynik.argumenty;
    if (opcje.pomoc) {
        wypisz(stdout, tekstPomocy());
        return 0;
    }
    if (opcje.wersja) {
        wypisz(stdout, tekstWersji());
        return 0;
    }
    // The window only ever sees a ReaderLink: the demo reader, or the serial ports and the
    // ports bound to PC/SC readers, behind the trace with --slad.
    OpcjeLacza opcjeLacza;
    if (opcje.demo)
        opcjeLacza.demo = KartaDemo::Klienta;
    opcjeLacza.porty = opcje.mapaPortow;
    opcjeLacza.siec = opcje.siec;
    if (opcje.porty) {
        opcjeLacza.demo.reset();
        QString bladLacza;
        const std::unique_ptr<LaczeCzytnika> lacze = LaczeCzytnika::zbuduj(opcjeLacza, bladLacza);
        wypisz(stdout, lacze ? lacze->listaPortow() : bladLacza + u'\n');
        return lacze ? 0 : 1;
    }
    if (const QString brak = brakEkranu(opcje.platforma); !brak.isEmpty()) {
        blad(brak);
        return 1;
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mervo-edytor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MERVO_VERSION));
    installQtTranslations(app);

    opcjeLacza.slad = opcje.slad;
    opcjeLacza.bladSladu = [](const QString& tekst) { blad(QStringLiteral("uwaga: ") + tekst); };
    opcjeLacza.naglowekSladu = QStringLiteral("mervo-edytor " MERVO_VERSION);
    QString bladLacza;
    const std::unique_ptr<LaczeCzytnika> lacze = LaczeCzytnika::zbuduj(opcjeLacza, bladLacza);
    if (!lacze) {
        blad(bladLacza);
        return 1;
    }
    return pokazOkno(*lacze);
}
