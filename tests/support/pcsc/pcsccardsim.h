#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <winscard.h>

// mervo-sim --pcsc playing the card to the pcscd of a PC/SC rig (tests/support/pcsc-rig.sh),
// steered with the simulator's command language. A card put in or taken out is waited for
// until pcscd has seen it, so the next PC/SC call finds the reader as the test left it.
class PcscCardSim
{
public:
    // The reader of the rig ($MERVO_PCSC_READER); empty outside a rig.
    [[nodiscard]] static QString readerName();
    // Why PC/SC tests cannot run here; empty inside a rig.
    [[nodiscard]] static QString whyNoRig();

    // Starts `simPath` --pcsc on the rig's port with `options` and waits until pcscd has seen
    // its first card (none with --insert none).
    explicit PcscCardSim(const QString& simPath, const QStringList& options = {});
    ~PcscCardSim();
    PcscCardSim(const PcscCardSim&) = delete;
    PcscCardSim& operator=(const PcscCardSim&) = delete;

    [[nodiscard]] bool ready() const { return m_ready; }
    // One command line and its answer ("OK ..." or "ERR ...").
    [[nodiscard]] QString send(const QString& line);
    // One command line, true for "OK"; "insert", "remove" and "reset" return once pcscd has
    // seen the card come or go (a reset of a card in the reader at once: the card stays).
    [[nodiscard]] bool control(const QString& line);
    // The memory of the card in the slot ("dump", its first word); empty without a card.
    [[nodiscard]] QByteArray dump();
    // Waits until pcscd sees the reader empty, or holding a card with at least `minEvents`
    // card events counted; false after `timeoutMs`.
    [[nodiscard]] bool waitFor(bool present, int minEvents, int timeoutMs = 5000);
    // pcscd's count of card events on the reader, and whether a card is there.
    [[nodiscard]] int events(bool& present);
    // The tries left of the SLE4442 in the slot, as "dump" tells them (never its code); -1
    // for any other card or none.
    [[nodiscard]] int triesLeft();

private:
    [[nodiscard]] QByteArray readLine();

    QProcess m_sim;
    SCARDCONTEXT m_context = 0;
    bool m_hasContext = false;
    bool m_ready = false;
};
