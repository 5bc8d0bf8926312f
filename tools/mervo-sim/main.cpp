// mervo-sim: a MERVO card reader on a pseudo-terminal, for the editor's --port N=DEVICE.
#include "simulator.h"

#include <QString>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <sys/prctl.h>

namespace {

// The help is Polish like every other text the operator reads; the command words on standard
// input and the answers to them are the simulator's own language and stay as they are.
void usage(std::FILE* out)
{
    // The option names and the exit codes given here are set in main and refuse, so a change there
    // has to be repeated in this text.
    std::fputs("Użycie: mervo-sim [OPCJE]\n"
               "\n"
               "Symulator czytnika kart MERVO na pseudoterminalu: edytor albo mervo-karta\n"
               "łączą się z nim przez --port N=URZĄDZENIE.\n"
               "\n"
               "Opcje:\n"
               "  --card PLIK        karty symulatora w PLIKU: wczytane na starcie, zapisywane\n"
               "                     po każdym zapisie i wyjęciu karty\n"
               "  --insert RODZAJ    karta w czytniku na starcie: customer (klienta), service\n"
               "                     (serwisowa), master, wrongnet (obca sieć), blank (czysta\n"
               "                     karta klienta) albo none (brak karty); domyślnie customer\n"
               "  --pace BAUD        tempo łącza: bajty idą z prędkością BAUD (0: bez czekania)\n"
               "  --service-mode     czytnik w trybie serwisowym\n"
               "  --inter-byte MS    odstęp między bajtami ramki, po którym czytnik uznaje ją\n"
               "                     za uciętą (kod 2)\n"
               "  -h, --help, --help-all\n"
               "                     wyświetla tę pomoc i kończy\n"
               "  -v, --version      wyświetla wersję programu i kończy\n"
               "\n"
               "Pierwszy wiersz wyjścia: PORT <urządzenie>. Polecenia na wejściu, jedno\n"
               "w wierszu:\n"
               "  insert RODZAJ     wkłada kartę (RODZAJ jak w --insert); \"insert blank\"\n"
               "                    wkłada nową czystą kartę klienta (numer 0, pusta nazwa\n"
               "                    i NIP, zero punktów), za każdym razem inną\n"
               "  remove            wyjmuje kartę\n"
               "  service-mode on|off\n"
               "                    włącza albo wyłącza tryb serwisowy\n"
               "  fault ROZKAZ|any N code K|silent|garbage|gone|corrupt\n"
               "                    N-te wywołanie (0: każde) rozkazu ROZKAZ odpowiada kodem\n"
               "                    K, milczy, zwraca zepsutą ramkę, traci port albo\n"
               "                    wykonuje się z odwróconym najniższym bitem pierwszego\n"
               "                    bajtu danych\n"
               "  clear-faults      usuwa wszystkie zaplanowane błędy\n"
               "  port              wypisuje urządzenie portu\n"
               "  quit              kończy\n"
               "\n"
               "Kody wyjścia: 0 koniec (quit albo koniec wejścia), 1 nie można uruchomić\n"
               "symulatora, 2 błędne argumenty wywołania.\n",
               out);
}

bool is(const char* arg, std::initializer_list<const char*> names)
{
    // Whole names only: "--card=x" does not match "--card", so a value has to be the next
    // argument.
    return std::any_of(names.begin(), names.end(),
                       [arg](const char* name) { return std::strcmp(arg, name) == 0; });
}

// A wrong argument: what is wrong, then where the help is.
int refuse(const char* what, const char* arg)
{
    // Goes to standard error, which keeps standard output for the PORT line that a calling program
    // reads. The result is the exit code for wrong arguments, and main returns it directly.
    std::fprintf(stderr, "mervo-sim: %s: %s\nPomoc: mervo-sim --help\n", what, arg);
    return 2;
}

} // namespace

// Reads the arguments from left to right, then starts the simulator, announces its port and runs
// it until it ends. The first wrong argument stops the program, as does a help or version option,
// so whatever follows either of them is not looked at.
int main(int argc, char** argv)
{
    // Writing to a pipe whose reader has gone would otherwise kill the process by signal; ignored,
    // it becomes an ordinary write error.
    std::signal(SIGPIPE, SIG_IGN);
    Simulator::Options options;
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        const bool valued = is(name, {"--card", "--insert", "--pace", "--inter-byte"});
        // One check for the four options with a value, so that the ++i in their branches stays
        // inside argv. With "--card" as the last of two entries, i is 1 and i + 1 reaches argc, so
        // the line is refused. An option that takes a value must be added to the list above as
        // well as to the branches below.
        if (valued && i + 1 >= argc)
            return refuse("opcja wymaga wartości", name);
        if (is(name, {"--card"})) {
            // The next argument is the value whatever it looks like: "--card --pace" names a file
            // called "--pace".
            options.cardFile = QString::fromLocal8Bit(argv[++i]);
        } else if (is(name, {"--insert"})) {
            options.insert = QString::fromLocal8Bit(argv[++i]);
        } else if (is(name, {"--pace"})) {
            options.paceBaud = std::atoi(argv[++i]);
            // 0 is allowed and means no pacing. i has already moved on, so the message shows the
            // value, not the option.
            if (options.paceBaud < 0)
                return refuse("błędna wartość --pace", argv[i]);
        } else if (is(name, {"--inter-byte"})) {
            options.interByteMs = std::atoi(argv[++i]);
            // Unlike the pace, 0 is refused here. std::atoi also returns 0 for text that does not
            // start with a number, so "abc" is refused too.
            if (options.interByteMs <= 0)
                return refuse("błędna wartość --inter-byte", argv[i]);
        } else if (is(name, {"--service-mode"})) {
            options.serviceMode = true;
        } else if (is(name, {"-h", "--help", "--help-all"})) {
            // Asked-for help goes to standard output and counts as success; returning here means
            // no simulator is created.
            usage(stdout);
            return 0;
        } else if (is(name, {"-v", "--version"})) {
            // MERVO_VERSION must be a string literal, since it is joined to its neighbours at
            // compile time.
            std::fputs("mervo-sim " MERVO_VERSION "\n", stdout);
            return 0;
        } else if (name[0] == '-') {
            // Reached only after the known names have been tried, so anything else with a leading
            // dash lands here, a lone "-" included. An empty argument has no dash and goes to the
            // branch below.
            return refuse("nieznana opcja", name);
        } else {
            return refuse("nadmiarowy argument", name);
        }
    }

    // Pacing sleeps to absolute deadlines; the default 50 us timer slack would show as
    // line time that is not there.
    if (options.paceBaud > 0)
        (void)::prctl(PR_SET_TIMERSLACK, 1000UL);

    // Built after the timer slack is set: the setting belongs to the calling thread and is
    // inherited by threads it creates later, so it has to come first.
    Simulator sim(options);
    QString error;
    if (!sim.start(error)) {
        std::fprintf(stderr, "mervo-sim: %s\n", error.toUtf8().constData());
        return 1;
    }
    // Printed only once start has succeeded, so a program that reads this line can open the device
    // at once.
    std::printf("PORT %s\n", qPrintable(sim.portPath()));
    // Standard output to a pipe is buffered in blocks; without the flush a program waiting for the
    // PORT line could wait as long as run lasts.
    std::fflush(stdout);
    // What run returns becomes the exit code of the program.
    return sim.run();
}
