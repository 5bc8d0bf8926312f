// mervo-sim: a MERVO card reader on a pseudo-terminal, for the editor's --port N=DEVICE.
#include "simulator.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/prctl.h>

namespace {

void usage(std::FILE* out)
{
    std::fprintf(out, "usage: mervo-sim [--help] [--card FILE]\n"
                      "                 [--insert customer|service|master|wrongnet|blank|none]\n"
                      "                 [--pace BAUD] [--service-mode] [--inter-byte MS]\n"
                      "First output line: PORT <device>. Commands on stdin, one a line:\n"
                      "  insert KIND       put a card in (KIND as for --insert); \"insert blank\"\n"
                      "                    puts in a fresh blank customer card (number 0, empty\n"
                      "                    name and NIP, zero points), a new card every time\n"
                      "  remove            take the card out\n"
                      "  service-mode on|off\n"
                      "  fault CMD|any NTH code N|silent|garbage|gone|corrupt\n"
                      "                    the NTH call (0: every call) of command CMD answers\n"
                      "                    code N, nothing, a spoilt frame, loses the port, or\n"
                      "                    runs with its first data byte's lowest bit flipped\n"
                      "  clear-faults, port, quit\n");
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    Simulator::Options options;
    for (int i = 1; i < argc; ++i) {
        const auto arg = [&](const char* name) {
            return std::strcmp(argv[i], name) == 0 && i + 1 < argc;
        };
        if (arg("--card")) {
            options.cardFile = QString::fromLocal8Bit(argv[++i]);
        } else if (arg("--insert")) {
            options.insert = QString::fromLocal8Bit(argv[++i]);
        } else if (arg("--pace")) {
            options.paceBaud = std::atoi(argv[++i]);
        } else if (arg("--inter-byte")) {
            options.interByteMs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--service-mode") == 0) {
            options.serviceMode = true;
        } else if (std::strcmp(argv[i], "--help") == 0) {
            usage(stdout);
            return 0;
        } else {
            usage(stderr);
            return 2;
        }
    }
    if (options.paceBaud < 0 || options.interByteMs <= 0) {
        usage(stderr);
        return 2;
    }

    // Pacing sleeps to absolute deadlines; the default 50 us timer slack would show as
    // line time that is not there.
    if (options.paceBaud > 0)
        (void)::prctl(PR_SET_TIMERSLACK, 1000UL);

    Simulator sim(options);
    QString error;
    if (!sim.start(error)) {
        std::fprintf(stderr, "mervo-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("PORT %s\n", qPrintable(sim.portPath()));
    std::fflush(stdout);
    return sim.run();
}
