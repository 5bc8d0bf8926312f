#pragma once

// What the PC/SC benchmarks share: running themselves inside a PC/SC rig of their own.

#include "pcsccardsim.h"

#include <QByteArray>

#include <cstdio>
#include <vector>

#include <unistd.h>

namespace pcscbench {

// Outside a rig: this program again, with its arguments, inside tests/support/pcsc-rig.sh
// (which needs root); returns only when that could not start. Inside one: false at once.
inline bool intoRig(int argc, char** argv)
{
    if (!PcscCardSim::readerName().isEmpty())
        return false;
    std::fflush(stdout);
    const QByteArray rig = MERVO_SOURCE_DIR "/tests/support/pcsc-rig.sh";
    std::vector<char*> args{const_cast<char*>(rig.constData()), const_cast<char*>("--")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(rig.constData(), args.data());
    std::perror("pcsc-rig.sh");
    return true;
}

} // namespace pcscbench
