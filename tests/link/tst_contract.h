#pragma once

// One set of expectations for every ReaderLink: the in-process simulated link, the serial
// link talking to the mervo-sim program over a pseudo-terminal, the PC/SC link with a
// memory card mervo-sim plays behind pcscd's virtual reader driver (only inside a PC/SC rig,
// tests/support/pcsc-rig.sh), and the links that wrap a link (routing, trace, progress line)
// over the simulated one. $MERVO_CONTRACT_LINKS names the links to run, by default all but the
// PC/SC link. Where an expectation cannot apply to a memory card the PC/SC rows say why; what
// a link can do beyond the command table (its capabilities) it says of itself, and the rows
// hold it to that.
//
// One test program of several files, each a concern: the port and what a link says of
// itself (tst_contract.cpp), the command table (tst_contract_commands.cpp), faults
// (tst_contract_faults.cpp), the card's memory beyond the table (tst_contract_cards.cpp); the
// readers (contractrigs.h), a command's call (contractcalls.h) and the cards the rows put in
// the reader (contractcards.h).

#include "contractrigs.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace contract {

// The links the rows run on, each row's `impl`.
inline const QStringList kImplementations =
    qEnvironmentVariable("MERVO_CONTRACT_LINKS",
                         QStringLiteral("simulated serial routing tracing progress"))
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);

// The PC/SC link with SLE4442 customer cards made for its station's key (PcscRig): the rows of a
// customer card's commands run on it too, wherever the PC/SC link runs.
inline const QString kProtectedPcsc = QStringLiteral("pcsc-sle4442");
[[nodiscard]] inline QStringList protectedImplementations()
{
    return kImplementations.contains(QLatin1String("pcsc")) ? QStringList{kProtectedPcsc}
                                                            : QStringList{};
}

// What each link says its reader on the rig's port can do: a wrapper what the link under it
// says.
[[nodiscard]] inline Capabilities capabilitiesOf(const QString& kind)
{
    using enum Capability;
    if (kind == QLatin1String("serial"))
        return {};
    if (kind == QLatin1String("pcsc"))
        return {ReaderName, StationNetwork, CardHeader, CardFormat,
                CardEvents, BoundPort,      CardInfo};
    return {StationNetwork, CardHeader, CardFormat, CardInfo};
}

// What a port that is not there, or no longer open, answers: a serial line's 20, or the PC/SC
// link's own code (the reader is not there).
[[nodiscard]] inline KodBledu noPortCode(const QString& kind)
{
    return kind == QLatin1String("pcsc") ? kCodeReaderGone : kCodeNoCommunication;
}

} // namespace contract

class TestReaderLinkContract : public QObject
{
    Q_OBJECT

    std::unique_ptr<PcscCardSim> m_pcscSim; // the PC/SC rows' emulator, started for the first
    bool m_protectedInReader = false;       // the emulator holds an SLE4442 (PcscRig)
    std::unique_ptr<contract::Rig> m_rig;

    std::unique_ptr<contract::Rig> makeRig(const QString& kind);
    // Every row of every test runs on a fresh reader behind a freshly opened port.
    [[nodiscard]] bool openRig();
    ReaderLink& link() { return m_rig->link(); }
    static void addImplColumn();

private slots:
    void cleanup() { m_rig.reset(); }

    // In the order they run; each in the file that its comment names.
    void ports_data(); // tst_contract.cpp: the port, and what a link says of itself
    void ports();
    void statusByte_data(); // tst_contract_commands.cpp: the command table
    void statusByte();
    void reads_data();
    void reads();
    void everyCommand_data();
    void everyCommand();
    void writeThenRead_data();
    void writeThenRead();
    void failures_data(); // tst_contract_faults.cpp: the reader's codes, the link's failures
    void failures();
    void afterFault_data();
    void afterFault();
    void capabilities_data(); // tst_contract.cpp
    void capabilities();
    void readerName_data();
    void readerName();
    void cardHeader_data(); // tst_contract_cards.cpp: the card's memory beyond the table
    void cardHeader();
    void formatCard_data();
    void formatCard();
    void portUsable_data(); // tst_contract.cpp
    void portUsable();
    void waitForCard_data();
    void waitForCard();
};
