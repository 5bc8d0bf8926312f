/*
 * Turns the tool's command line into ParsedArguments, driven by one table that says for each
 * option how it is spelled, which command it belongs to and how it is stored. parseArguments lets
 * readCommandLine split the line, and every option found comes back as an index into that table
 * and is applied to a Line, which is Options plus what is needed during parsing. The checks that
 * need the whole line come afterwards: the command and its file first, then whether the given
 * options suit that command. Throughout, an empty QString means success and any other text is the
 * message of the refusal. The help and version texts are built here too.
 */
#include "options.h"

#include "link/readerlink.h"
#include "platform/core/commandline.h"
#include "reader/limity.h"
#include "reader/opcjeportow.h"

#include <map>
#include <set>
#include <vector>

namespace cardtool {

namespace {

const QString kProgram = QStringLiteral("mervo-karta");

// Each command has exactly one word here. misplaced() searches the map backwards, from command to
// word, so a command with options of its own needs an entry for its message to appear. The words
// are typed again by hand in the "brak polecenia" message and in the help.
const std::map<QString, Command> kCommands = {
    {QStringLiteral("czytaj"), Command::Read},
    {QStringLiteral("zapisz"), Command::Write},
    {QStringLiteral("porownaj"), Command::Compare},
    {QStringLiteral("seria"), Command::Batch},
    // A format word follows it where the others take a file.
    {QStringLiteral("formatuj"), Command::Format},
    {QStringLiteral("klucz"), Command::Key},
    // No file: it only tells.
    {QStringLiteral("info"), Command::Info},
};

// The formats formatuj writes, by the word that names them.
const std::map<QString, cardlayout::Format> kFormatWords = {
    {QStringLiteral("klienta"), cardlayout::Format::Customer},
    {QStringLiteral("serwisowa"), cardlayout::Format::Service},
};

// What the line sets: the options of a run, and the ones that answer at once.
struct Line : Options
{
    // These three are not part of Options, so the slice at the end of parseArguments drops them;
    // they reach the caller because they are copied into ParsedArguments one by one.
    bool help = false;
    bool version = false;
    bool ports = false;
    OpcjePortow portOptions{true}; // every --port, as the editor reads them
};

// A whole number from `min` to `max` into `field`; otherwise the message with the range.
QString numberInto(int& field, const QString& option, const QString& value, int min, int max,
                   const QString& range)
{
    // The flag is needed beside the range check: toInt gives 0 for text that is no number, and 0
    // is inside the range of --czekaj, so "abc" would otherwise pass as zero seconds.
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < min || n > max)
        return QStringLiteral("błędna wartość %1: „%2” (%3)").arg(option, value, range);
    // Written after the checks, so a refused value leaves the field as it was. For example
    // --odstep 5 is below 10 and gives "błędna wartość --odstep: „5” (od 10 do 60000 ms)", with
    // pollMs untouched.
    field = n;
    return {};
}

// A file name into `field`.
QString fileInto(QString& field, const QString& option, const QString& value)
{
    // An empty value can arrive from a shell as "", so having a value does not yet mean having a
    // name. Whether the file exists or can be opened is not looked at here.
    if (value.isEmpty())
        return QStringLiteral("opcja %1 wymaga nazwy pliku").arg(option);
    field = value;
    return {};
}

// The options with a value: each checks it and sets what it gives; the message of a refusal.
QString takeFromRow(Line& l, const QString& v)
{
    // Rows count from 1, so 0 is refused. The upper bound fits a 32-bit int; a larger number such
    // as 3000000000 already fails in toInt and gets the same message.
    return numberInto(l.fromRow, "--od", v, 1, 1000000000, "numer wiersza od 1");
}

QString takePollMs(Line& l, const QString& v)
{
    return numberInto(l.pollMs, "--odstep", v, 10, 60000, "od 10 do 60000 ms");
}

QString takeWaitSeconds(Line& l, const QString& v)
{
    // Zero is a legal value here, unlike for --odstep: the help gives it as the default, meaning
    // no limit.
    return numberInto(l.waitSeconds, "--czekaj", v, 0, 86400, "od 0 do 86400 s");
}

QString takeReport(Line& l, const QString& v)
{
    return fileInto(l.report, "--raport", v);
}

QString takeTrace(Line& l, const QString& v)
{
    return fileInto(l.trace, "--slad", v);
}

QString takePort(Line& l, const QString& v)
{
    // Repeated --port options gather in the one portOptions object, and its message, if any,
    // becomes the refusal of this option. The resulting map and port are read in parseArguments,
    // once the whole line has been taken.
    return l.portOptions.wez(v);
}

QString takeNetwork(Line& l, const QString& v)
{
    // Read into a local first, so that network changes only when readNetworkOption reports no
    // error. The 16-bit type matches the 0..65535 promised in the help.
    std::uint16_t n = 0;
    if (QString e = readNetworkOption(v, n); !e.isEmpty())
        return e;
    l.network = n;
    return {};
}

QString takeCard(Line& l, const QString& v)
{
    // The comparison itself sets the flag, so "klienta" actively sets it to false: with --karta
    // given twice, the later one wins. The words are compared exactly, including case.
    l.serviceCard = v == QLatin1String("serwisowa");
    if (l.serviceCard || v == QLatin1String("klienta"))
        return {};
    return QStringLiteral("błędna wartość --karta: „%1” (klienta lub serwisowa)").arg(v);
}

QString takeKey(Line& l, const QString& v)
{
    // The key options and the three marks below keep their state inside protection, behind its own
    // methods, so they cannot be described in the table by a pointer to a bool of Line.
    return l.protection.wezKlucz(v);
}

QString takeTransportCode(Line& l, const QString& v)
{
    return l.protection.wezKodFabryczny(v);
}

void markLock(Line& l)
{
    l.protection.ustawZablokuj();
}

void markLastTry(Line& l)
{
    l.protection.ustawOstatniaProba();
}

void markProtectedOnly(Line& l)
{
    l.protection.ustawTylkoChronione();
}

QString takeDemoCommand(Line& l, const QString& v)
{
    // Appended rather than replaced, because the option may be repeated; the commands stay in the
    // order given. Their wording is not checked at this point.
    l.demoCommands << v;
    return {};
}

// One option of the tool: its spellings, the command it belongs to (none: every command), the
// flag it sets or how it takes its value, whether it works only with --demo, and for a flag
// kept elsewhere than in a flag of its own, how it is set.
struct ToolOption
{
    // The first spelling is the one misplaced() puts in its message, so the name the user should
    // see goes first.
    QStringList names;
    std::optional<Command> command;
    // A pointer to a member, so that the table can name the field before any Line exists; take()
    // applies it to the line being parsed. Fields inherited from Options fit as well as those of
    // Line itself.
    bool Line::*flag = nullptr;
    // Its presence also tells readCommandLine, through optionSpecs(), that the option has a value.
    // It returns an empty string when the value was accepted.
    QString (*take)(Line& line, const QString& value) = nullptr;
    // Checked after the whole line has been read, so --karta may stand before --demo.
    bool demoOnly = false;
    // The table fills the members by position, which is why a row with a mark has to spell out the
    // two nullptr and the false before it. A row needs at least one of flag, take and mark, since
    // take() falls back on flag without testing it.
    void (*mark)(Line& line) = nullptr;
};

// The options that belong to one command come in the order their misplacement is checked.
const std::vector<ToolOption> kOptions = {
    {{"--bez-nadpisywania"}, Command::Read, &Line::noOverwrite},
    {{"--punkty"}, Command::Write, &Line::points},
    {{"--od"}, Command::Batch, nullptr, takeFromRow},
    {{"--sprawdz-tylko"}, Command::Batch, &Line::checkOnly},
    {{"--bez-kontroli-nip"}, Command::Batch, &Line::noNipCheck},
    {{"--nadpisuj-wydane"}, Command::Batch, &Line::overwriteIssued},
    {{"--pozwol-przeterminowane"}, Command::Batch, &Line::allowExpired},
    {{"--pozwol-formuly"}, Command::Batch, &Line::allowFormulas},
    {{"--odstep"}, Command::Batch, nullptr, takePollMs},
    {{"--czekaj"}, Command::Batch, nullptr, takeWaitSeconds},
    {{"--raport"}, Command::Batch, nullptr, takeReport},
    {{"--nadpisz"}, Command::Format, &Line::reformat},
    {{"--kod-fabryczny"}, Command::Format, nullptr, takeTransportCode},
    {{"--zablokuj"}, Command::Format, nullptr, nullptr, false, markLock},
    {{"--klucz"}, std::nullopt, nullptr, takeKey},
    {{"--ostatnia-proba"}, std::nullopt, nullptr, nullptr, false, markLastTry},
    {{"--tylko-chronione"}, std::nullopt, nullptr, nullptr, false, markProtectedOnly},
    {{"--port"}, std::nullopt, nullptr, takePort},
    {{"--siec"}, std::nullopt, nullptr, takeNetwork},
    {{"--demo"}, std::nullopt, &Line::demo},
    {{"--karta"}, std::nullopt, nullptr, takeCard, true},
    {{"--demo-polecenie"}, std::nullopt, nullptr, takeDemoCommand, true},
    {{"--slad"}, std::nullopt, nullptr, takeTrace},
    {{"--cicho"}, std::nullopt, &Line::quiet},
    {{"-h", "--help", "--help-all"}, std::nullopt, &Line::help},
    {{"-v", "--version"}, std::nullopt, &Line::version},
    {{"--porty"}, std::nullopt, &Line::ports},
};

// The part of kOptions that readCommandLine needs: the spellings and whether a value follows. The
// order must stay that of kOptions, with no row skipped, because the index that comes back in
// GivenOption is used directly on kOptions.
const std::vector<OptionSpec>& optionSpecs()
{
    // Built once, on the first call; later calls return a reference to the same vector.
    static const std::vector<OptionSpec> kSpecs = [] {
        std::vector<OptionSpec> specs;
        for (const ToolOption& option : kOptions)
            specs.push_back({option.names, option.take != nullptr});
        return specs;
    }();
    return kSpecs;
}

// One option taken from the line.
QString take(Line& line, const GivenOption& given)
{
    // The index is used unchecked, relying on optionSpecs() having one entry for each row of the
    // table.
    const ToolOption& option = kOptions[given.index];
    // The order of the tests matters: rows with take or mark have a null flag, so the flag may be
    // used only when both others are absent.
    if (option.take != nullptr)
        return option.take(line, given.value);
    if (option.mark != nullptr)
        option.mark(line);
    else
        line.*option.flag = true;
    return {};
}

ParsedArguments failure(const QString& error)
{
    // Starts from a fresh object, so a refusal carries the message and default options, never the
    // half-filled values of the line.
    ParsedArguments p;
    p.error = error;
    return p;
}

// formatuj's word for the format; empty when it is good.
QString formatWord(const QString& word, Options& o)
{
    if (word.isEmpty())
        return QStringLiteral("polecenie formatuj wymaga rodzaju karty (klienta lub serwisowa)");
    // An exact match, so "Klienta" or a shortened word is refused with the list of valid ones.
    const auto format = kFormatWords.find(word);
    if (format == kFormatWords.end())
        return QStringLiteral("nieznany rodzaj karty do formatowania: „%1” (klienta lub "
                              "serwisowa)")
            .arg(word);
    o.format = format->second;
    return {};
}

// The command and its file (formatuj: the format); empty when they are good.
QString commandAndFile(const QStringList& positional, Options& o)
{
    if (positional.isEmpty())
        return QStringLiteral(
            "brak polecenia (czytaj, zapisz, porownaj, seria, formatuj, info lub klucz)");
    // Looked up before the words are counted, so an unknown command is reported as such even when
    // too many words follow it.
    const auto command = kCommands.find(positional.first());
    if (command == kCommands.end())
        return QStringLiteral("nieznane polecenie: „%1”").arg(positional.first());
    // Stored at once, because the branches below and later misplaced() decide by it.
    o.command = command->second;
    // No command takes more than one word after its name, so the third word is the stray one:
    // "czytaj a.txt b.txt" names b.txt.
    if (positional.size() > 2)
        return strayArgument(positional.at(2));
    // value(1) gives an empty string when there is no second word, so a bare "formatuj" reaches
    // formatWord() and gets its message about the missing card kind instead of reading past the
    // list.
    if (o.command == Command::Format)
        return formatWord(positional.value(1), o);
    // Must come before the file check, which would demand a name that info does not use. "info
    // plik.txt" is refused, naming plik.txt.
    if (o.command == Command::Info)
        return positional.size() > 1 ? strayArgument(positional.at(1)) : QString();
    // A missing word and an empty one look the same here and get the same message.
    o.file = positional.value(1);
    if (o.file.isEmpty())
        return QStringLiteral("polecenie %1 wymaga nazwy pliku").arg(positional.first());
    return {};
}

// An option given where it does not belong; empty when there is none.
QString misplaced(const std::set<std::size_t>& given, const Options& o)
{
    // Goes by the table and not by the order typed, so the message is predictable: for "czytaj
    // a.txt --raport r.csv --od 5" it names --od, because its row stands before that of --raport.
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        const std::optional<Command>& command = kOptions[i].command;
        // Passes over rows that were not given, rows open to every command (nullopt) and rows of
        // the command being run.
        if (!given.contains(i) || !command || *command == o.command)
            continue;
        // Finds the word of the command that owns the option, for a message such as "opcja --od
        // dotyczy tylko polecenia seria".
        for (const auto& [word, c] : kCommands) {
            if (c == *command)
                return QStringLiteral("opcja %1 dotyczy tylko polecenia %2")
                    .arg(kOptions[i].names.first(), word);
        }
    }
    // Runs after the loop above, so an option of the wrong command is reported before a missing
    // --demo. One message covers both demo options, whichever was given.
    for (std::size_t i : given) {
        if (kOptions[i].demoOnly && !o.demo)
            return QStringLiteral("opcje --karta i --demo-polecenie działają tylko z --demo");
    }
    // Relies on portGiven, which parseArguments fills from portOptions before calling this.
    if (o.demo && o.portGiven)
        return QStringLiteral("opcje --demo i --port wykluczają się");
    return {};
}

} // namespace

// The order of the steps is what makes this work: take every option, settle the ports, answer help
// and version, then the port list, and only then ask for a command and check the options against
// it.
ParsedArguments parseArguments(const QStringList& arguments)
{
    Line line;
    // Remembers which rows were used, since the fields cannot tell: a number given equal to its
    // default looks like one not given. As a set it holds a repeated option once.
    std::set<std::size_t> given;
    QStringList positional;
    // Called back for an option found on the line; its result is the message of take(), empty when
    // the option was accepted.
    const auto takeOption = [&line, &given](const GivenOption& option) {
        given.insert(option.index);
        return take(line, option);
    };
    if (const QString e =
            readCommandLine(arguments, optionSpecs(), arguments.size(), positional, takeOption);
        !e.isEmpty())
        return failure(e);
    // A device not there yet, or one that cannot be told now: the run says what stands in the
    // way when it uses the port.
    line.portMap = line.portOptions.mapa();
    // portOptions stays behind in Line, so what the run needs from it is copied into fields of
    // Options here, before any of the returns that hand the options over.
    line.port = line.portOptions.portBezSzukania();
    line.portGiven = line.portOptions.podano();
    ParsedArguments parsed;
    parsed.help = line.help;
    parsed.version = line.version;
    parsed.ports = line.ports;
    // Before the command is looked at, because "mervo-karta --help" has none and would otherwise
    // end with "brak polecenia". The options are left at their defaults here.
    if (parsed.help || parsed.version)
        return parsed;
    // Listing the ports needs no command either, so any word on the line is stray. Unlike help and
    // version, it does pass the options on, with the port map among them.
    if (parsed.ports) {
        if (!positional.isEmpty())
            return failure(strayArgument(positional.first()));
        // The cast picks the Options part of Line, so exactly the fields of a run are copied and
        // the parsing helpers are left out.
        parsed.options = static_cast<const Options&>(line);
        return parsed;
    }
    // Has to precede misplaced(), which compares the owner of each option with the command set
    // here.
    if (const QString e = commandAndFile(positional, line); !e.isEmpty())
        return failure(e);
    if (const QString e = misplaced(given, line); !e.isEmpty())
        return failure(e);
    parsed.options = static_cast<const Options&>(line);
    return parsed;
}

QString versionText()
{
    // The version is joined to the space by literal concatenation, so MERVO_VERSION must be
    // defined as a quoted string, not as a bare number.
    return kProgram + QStringLiteral(" " MERVO_VERSION);
}

// One string literal, however long the help grows.
// NOLINTNEXTLINE(readability-function-size)
QString helpText()
{
    // The ranges and defaults in this text, such as 0..65535 for --siec or 300 for --odstep, are
    // typed by hand and have to be changed together with the code. The highest COM number and the
    // points limit are filled in from constants through %1 and %2.
    static const QString kText = QStringLiteral(
        "Użycie: mervo-karta POLECENIE PLIK [OPCJE]\n"
        "       mervo-karta formatuj klienta|serwisowa [OPCJE]\n"
        "       mervo-karta info [OPCJE]\n"
        "\n"
        "Karty systemu MERVO z wiersza poleceń: odczyt karty do pliku danych edytora, zapis\n"
        "pliku na kartę ze sprawdzeniem, porównanie karty z plikiem, seryjne wydawanie kart\n"
        "klienta według listy i formatowanie czystych kart pamięciowych.\n"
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
        "  formatuj klienta|serwisowa\n"
        "                     zapisuje na czystą kartę pamięciową (w czytniku PC/SC albo\n"
        "                     demonstracyjnym) nagłówek i puste pola karty klienta (numer 0,\n"
        "                     data ważności 00-01-01, bez nazwy, NIP i punktów) albo karty\n"
        "                     serwisowej (same zera) dla numeru sieci stanowiska (--siec),\n"
        "                     po czym sprawdza nagłówek; karty już sformatowanej nie\n"
        "                     formatuje bez --nadpisz\n"
        "  info               opisuje kartę w czytniku: rodzinę i rozmiar, format i numer\n"
        "                     sieci, a dla karty chronionej kodem (SLE4442/SLE5542) jej\n"
        "                     identyfikator, czy klucz stanowiska do niej pasuje, ile\n"
        "                     zostało prób kodu i które bajty są zablokowane; niczego nie\n"
        "                     zapisuje i nie podaje kodu karcie\n"
        "  klucz PLIK         tworzy nowy plik klucza stanowiska: 32 losowe bajty, tylko\n"
        "                     dla właściciela (uprawnienia 0600); istniejącego pliku nie\n"
        "                     zastępuje, czytnika nie używa. Wszystkie stanowiska sieci\n"
        "                     używają tego samego pliku klucza: przechowuj jego kopię\n"
        "                     osobno – kart sformatowanych kluczem, który zaginie, nie da\n"
        "                     się już zapisać\n"
        "\n"
        "Opcje wspólne:\n"
        "  --port N           czytnik na porcie COM N (1..%1), bez szukania (najwyżej raz)\n"
        "  --port N=URZĄDZENIE\n"
        "                     COM N to URZĄDZENIE (np. 3=/dev/ttyUSB0); można podać wiele\n"
        "                     razy, dla różnych portów. Jedno takie przypisanie bez --port N:\n"
        "                     czytnik na porcie COM N, bez szukania. Bez --port albo\n"
        "                     z kilkoma przypisaniami czytnik jest szukany na portach\n"
        "                     COM1..COM%1 (COM N to /dev/ttyS<N-1>, o ile nie przypisano\n"
        "                     inaczej).\n"
        "  --port N=pcsc[:NAZWA]\n"
        "                     COM N to czytnik kart pamięciowych PC/SC, np. 1=pcsc: ten,\n"
        "                     którego nazwa zaczyna się od NAZWY (bez względu na wielkość\n"
        "                     liter), albo bez NAZWY – czytnik z kartą, gdy kartę ma tylko\n"
        "                     jeden z czytników nieprzypisanych innym portom, a inaczej\n"
        "                     pierwszy z nich; @RODZAJ na końcu (np. 1=pcsc@sle4442)\n"
        "                     podaje rodzaj kart (i2c, sle4442), gdy czytnik nie mówi go\n"
        "                     w ATR karty\n"
        "  --siec N           numer sieci stanowiska (0..65535, domyślnie 0), z którym\n"
        "                     czytnik PC/SC i demonstracyjny porównują numer sieci karty;\n"
        "                     formatuj zapisuje go na kartę\n"
        "  --klucz PLIK       plik klucza stanowiska (z polecenia klucz): nim są chronione\n"
        "                     karty SLE4442/SLE5542; bez niego kartę chronioną można tylko\n"
        "                     odczytać. Plik odrzucony (nie 32 bajty, cudzy, dostępny dla\n"
        "                     innych albo w katalogu, do którego piszą inni) kończy program\n"
        "                     kodem 2, zanim padnie jakiekolwiek polecenie czytnika\n"
        "  --tylko-chronione  nie zapisuje kart klienta, które nie są chronione kodem\n"
        "                     (zapisz, seria, formatuj klienta)\n"
        "  --ostatnia-proba   podaje kod także karcie, której została jedna próba (po\n"
        "                     nieudanej karta blokuje się na zawsze); bez tej opcji taki\n"
        "                     zapis jest odmawiany bez próby\n"
        "  --porty            wypisuje porty COM1..COM%1 i czytniki PC/SC, po czym kończy\n"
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
        "  --od WIERSZ        bierze tylko wiersze od WIERSZA (bez niego: wszystkie)\n"
        "  --sprawdz-tylko    tylko sprawdza listę\n"
        "  --bez-kontroli-nip nie sprawdza cyfry kontrolnej NIP\n"
        "  --pozwol-przeterminowane\n"
        "                     przyjmuje daty ważności, które już minęły\n"
        "  --pozwol-formuly   przyjmuje nazwy i NIP zaczynające się od =, +, - lub @, które\n"
        "                     arkusz kalkulacyjny wziąłby za formułę (raport zapisuje je\n"
        "                     po znaku ', by arkusz pokazał je jako tekst)\n"
        "  --nadpisuj-wydane  zapisuje też karty już wydane (z numerem lub nazwą);\n"
        "                     raport zachowuje ich poprzedni numer i nazwę\n"
        "  --raport PLIK      raport serii (domyślnie LISTA-raport.csv obok listy)\n"
        "  --odstep MS        najdłuższa przerwa w milisekundach między pytaniami czytnika\n"
        "                     o kartę (domyślnie 300; czytnik PC/SC zgłasza kartę sam)\n"
        "  --czekaj S         najdłużej S sekund czekania na włożenie lub wyjęcie karty\n"
        "                     (domyślnie 0: bez limitu)\n"
        "Opcje polecenia formatuj:\n"
        "  --nadpisz          formatuje od nowa także kartę już sformatowaną (jej dane\n"
        "                     przepadną)\n"
        "  --kod-fabryczny HEX\n"
        "                     kod transportowy czystej karty SLE4442 (6 cyfr\n"
        "                     szesnastkowych; domyślnie FFFFFF); nie trafia ani na\n"
        "                     ekran, ani do śladu\n"
        "  --zablokuj         blokuje na zawsze nagłówek, identyfikator i sprawdzenie klucza\n"
        "                     karty SLE4442 (tego nie da się cofnąć)\n"
        "  Karta SLE4442/SLE5542 formatowana jest tylko z --klucz: dostaje losowy\n"
        "  identyfikator i własny kod wyprowadzony z klucza.\n"
        "\n"
        "Lista serii (CSV, UTF-8 albo Windows-1250, pola rozdzielone „;” albo „,”):\n"
        "  wiersz nagłówka z kolumnami numer, nazwa, nip, data_wazn i opcjonalnie\n"
        "  punkty0..punkty7 (wszystkie osiem albo żadna, najwyżej %2 punktów); wiersze\n"
        "  liczone od 1 bez nagłówka. Pole z cudzysłowem trzeba całe ująć w cudzysłów\n"
        "  (cudzysłów w nim podwoić); cudzysłów w innym miejscu jest błędem wiersza, tak jak\n"
        "  nazwa lub NIP zaczynające się od =, +, - lub @ (bez --pozwol-formuly).\n"
        "  Każdy wiersz jest sprawdzany przed pierwszą kartą;\n"
        "  wiersz błędny (także z datą, która minęła) jest zgłaszany (wiersz, pole, powód)\n"
        "  raz na raport i pomijany. Dla każdego wiersza program czeka na włożenie czystej\n"
        "  karty (numer 0, bez nazwy, NIP i punktów, bez daty albo z datą formatowania;\n"
        "  innej odmawia, podając, co zawiera), zapisuje ją,\n"
        "  sprawdza i czeka na jej wyjęcie. Raport (wiersz, numer, nazwa, wynik, różnice,\n"
        "  poprzedni numer, poprzednia nazwa, czas) jest dopisywany na bieżąco i jest\n"
        "  pamięcią serii: kolejne uruchomienie zapisuje każdy wiersz (od --od), który nie\n"
        "  ma jeszcze wyniku „zapisano” – także ten, którego zapis się nie udał. Każdy\n"
        "  wiersz raportu trafia na dysk w całości przed następną kartą; gdy nie można go\n"
        "  dopisać (np. brak miejsca), seria kończy się od razu kodem 2. Karta w czytniku\n"
        "  z numerem wiersza bez „zapisano” jest porównywana z wierszem: zgodna we\n"
        "  wszystkich polach zostaje tylko wpisana do raportu, inna – zapisana ponownie.\n"
        "  Z raportem pracuje naraz jedna seria. Ctrl+C, SIGTERM i SIGHUP kończą serię po\n"
        "  bieżącej karcie (drugi sygnał natychmiast, a przerwaną kartę raport nazywa\n"
        "  zapisaną być może częściowo); podpowiedź wznowienia nie pomija żadnego wiersza\n"
        "  z błędem.\n"
        "\n"
        "Kody wyjścia:\n"
        "  0    wykonano; karta zgodna z plikiem; seria: wszystkie wiersze listy zapisane\n"
        "  1    karta różni się od pliku (porownaj) lub od zapisanych danych (zapisz);\n"
        "       seria: zapis karty nieudany albo wiersz listy wciąż niezapisany\n"
        "  2    błąd: wywołanie, plik, lista, czytnik lub karta\n"
        "  3    seria: wszystkie poprawne wiersze zapisane, ale lista ma wiersze błędne,\n"
        "       zgłoszone w tym uruchomieniu (już zgłoszone w raporcie się nie liczą)\n"
        "  130  seria przerwana klawiszami Ctrl+C (SIGINT)\n"
        "  143  seria przerwana sygnałem SIGTERM\n"
        "  129  seria przerwana sygnałem SIGHUP\n"
        "\n"
        "Przykłady:\n"
        "  mervo-karta czytaj klient.txt\n"
        "  mervo-karta zapisz --punkty --port 3=/dev/ttyUSB0 klient.txt\n"
        "  mervo-karta porownaj serwis.txt\n"
        "  mervo-karta seria karty.csv --od 12\n"
        "  mervo-karta formatuj klienta --port 1=pcsc --siec 7\n"
        "  mervo-karta klucz klucz-sieci-7\n"
        "  mervo-karta formatuj klienta --port 1=pcsc --siec 7 --klucz klucz-sieci-7\n"
        "  mervo-karta info --port 1=pcsc --klucz klucz-sieci-7\n");
    // The first arg() replaces every %1, which occurs three times, and the second then fills %2,
    // so the two calls cannot change places. A percent sign followed by a digit anywhere in the
    // text would be taken for such a marker. kText itself stays unfilled, since arg() returns a
    // new string.
    return kText.arg(kMaxCom).arg(kMaksPunktow);
}

} // namespace cardtool
