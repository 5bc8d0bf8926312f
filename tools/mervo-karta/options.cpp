#include "options.h"

#include "link/portmap.h"
#include "link/readerlink.h"

#include <map>

namespace cardtool {

namespace {

const QString kProgram = QStringLiteral("mervo-karta");

// Options that take a value.
enum class Valued
{
    Port,
    Card,
    DemoCommand,
    Trace,
    FromRow,
    PollMs,
    WaitSeconds,
    Report,
};

// Flags.
enum class Flag
{
    Demo,
    Quiet,
    NoOverwrite,
    Points,
    CheckOnly,
    NoNipCheck,
    Help,
    Version,
};

const std::map<QString, Valued> kValued = {
    {QStringLiteral("--port"), Valued::Port},
    {QStringLiteral("--karta"), Valued::Card},
    {QStringLiteral("--demo-polecenie"), Valued::DemoCommand},
    {QStringLiteral("--slad"), Valued::Trace},
    {QStringLiteral("--od"), Valued::FromRow},
    {QStringLiteral("--odstep"), Valued::PollMs},
    {QStringLiteral("--czekaj"), Valued::WaitSeconds},
    {QStringLiteral("--raport"), Valued::Report},
};

const std::map<QString, Flag> kFlags = {
    {QStringLiteral("--demo"), Flag::Demo},
    {QStringLiteral("--cicho"), Flag::Quiet},
    {QStringLiteral("--bez-nadpisywania"), Flag::NoOverwrite},
    {QStringLiteral("--punkty"), Flag::Points},
    {QStringLiteral("--sprawdz-tylko"), Flag::CheckOnly},
    {QStringLiteral("--bez-kontroli-nip"), Flag::NoNipCheck},
    {QStringLiteral("--help"), Flag::Help},
    {QStringLiteral("-h"), Flag::Help},
    {QStringLiteral("--help-all"), Flag::Help},
    {QStringLiteral("--version"), Flag::Version},
    {QStringLiteral("-v"), Flag::Version},
};

const std::map<QString, Command> kCommands = {
    {QStringLiteral("czytaj"), Command::Read},
    {QStringLiteral("zapisz"), Command::Write},
    {QStringLiteral("porownaj"), Command::Compare},
    {QStringLiteral("seria"), Command::Batch},
};

// A whole number from `min` to `max`.
std::optional<int> number(const QString& text, int min, int max)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}

ParsedArguments failure(const QString& error)
{
    ParsedArguments p;
    p.error = error;
    return p;
}

// The options that belong to one command only, with the command's word.
struct Belonging
{
    QString option;
    bool given;
    Command command;
};

} // namespace

ParsedArguments parseArguments(const QStringList& arguments)
{
    Options o;
    ParsedArguments parsed;
    QStringList positional;
    bool cardGiven = false;
    bool fromRowGiven = false;
    bool pollGiven = false;
    bool waitGiven = false;
    bool reportGiven = false;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            positional << arg;
            continue;
        }
        QString name = arg;
        std::optional<QString> inlineValue;
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); eq > 0 && arg.startsWith("--")) {
            name = arg.left(eq);
            inlineValue = arg.mid(eq + 1);
        }

        if (const auto flag = kFlags.find(name); flag != kFlags.end()) {
            if (inlineValue)
                return failure(QStringLiteral("opcja %1 nie przyjmuje wartości").arg(name));
            switch (flag->second) {
            case Flag::Demo:
                o.demo = true;
                break;
            case Flag::Quiet:
                o.quiet = true;
                break;
            case Flag::NoOverwrite:
                o.noOverwrite = true;
                break;
            case Flag::Points:
                o.points = true;
                break;
            case Flag::CheckOnly:
                o.checkOnly = true;
                break;
            case Flag::NoNipCheck:
                o.noNipCheck = true;
                break;
            case Flag::Help:
                parsed.help = true;
                break;
            case Flag::Version:
                parsed.version = true;
                break;
            }
            continue;
        }

        const auto valued = kValued.find(name);
        if (valued == kValued.end())
            return failure(QStringLiteral("nieznana opcja: %1").arg(name));
        QString value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < arguments.size()) {
            value = arguments.at(++i);
        } else {
            return failure(QStringLiteral("opcja %1 wymaga wartości").arg(name));
        }

        switch (valued->second) {
        case Valued::Port: {
            std::uint8_t com = 0;
            QString device;
            const std::optional<int> n = number(value, 1, kMaxCom);
            if (n) {
                o.port = std::uint8_t(*n);
                o.device.clear();
            } else if (parsePortBinding(value, com, device)) {
                o.port = com;
                o.device = device;
            } else {
                return failure(QStringLiteral("błędna wartość --port: „%1” (oczekiwano N lub "
                                              "N=URZĄDZENIE, N od 1 do %2)")
                                   .arg(value, QString::number(kMaxCom)));
            }
            break;
        }
        case Valued::Card:
            if (value == QLatin1String("klienta")) {
                o.serviceCard = false;
            } else if (value == QLatin1String("serwisowa")) {
                o.serviceCard = true;
            } else {
                return failure(QStringLiteral("błędna wartość --karta: „%1” (klienta lub "
                                              "serwisowa)")
                                   .arg(value));
            }
            cardGiven = true;
            break;
        case Valued::DemoCommand:
            o.demoCommands << value;
            break;
        case Valued::Trace:
            if (value.isEmpty())
                return failure(QStringLiteral("opcja --slad wymaga nazwy pliku"));
            o.trace = value;
            break;
        case Valued::FromRow: {
            const std::optional<int> n = number(value, 1, 1000000000);
            if (!n)
                return failure(
                    QStringLiteral("błędna wartość --od: „%1” (numer wiersza od 1)").arg(value));
            o.fromRow = *n;
            fromRowGiven = true;
            break;
        }
        case Valued::PollMs: {
            const std::optional<int> n = number(value, 10, 60000);
            if (!n)
                return failure(
                    QStringLiteral("błędna wartość --odstep: „%1” (od 10 do 60000 ms)").arg(value));
            o.pollMs = *n;
            pollGiven = true;
            break;
        }
        case Valued::WaitSeconds: {
            const std::optional<int> n = number(value, 0, 86400);
            if (!n)
                return failure(
                    QStringLiteral("błędna wartość --czekaj: „%1” (od 0 do 86400 s)").arg(value));
            o.waitSeconds = *n;
            waitGiven = true;
            break;
        }
        case Valued::Report:
            if (value.isEmpty())
                return failure(QStringLiteral("opcja --raport wymaga nazwy pliku"));
            o.report = value;
            reportGiven = true;
            break;
        }
    }

    if (parsed.help || parsed.version)
        return parsed;

    if (positional.isEmpty())
        return failure(QStringLiteral("brak polecenia (czytaj, zapisz, porownaj lub seria)"));
    const auto command = kCommands.find(positional.first());
    if (command == kCommands.end())
        return failure(QStringLiteral("nieznane polecenie: „%1”").arg(positional.first()));
    o.command = command->second;
    if (positional.size() < 2)
        return failure(QStringLiteral("polecenie %1 wymaga nazwy pliku").arg(positional.first()));
    if (positional.size() > 2)
        return failure(QStringLiteral("nadmiarowy argument: „%1”").arg(positional.at(2)));
    o.file = positional.at(1);
    if (o.file.isEmpty())
        return failure(QStringLiteral("polecenie %1 wymaga nazwy pliku").arg(positional.first()));

    const Belonging belonging[] = {
        {QStringLiteral("--bez-nadpisywania"), o.noOverwrite, Command::Read},
        {QStringLiteral("--punkty"), o.points, Command::Write},
        {QStringLiteral("--od"), fromRowGiven, Command::Batch},
        {QStringLiteral("--sprawdz-tylko"), o.checkOnly, Command::Batch},
        {QStringLiteral("--bez-kontroli-nip"), o.noNipCheck, Command::Batch},
        {QStringLiteral("--odstep"), pollGiven, Command::Batch},
        {QStringLiteral("--czekaj"), waitGiven, Command::Batch},
        {QStringLiteral("--raport"), reportGiven, Command::Batch},
    };
    for (const Belonging& b : belonging) {
        if (b.given && b.command != o.command) {
            for (const auto& [word, c] : kCommands) {
                if (c == b.command)
                    return failure(
                        QStringLiteral("opcja %1 dotyczy tylko polecenia %2").arg(b.option, word));
            }
        }
    }
    if (!o.demo && (cardGiven || !o.demoCommands.isEmpty()))
        return failure(QStringLiteral("opcje --karta i --demo-polecenie działają tylko z --demo"));
    if (o.demo && o.port != 0)
        return failure(QStringLiteral("opcje --demo i --port wykluczają się"));

    parsed.options = o;
    return parsed;
}

QString versionText()
{
    return kProgram + QStringLiteral(" " MERVO_VERSION);
}

QString helpText()
{
    static const QString kText = QStringLiteral(
        "Użycie: mervo-karta POLECENIE PLIK [OPCJE]\n"
        "\n"
        "Karty systemu MERVO z wiersza poleceń: odczyt karty do pliku danych edytora, zapis\n"
        "pliku na kartę ze sprawdzeniem, porównanie karty z plikiem i seryjne wydawanie kart\n"
        "klienta według listy.\n"
        "\n"
        "Polecenia:\n"
        "  czytaj PLIK        odczytuje kartę z czytnika (klienta albo serwisową, według\n"
        "                     rodzaju karty) i zapisuje ją do PLIKU w formacie plików danych\n"
        "                     edytora; plik karty klienta dostaje też sekcję „punkty”\n"
        "                     (rekord0..rekord7); istniejący plik zostaje zastąpiony w jednym\n"
        "                     kroku\n"
        "  zapisz PLIK        zapisuje PLIK na kartę (rodzaj według sekcji pliku; karta musi\n"
        "                     być tego rodzaju), odczytuje kartę i porównuje ją z tym, co\n"
        "                     zapisano\n"
        "  porownaj PLIK      porównuje kartę z PLIKIEM (każde pole, które plik zawiera)\n"
        "                     i wypisuje różnice\n"
        "  seria LISTA.csv    wydaje karty klienta po kolei, jedna karta na wiersz listy\n"
        "\n"
        "Opcje wspólne:\n"
        "  --port N           czytnik na porcie COM N (1..%1), bez szukania\n"
        "  --port N=URZĄDZENIE\n"
        "                     jak wyżej, COM N to URZĄDZENIE (np. 3=/dev/ttyUSB0)\n"
        "                     Bez --port czytnik jest szukany na portach COM1..COM%1\n"
        "                     (COM N to /dev/ttyS<N-1>).\n"
        "  --demo             czytnik demonstracyjny w programie zamiast portu szeregowego\n"
        "  --karta klienta|serwisowa\n"
        "                     karta w czytniku demonstracyjnym (domyślnie klienta)\n"
        "  --demo-polecenie POLECENIE\n"
        "                     polecenie dla czytnika demonstracyjnego w języku mervo-sim,\n"
        "                     np. \"fault 6 1 corrupt\" (można podać wiele razy)\n"
        "  --slad PLIK        dopisuje do PLIKU każdą wymianę z czytnikiem: czas, rozkaz,\n"
        "                     bajty w obie strony, kod wyniku i jego opis\n"
        "  --cicho            tylko błędy i różnice, bez komunikatów o postępie\n"
        "  -h, --help, --help-all\n"
        "                     wyświetla tę pomoc i kończy\n"
        "  -v, --version      wyświetla wersję programu i kończy\n"
        "\n"
        "Opcje polecenia czytaj:\n"
        "  --bez-nadpisywania nie zastępuje istniejącego pliku\n"
        "Opcje polecenia zapisz:\n"
        "  --punkty           zapisuje też rekordy punktów z sekcji „punkty” pliku;\n"
        "                     bez tej opcji rekordy na karcie zostają bez zmian\n"
        "Opcje polecenia seria:\n"
        "  --od WIERSZ        zaczyna od wiersza WIERSZ listy (wznowienie przerwanej serii)\n"
        "  --sprawdz-tylko    tylko sprawdza listę\n"
        "  --bez-kontroli-nip nie sprawdza cyfry kontrolnej NIP\n"
        "  --raport PLIK      raport serii (domyślnie LISTA-raport.csv obok listy)\n"
        "  --odstep MS        co ile milisekund pytać czytnik o kartę (domyślnie 300)\n"
        "  --czekaj S         najdłużej S sekund czekania na włożenie lub wyjęcie karty\n"
        "                     (domyślnie 0: bez limitu)\n"
        "\n"
        "Lista serii (CSV, UTF-8 albo Windows-1250, pola rozdzielone „;” albo „,”):\n"
        "  wiersz nagłówka z kolumnami numer, nazwa, nip, data_wazn i opcjonalnie\n"
        "  punkty0..punkty7 (wszystkie osiem albo żadna); wiersze liczone od 1 bez\n"
        "  nagłówka. Każdy wiersz jest sprawdzany przed pierwszą kartą; wiersz błędny jest\n"
        "  zgłaszany (wiersz, pole, powód) i pomijany. Dla każdego wiersza program czeka na\n"
        "  włożenie karty, zapisuje ją, sprawdza i czeka na jej wyjęcie. Karta z numerem\n"
        "  z wiersza już zapisanego jest pomijana z ostrzeżeniem. Raport (wiersz, numer,\n"
        "  wynik, różnice, czas) jest dopisywany na bieżąco. Ctrl+C kończy serię po\n"
        "  bieżącej karcie.\n"
        "\n"
        "Kody wyjścia:\n"
        "  0    wykonano; karta zgodna z plikiem; wszystkie wiersze serii zapisane\n"
        "  1    karta różni się od pliku (porownaj) lub od zapisanych danych (zapisz);\n"
        "       seria: niektóre wiersze niezapisane, błędne lub niezgodne\n"
        "  2    błąd: wywołanie, plik, lista, czytnik lub karta\n"
        "  130  seria przerwana klawiszami Ctrl+C\n"
        "\n"
        "Przykłady:\n"
        "  mervo-karta czytaj klient.txt\n"
        "  mervo-karta zapisz --punkty --port 3=/dev/ttyUSB0 klient.txt\n"
        "  mervo-karta porownaj serwis.txt\n"
        "  mervo-karta seria karty.csv --od 12\n");
    return kText.arg(kMaxCom);
}

} // namespace cardtool
