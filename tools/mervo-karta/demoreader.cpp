/*
 * Drives the virtual reader through its simulator control: the constructor may insert a card,
 * `execute` passes on commands, and `act` answers a batch's waits.
 */
#include "demoreader.h"

namespace cardtool {

DemoReader::DemoReader(bool serviceCard, bool empty)
{
    if (!empty)
        m_control.insert(serviceCard ? SimulatorControl::Card::Service
                                     : SimulatorControl::Card::Customer);
}

bool DemoReader::execute(const QStringList& lines, QString& error)
{
    // Commands before a refused one have already taken effect.
    for (const QString& line : lines) {
        const QString answer = m_control.execute(line);
        if (!answer.startsWith(QLatin1String("OK"))) {
            error = QStringLiteral("„%1”: %2").arg(line, answer);
            return false;
        }
    }
    return true;
}

void DemoReader::act(Waiting waiting)
{
    // A card already in the reader stays there.
    if (waiting == Waiting::ForCard && !m_reader.hasCard())
        m_control.insert(SimulatorControl::Card::Blank);
    else if (waiting == Waiting::ForRemoval)
        m_control.remove();
}

} // namespace cardtool
