/*
 * Turns the command line into an ArgumentyEdytora, works out whether the chosen window system
 * lacks a display, and builds the version and help texts. Nothing here prints or ends the program:
 * results, errors and warnings go back to the caller as values. Each option is matched through a
 * table and stored by a callback, with port bindings gathered in a separate object until the whole
 * line has been accepted. The display check reads only its argument and environment variables, so
 * it needs no running QApplication.
 */
#include "argumenty.h"

#include "link/readerlink.h"
#include "platform/core/commandline.h"
#include "reader/opcjeportow.h"
#include "serial/portmap.h"

#include <cstdlib>
#include <vector>

namespace {

// The window systems that need a display to talk to; the others (offscreen, minimal, vnc,
// linuxfb, eglfs...) start without one.
bool potrzebujeEkranu(const QString& nazwa)
{
    // An empty name means that no platform was chosen, which is taken as a desktop session and so
    // as needing a display. The prefix test also covers variants such as "wayland-egl".
    return nazwa.isEmpty() || nazwa == QLatin1String("xcb") ||
           nazwa.startsWith(QLatin1String("wayland"));
}

// An unset variable and one set to an empty string both come back as an empty QString, because
// fromLocal8Bit accepts the null pointer that getenv returns for a missing name.
QString zmienna(const char* nazwa)
{
    return QString::fromLocal8Bit(std::getenv(nazwa));
}

} // namespace

WynikArgumentow sprawdzArgumenty(const QStringList& argumenty)
{
    // The values are positions in kOpcje, since wez casts opcja.index to this type. Both lists
    // must keep the same order: --slad is entry 5 and Slad is 5. A new option goes in at the same
    // place in both.
    enum Opcja : std::uint8_t
    {
        Demo,
        Porty,
        Pomoc,
        Wersja,
        Port,
        Slad,
        Platforma,
        Siec,
        Klucz,
        TylkoChronione,
    };
    // Spellings within one entry share its index, so -h, --help and --help-all all arrive as
    // Pomoc. The flag is true for the options whose value wez uses.
    static const std::vector<OptionSpec> kOpcje = {
        {{QStringLiteral("--demo")}, false},
        {{QStringLiteral("--porty")}, false},
        {{QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("--help-all")}, false},
        {{QStringLiteral("-v"), QStringLiteral("--version")}, false},
        {{QStringLiteral("--port")}, true},
        {{QStringLiteral("--slad")}, true},
        {{QStringLiteral("-platform"), QStringLiteral("--platform")}, true},
        {{QStringLiteral("--siec")}, true},
        {{QStringLiteral("--klucz")}, true},
        {{QStringLiteral("--tylko-chronione")}, false},
    };
    ArgumentyEdytora a;
    OpcjePortow porty(false);
    // Stores one option and returns an empty string when it is accepted, or the message to show
    // when it is not. It writes into a and porty by reference, so a may be half filled after an
    // error.
    const auto wez = [&a, &porty](const GivenOption& opcja) -> QString {
        const QString& wartosc = opcja.value;
        switch (static_cast<Opcja>(opcja.index)) {
        case Demo:
            a.demo = true;
            break;
        case Porty:
            a.porty = true;
            break;
        case Pomoc:
            a.pomoc = true;
            break;
        case Wersja:
            a.wersja = true;
            break;
        case Port:
            return porty.wez(wartosc);
        case Slad:
            // With the empty name refused, a non-empty slad is enough to tell that a trace was
            // asked for.
            if (wartosc.isEmpty())
                return QStringLiteral("opcja --slad wymaga nazwy pliku");
            a.slad = wartosc;
            break;
        case Platforma:
            a.platforma = wartosc;
            break;
        case Siec: {
            // Parsed into a local first, so a.siec stays unset after a bad value, and "--siec 0"
            // remains distinct from the option not being given.
            std::uint16_t siec = 0;
            if (QString zle = readNetworkOption(wartosc, siec); !zle.isEmpty())
                return zle;
            a.siec = siec;
            break;
        }
        case Klucz:
            return a.ochrona.wezKlucz(wartosc);
        case TylkoChronione:
            a.ochrona.ustawTylkoChronione();
            break;
        }
        return {};
    };
    QStringList pozycyjne;
    // On an error the partly filled arguments are withheld, but warnings collected from the ports
    // so far are still returned.
    if (QString blad = readCommandLine(argumenty, kOpcje, 0, pozycyjne, wez); !blad.isEmpty())
        return {std::nullopt, blad, porty.ostrzezenia()};
    // Taken only now, when every --port has passed through wez.
    a.mapaPortow = porty.mapa();
    return {a, {}, porty.ostrzezenia()};
}

QString brakEkranu(const QString& platforma)
{
    // The argument takes precedence; QT_QPA_PLATFORM is consulted only when it is empty.
    const QString nazwy = platforma.isEmpty() ? zmienna("QT_QPA_PLATFORM") : platforma;
    bool potrzebny = true;
    // The setting may list several platforms separated by semicolons, and one that starts without
    // a display is enough: "xcb;offscreen" clears potrzebny, "wayland;xcb" does not. Splitting an
    // empty string still gives one empty entry, which keeps it true.
    for (const QString& wpis : nazwy.split(QLatin1Char(';'))) {
        // Only the part before the first colon is the name; the rest is platform parameters, so
        // "offscreen:x" is tested as "offscreen".
        if (!potrzebujeEkranu(wpis.section(QLatin1Char(':'), 0, 0).trimmed()))
            potrzebny = false;
    }
    // Either variable satisfies the check, whichever platform was named. Only its presence is
    // tested, not whether a display server answers.
    if (!potrzebny || !zmienna("DISPLAY").isEmpty() || !zmienna("WAYLAND_DISPLAY").isEmpty())
        return {};
    return QStringLiteral("brak ekranu: nie ustawiono DISPLAY ani WAYLAND_DISPLAY – edytor "
                          "potrzebuje sesji graficznej (--help, --version i --porty działają "
                          "bez niej)");
}

QString tekstWersji()
{
    // MERVO_VERSION has to be a macro that expands to a string literal, as it is joined to the
    // text at compile time.
    return QStringLiteral("mervo-edytor " MERVO_VERSION) + QLatin1Char('\n');
}

QString tekstPomocy()
{
    static const QString kTekst = QStringLiteral(
        "Użycie: mervo-edytor [OPCJE]\n"
        "\n"
        "Edycja kart w systemie MERVO: karty klienta i karty serwisowe. Czytnik kart na\n"
        "porcie szeregowym COM1..COM%1 (na Linuksie COM N to /dev/ttyS<N-1>, o ile --port\n"
        "nie mówi inaczej).\n"
        "\n"
        "Opcje:\n"
        "  --demo                 czytnik demonstracyjny w programie zamiast portu\n"
        "                         szeregowego (czytnik na COM1)\n"
        "  --port N=URZĄDZENIE    port COM N (1..%1) to URZĄDZENIE, np. 3=/dev/ttyUSB0\n"
        "                         (można podać wiele razy); urządzenie musi być\n"
        "                         terminalem; takie, którego jeszcze nie ma, jest\n"
        "                         przyjmowane z ostrzeżeniem\n"
        "  --port N=pcsc[:NAZWA]  port COM N to czytnik kart pamięciowych PC/SC: ten,\n"
        "                         którego nazwa zaczyna się od NAZWY (bez względu na\n"
        "                         wielkość liter), albo bez NAZWY – czytnik z kartą, gdy\n"
        "                         kartę ma tylko jeden z czytników nieprzypisanych innym\n"
        "                         portom, a inaczej pierwszy z nich; @RODZAJ na końcu\n"
        "                         (np. 1=pcsc@sle4442) podaje rodzaj kart (i2c, sle4442),\n"
        "                         gdy czytnik nie mówi go w ATR karty\n"
        "  --siec N               numer sieci stanowiska (0..65535, domyślnie 0), z którym\n"
        "                         czytnik PC/SC i demonstracyjny porównują numer sieci\n"
        "                         karty\n"
        "  --klucz PLIK           plik klucza stanowiska (mervo-karta klucz PLIK); bez\n"
        "                         niego karty chronione kodem (SLE4442/SLE5542) można\n"
        "                         tylko odczytać. Plik musi mieć dokładnie 32 bajty,\n"
        "                         należeć do użytkownika i być dostępny tylko dla niego\n"
        "  --tylko-chronione      nie zapisuje kart klienta, które nie są chronione kodem\n"
        "  --porty                wypisuje porty COM1..COM%1: urządzenie każdego i czy\n"
        "                         jest, oraz czytniki PC/SC, po czym kończy\n"
        "  --slad PLIK            dopisuje do PLIKU każdą wymianę z czytnikiem: czas,\n"
        "                         rozkaz, bajty w obie strony, kod wyniku i jego opis\n"
        "  -platform NAZWA        platforma okienkowa Qt (np. xcb, wayland, offscreen);\n"
        "                         domyślnie według zmiennej QT_QPA_PLATFORM\n"
        "  -h, --help, --help-all wyświetla tę pomoc i kończy\n"
        "  -v, --version          wyświetla wersję programu i kończy\n"
        "\n"
        "Edytor potrzebuje ekranu (sesji graficznej: DISPLAY albo WAYLAND_DISPLAY);\n"
        "--help, --version i --porty działają bez niego.\n"
        "\n"
        "Kody wyjścia:\n"
        "  0  zakończono normalnie\n"
        "  1  brak ekranu albo nie można otworzyć pliku śladu\n"
        "  2  błędne argumenty wywołania albo odrzucony plik klucza\n"
        "\n"
        "Przykłady:\n"
        "  mervo-edytor --demo\n"
        "  mervo-edytor --port 1=/dev/ttyUSB0\n"
        "  mervo-edytor --port 1=pcsc --siec 7\n"
        "  mervo-edytor --port 1=pcsc --siec 7 --klucz klucz-sieci-7\n"
        "  mervo-edytor --porty\n");
    // One arg call replaces every %1 in the text, so all mentions of the highest port follow
    // kMaxCom. A literal percent sign followed by a digit would be taken as a marker too.
    return kTekst.arg(kMaxCom);
}
