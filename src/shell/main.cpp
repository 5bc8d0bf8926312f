#include "paneldemo.h"
#include "platform/qtprompts.h"
#include "platform/tlumaczenia.h"
#include "reader/portmap.h"
#include "reader/seriallink.h"
#include "reader/simulatedlink.h"
#include "reader/virtualreader.h"
#include "tfglowna.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mervo-edytor"));
    QApplication::setApplicationVersion(QStringLiteral("1.32"));
    zainstalujTlumaczeniaQt(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Edycja kart w systemie MERVO: karty klienta i karty serwisowe."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Czytnik demonstracyjny zamiast portu "
                                                 "szeregowego (czytnik na COM1)."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Przypisuje port COM N do urządzenia, np. "
                                                 "3=/dev/ttyUSB0 (można podać wiele razy)."),
                                  QStringLiteral("N=URZĄDZENIE"));
    parser.addOption(demo);
    parser.addOption(port);
    parser.process(app);

    PortMap porty;
    for (const QString& wpis : parser.values(port)) {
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

    // The window only ever sees a ReaderLink: the demo reader or the serial link.
    VirtualReader czytnikDemo;
    std::unique_ptr<ReaderLink> lacze;
    if (parser.isSet(demo)) {
        czytnikDemo.insertCard(VirtualReader::sampleCustomerCard());
        lacze = std::make_unique<SimulatedLink>(czytnikDemo, std::set<std::uint8_t>{1}, 1);
    } else {
        lacze = std::make_unique<SerialLink>(porty);
    }

    QtPrompts prompts;
    TfGlowna okno(*lacze, prompts);
    prompts.setParent(&okno);

    if (const QScreen* ekran = okno.screen())
        okno.move(ekran->availableGeometry().center() - okno.rect().center());
    okno.show();

    std::unique_ptr<PanelDemo> panel;
    if (parser.isSet(demo)) {
        panel = std::make_unique<PanelDemo>(czytnikDemo);
        panel->move(okno.frameGeometry().topRight() + QPoint(8, 0));
        panel->show();
        okno.activateWindow();
    }
    return QApplication::exec();
}
