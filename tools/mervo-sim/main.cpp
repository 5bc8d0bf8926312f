// mervo-sim: a MERVO card reader on a pseudo-terminal, for the editor's --port N=DEVICE, or a
// memory card in a PC/SC reader behind pcscd's virtual reader driver (--pcsc PORT).
#include "pcscsimulator.h"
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
    std::fputs("Użycie: mervo-sim [OPCJE]\n"
               "       mervo-sim --pcsc PORT [--card PLIK] [--insert \"RODZAJ [UKŁAD] [KONIEC]\"]\n"
               "                 [--network N]\n"
               "\n"
               "Symulator czytnika kart MERVO na pseudoterminalu: edytor albo mervo-karta\n"
               "łączą się z nim przez --port N=URZĄDZENIE. Z --pcsc PORT symuluje kartę\n"
               "pamięciową I2C (24C16) albo SLE4442 (insert sle4442) w czytniku PC/SC z\n"
               "rodziny ACR38: łączy się ze sterownikiem czytnika wirtualnego pcscd (pakiet\n"
               "vsmartcard-vpcd) na 127.0.0.1:PORT.\n"
               "\n"
               "Opcje:\n"
               "  --card PLIK        karty symulatora w PLIKU: wczytane na starcie, zapisywane\n"
               "                     po każdym zapisie i wyjęciu karty\n"
               "  --insert RODZAJ    karta w czytniku na starcie: customer (klienta), service\n"
               "                     (serwisowa), master, wrongnet (obca sieć), blank (czysta\n"
               "                     karta klienta), unformatted (karta bez formatu), badheader\n"
               "                     (nagłówek z błędną sumą kontrolną), undersized (karta za\n"
               "                     mała na swój format) albo none (brak karty); domyślnie\n"
               "                     customer; po rodzaju UKŁAD karty (24C01, 24C02, 24C04,\n"
               "                     24C08, 24C16: tyle bajtów pamięci; domyślnie 24C16) i\n"
               "                     KONIEC: odpowiedź na odczyt i zapis poza końcem karty,\n"
               "                     6B00 albo 6A82 (słowo statusu, domyślnie 6B00), wrap\n"
               "                     (adresy zawijają się jak w pamięci EEPROM) albo ff (odczyt\n"
               "                     daje FFh, zapis przepada); tylko z --pcsc;\n"
               "                     np. --insert \"unformatted 24C02 wrap\"; z --pcsc także\n"
               "                     sle4442 i jej słowa (niżej)\n"
               "  --pace BAUD        tempo łącza: bajty idą z prędkością BAUD (0: bez czekania)\n"
               "  --service-mode     czytnik w trybie serwisowym\n"
               "  --inter-byte MS    odstęp między bajtami ramki, po którym czytnik uznaje ją\n"
               "                     za uciętą (kod 2)\n"
               "  --pcsc PORT        karta w czytniku PC/SC zamiast czytnika na pseudoterminalu;\n"
               "                     bez --pace, --service-mode i --inter-byte\n"
               "  --network N        numer sieci stanowiska, dla którego powstają karty\n"
               "                     (0 do 65535, domyślnie 0); wrongnet ma inny\n"
               "  -h, --help, --help-all\n"
               "                     wyświetla tę pomoc i kończy\n"
               "  -v, --version      wyświetla wersję programu i kończy\n"
               "\n"
               "Pierwszy wiersz wyjścia: PORT <urządzenie> (z --pcsc: PCSC 127.0.0.1:PORT).\n",
               out);
}

// The command words of standard input, after the options.
void commandUsage(std::FILE* out)
{
    std::fputs("Polecenia na wejściu, jedno w wierszu:\n"
               "  insert RODZAJ [UKŁAD] [KONIEC]\n"
               "                    wkłada kartę (jak w --insert); \"insert blank\"\n"
               "                    wkłada nową czystą kartę klienta (numer 0, pusta nazwa\n"
               "                    i NIP, zero punktów), za każdym razem inną\n"
               "  insert sle4442 [blank|customer|again] [code HEX6] [key HEX64] [tries N]\n"
               "        [locked HEX8] [atr HEX]\n"
               "                    (z --pcsc) wkłada kartę SLE4442 (256 bajtów, kod\n"
               "                    zabezpieczający, licznik prób, bity ochrony bajtów 0-31):\n"
               "                    blank (domyślnie) nową, bajty po nagłówku 0-3 równe FFh, z\n"
               "                    kodem fabrycznym FFFFFF albo code; customer kartę klienta\n"
               "                    z portfela od bajtu 16, z key sformatowaną kluczem\n"
               "                    stanowiska (nowa tożsamość, jej suma klucza i kod z klucza;\n"
               "                    code daje jej inny kod), bez key bez tożsamości, z kodem\n"
               "                    code albo FFFFFF; again kartę SLE4442 ostatnio w czytniku,\n"
               "                    taką, jaką wyszła; tries N: zostało prób kodu (3 do 0, 0:\n"
               "                    karta zablokowana na zawsze); locked HEX8: bajty\n"
               "                    zablokowane, liczba 32-bitowa, bit n to bajt n (0000000F,\n"
               "                    bajty 0-3, zawsze); atr HEX: ATR czytnika, 3B04 i nagłówek\n"
               "                    karty (domyślnie 3B04A2131091; np. 3B0492231091) albo\n"
               "                    dowolny inny; klucz i kod tylko do testów, w odpowiedzi\n"
               "                    jako **\n"
               "  check-code HEX6   (z --pcsc) odpowiada, czy karta SLE4442 w czytniku ma ten\n"
               "                    kod (OK code matches albo OK code differs); nie przedstawia\n"
               "                    kodu i nie zużywa próby\n"
               "  remove            wyjmuje kartę\n"
               "  reset RODZAJ [UKŁAD] [KONIEC]\n"
               "                    symulator jak po starcie z --insert RODZAJ: karty\n"
               "                    przykładowe, bez zaplanowanych błędów i trybu serwisowego;\n"
               "                    z --pcsc karta w czytniku dostaje nową pamięć bez wyjęcia\n"
               "                    (pcscd widzi tę samą kartę, zresetowaną)\n"
               "  service-mode on|off\n"
               "                    włącza albo wyłącza tryb serwisowy (nie z --pcsc: tryb\n"
               "                    serwisowy ustawia stanowisko)\n"
               "  fault ROZKAZ|any N code K|silent|garbage|gone|corrupt\n"
               "                    N-te wywołanie (0: każde) rozkazu ROZKAZ odpowiada kodem\n"
               "                    K, milczy, zwraca zepsutą ramkę, traci port albo\n"
               "                    wykonuje się z odwróconym najniższym bitem pierwszego\n"
               "                    bajtu danych\n"
               "  fault select|page|read|write|code|other|any N sw XXXX|silent|pull|tear|\n"
               "        short M|split-at-start\n"
               "                    (z --pcsc) N-te polecenie APDU danego rodzaju (0: każde;\n"
               "                    code: kod SLE4442, FF 20; other: inne polecenia karty)\n"
               "                    dostaje słowo statusu XXXX (szesnastkowo, np. 6A81),\n"
               "                    zostaje bez odpowiedzi, wyjmuje kartę zanim dotrze do\n"
               "                    niej polecenie, (tylko write) wyjmuje ją po zapisie\n"
               "                    pierwszej strony (SLE4442: pierwszego bajtu), (tylko code)\n"
               "                    po skasowaniu bitu licznika, przed porównaniem kodu,\n"
               "                    (tylko read) dostaje tylko M pierwszych bajtów i 90 00\n"
               "                    albo (tylko write) jest dzielone na strony od adresu\n"
               "                    zapisu, nie od adresu 0\n"
               "  clear-faults      usuwa wszystkie zaplanowane błędy\n"
               "  dump              wypisuje pamięć karty w czytniku szesnastkowo; SLE4442:\n"
               "                    potem tries N locked HEX8 (nigdy kodu)\n"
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

int runSerial(const Simulator::Options& options, std::uint16_t network)
{
    // Pacing sleeps to absolute deadlines; the default 50 us timer slack would show as
    // line time that is not there.
    if (options.paceBaud > 0)
        (void)::prctl(PR_SET_TIMERSLACK, 1000UL);

    Simulator sim(options);
    sim.setNetwork(network);
    QString error;
    if (!sim.start(error)) {
        std::fprintf(stderr, "mervo-sim: %s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("PORT %s\n", qPrintable(sim.portPath()));
    std::fflush(stdout);
    return sim.run();
}

int runPcsc(PcscSimulator::Options pcsc, const Simulator::Options& options)
{
    pcsc.cardFile = options.cardFile;
    pcsc.insert = options.insert;
    PcscSimulator sim(pcsc);
    QString error;
    if (!sim.start(error)) {
        std::fprintf(stderr, "mervo-sim: %s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("PCSC %s\n", qPrintable(sim.address()));
    std::fflush(stdout);
    return sim.run();
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    Simulator::Options options;
    PcscSimulator::Options pcsc;
    bool serialOnly = false; // an option of the pseudo-terminal's reader was given
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        const bool valued =
            is(name, {"--card", "--insert", "--pace", "--inter-byte", "--pcsc", "--network"});
        if (valued && i + 1 >= argc)
            return refuse("opcja wymaga wartości", name);
        if (is(name, {"--card"})) {
            options.cardFile = QString::fromLocal8Bit(argv[++i]);
        } else if (is(name, {"--insert"})) {
            options.insert = QString::fromLocal8Bit(argv[++i]);
        } else if (is(name, {"--pace"})) {
            options.paceBaud = std::atoi(argv[++i]);
            serialOnly = true;
            if (options.paceBaud < 0)
                return refuse("błędna wartość --pace", argv[i]);
        } else if (is(name, {"--inter-byte"})) {
            options.interByteMs = std::atoi(argv[++i]);
            serialOnly = true;
            if (options.interByteMs <= 0)
                return refuse("błędna wartość --inter-byte", argv[i]);
        } else if (is(name, {"--service-mode"})) {
            options.serviceMode = true;
            serialOnly = true;
        } else if (is(name, {"--pcsc"})) {
            pcsc.port = std::atoi(argv[++i]);
            if (pcsc.port <= 0 || pcsc.port > 65535)
                return refuse("błędna wartość --pcsc", argv[i]);
        } else if (is(name, {"--network"})) {
            const int network = std::atoi(argv[++i]);
            if (network < 0 || network > 65535 || (network == 0 && std::strcmp(argv[i], "0") != 0))
                return refuse("błędna wartość --network", argv[i]);
            pcsc.network = std::uint16_t(network);
        } else if (is(name, {"-h", "--help", "--help-all"})) {
            usage(stdout);
            commandUsage(stdout);
            return 0;
        } else if (is(name, {"-v", "--version"})) {
            std::fputs("mervo-sim " MERVO_VERSION "\n", stdout);
            return 0;
        } else if (name[0] == '-') {
            return refuse("nieznana opcja", name);
        } else {
            return refuse("nadmiarowy argument", name);
        }
    }
    if (pcsc.port > 0 && serialOnly)
        return refuse("z --pcsc nie działają", "--pace, --service-mode, --inter-byte");
    return pcsc.port > 0 ? runPcsc(pcsc, options) : runSerial(options, pcsc.network);
}
