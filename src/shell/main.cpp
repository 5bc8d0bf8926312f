#include "link/portmap.h"
#include "link/seriallink.h"
#include "link/simulatedlink.h"
#include "link/tracinglink.h"
#include "link/virtualreader.h"
#include "paneldemo.h"
#include "platform/widgets/qtprompts.h"
#include "platform/widgets/translations.h"
#include "reader/karta.h"
#include "tfglowna.h"
#include "zwyklykursor.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QScreen>

#include <cstdio>
#include <memory>

namespace {

struct Opcje
{
    QCommandLineParser parser;
    QCommandLineOption demo{QStringLiteral("demo"),
                            QStringLiteral("Czytnik demonstracyjny zamiast portu szeregowego "
                                           "(czytnik na COM1).")};
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Przypisuje port COM N do urządzenia, np. "
                                           "3=/dev/ttyUSB0 (można podać wiele razy)."),
                            QStringLiteral("N=URZĄDZENIE")};
    QCommandLineOption slad{QStringLiteral("slad"),
                            QStringLiteral("Dopisuje do PLIKU każdą wymianę z czytnikiem: czas, "
                                           "rozkaz, bajty w obie strony, kod wyniku i jego "
                                           "opis."),
                            QStringLiteral("PLIK")};

    Opcje()
    {
        parser.setApplicationDescription(
            QStringLiteral("Edycja kart w systemie MERVO: karty klienta i karty serwisowe."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(demo);
        parser.addOption(port);
        parser.addOption(slad);
    }
};

void nazwijProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("mervo-edytor"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.32"));
}

} // namespace

int main(int argc, char* argv[])
{
    // --help and --version answer before any window system is reached, so that they work
    // on a machine without a display too.
    {
        QCoreApplication wstepna(argc, argv);
        nazwijProgram();
        Opcje wstepne;
        wstepne.parser.parse(QCoreApplication::arguments());
        if (wstepne.parser.isSet(QStringLiteral("help")))
            wstepne.parser.showHelp(0);
        if (wstepne.parser.isSet(QStringLiteral("version")))
            wstepne.parser.showVersion();
    }

    QApplication app(argc, argv);
    nazwijProgram();
    installQtTranslations(app);

    Opcje opcje;
    opcje.parser.process(app);

    PortMap porty;
    for (const QString& wpis : opcje.parser.values(opcje.port)) {
        std::uint8_t com = 0;
        QString urzadzenie;
        if (!parsePortBinding(wpis, com, urzadzenie)) {
            std::fprintf(stderr, "%s\n",
                         qPrintable(QStringLiteral("Błędne przypisanie portu: %1 "
                                                   "(oczekiwano N=URZĄDZENIE, N od 1 do 9)")
                                        .arg(wpis)));
            return 1;
        }
        porty.bind(com, urzadzenie);
    }
    const bool demo = opcje.parser.isSet(opcje.demo);

    // The window only ever sees a ReaderLink: the demo reader or the serial link.
    VirtualReader czytnikDemo;
    std::unique_ptr<ReaderLink> lacze;
    if (demo) {
        czytnikDemo.insertCard(VirtualReader::sampleCustomerCard());
        lacze = std::make_unique<SimulatedLink>(czytnikDemo, std::set<std::uint8_t>{1}, 1);
    } else {
        lacze = std::make_unique<SerialLink>(porty);
    }

    // --slad: every exchange with the reader goes to the trace file as well.
    QFile plikSladu;
    std::unique_ptr<ReaderLink> sledzone;
    if (opcje.parser.isSet(opcje.slad)) {
        plikSladu.setFileName(opcje.parser.value(opcje.slad));
        if (!plikSladu.open(QIODevice::WriteOnly | QIODevice::Append)) {
            std::fprintf(stderr, "%s\n",
                         qPrintable(QStringLiteral("Nie można otworzyć pliku śladu %1: %2")
                                        .arg(plikSladu.fileName(), plikSladu.errorString())));
            return 1;
        }
        sledzone = std::make_unique<TracingLink>(*lacze, plikSladu,
                                                 [](KodBledu kod) { return OpisBledu(kod); });
    }
    ReaderLink& czytnik = sledzone ? *sledzone : *lacze;

    QtPrompts qtPrompts;
    ZwyklyKursor prompts(qtPrompts);
    TfGlowna okno(czytnik, prompts);
    qtPrompts.setParent(&okno);

    if (const QScreen* ekran = okno.screen())
        okno.move(ekran->availableGeometry().center() - okno.rect().center());
    okno.show();

    std::unique_ptr<PanelDemo> panel;
    if (demo) {
        panel = std::make_unique<PanelDemo>(czytnikDemo);
        panel->move(okno.frameGeometry().topRight() + QPoint(8, 0));
        panel->show();
        okno.activateWindow();
    }
    return QApplication::exec();
}
