#pragma once

#include "environment.h"

#include "link/simulatedlink.h"
#include "link/simulatorcontrol.h"
#include "link/virtualreader.h"

#include <QString>
#include <QStringList>

namespace cardtool {

// The reader of --demo: a virtual reader on COM1 inside the program, holding the sample
// customer or service card, or nothing (a batch starts with the reader empty). The simulator's
// command language drives it (--demo-polecenie), and for a batch it plays the operator: it
// puts in a fresh blank customer card whenever a card is awaited and takes the card out when
// asked to.
class DemoReader
{
public:
    DemoReader(bool serviceCard, bool empty);

    // Runs simulator commands in order; false, with the command and its answer in `error`, at
    // the first one that is refused.
    [[nodiscard]] bool execute(const QStringList& lines, QString& error);

    [[nodiscard]] ReaderLink& link() { return m_link; }

    // The demo operator.
    void act(Waiting waiting);

private:
    VirtualReader m_reader;
    SimulatorControl m_control{m_reader};
    SimulatedLink m_link{m_reader, {1}, 1};
};

} // namespace cardtool
