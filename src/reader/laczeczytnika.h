#pragma once

#include "link/readerlink.h"
#include "serial/portmap.h"
#include "simulator/simulatedlink.h"
#include "simulator/simulatorcontrol.h"
#include "simulator/virtualreader.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class PcscApi;
class PcscLink;
class ProgressLink;
class RoutingLink;
class SerialLink;
class SladCzytnika;

// The card the demo reader holds at start.
enum class KartaDemo : std::uint8_t
{
    Klienta,
    Serwisowa,
    Brak,
};

// The reader inside the program (--demo): a virtual reader on COM1, the simulator's command
// language over it with its wallet of cards (the editor's demo panel and the card tool's
// --demo-polecenie and demo operator drive it), and the link to it.
class CzytnikDemonstracyjny
{
public:
    // `siec`: the station's network number, the one the demo's cards are made for.
    explicit CzytnikDemonstracyjny(KartaDemo karta, std::uint16_t siec = 0);

    // Runs simulator commands in order; false, with the command and its answer in `blad`, at
    // the first one refused.
    [[nodiscard]] bool wykonaj(const QStringList& polecenia, QString& blad);

    [[nodiscard]] VirtualReader& czytnik() { return m_czytnik; }
    [[nodiscard]] SimulatorControl& sterowanie() { return m_sterowanie; }
    [[nodiscard]] ReaderLink& lacze() { return m_lacze; }

private:
    VirtualReader m_czytnik;
    SimulatorControl m_sterowanie{m_czytnik};
    SimulatedLink m_lacze{m_czytnik, {1}, 1};
};

// What a program's reader link is made of.
struct OpcjeLacza
{
    // Set: the demo reader, holding this card, instead of the ports.
    std::optional<KartaDemo> demo;
    // Simulator commands run on the demo reader before anything else.
    QStringList poleceniaDemo;
    // The device of each COM port (--port N=URZĄDZENIE); a port bound to "pcsc" or
    // "pcsc:NAZWA" is a memory card reader over PC/SC (pcscReaderPrefix).
    PortMap porty;
    // --siec N: the station's network number, the one a card's header is checked against by
    // the PC/SC readers and the demo reader (a serial reader keeps its own); unset: 0.
    std::optional<std::uint16_t> siec;
    // --slad: every exchange added to this file; empty: no trace.
    QString slad;
    // Where a trace line that cannot be written is told, once (SladCzytnika: the trace then
    // ends, the run goes on): the program's standard error. Unset: not told.
    std::function<void(const QString&)> bladSladu;
    // The trace's first line: the program, its version and what it was asked to do
    // ("mervo-karta 1.32, polecenie: seria karty.csv"); the reader it uses is added to it.
    QString naglowekSladu;
    // The progress line of every card command (ProgressLink); unset: none.
    std::function<void(const QString&)> postep;
    // A link of the caller's in place of the demo reader or the ports (the tests'); it must
    // outlive the built link.
    ReaderLink* wlasne = nullptr;
    // The card in a PC/SC reader held from one opening of its port to the next, one card
    // session for the program's whole run (PcscLink::setHoldCard): the card tool's. Unset,
    // every operation takes the card afresh (the editor's).
    bool jednaSesjaKarty = false;
    // The pcscd the PC/SC readers are reached through, in place of the system's (the tests'
    // scripted one, a benchmark's counting one); it must outlive the built link.
    PcscApi* pcsc = nullptr;
};

// The reader link of a program, built the same way by the editor and the card tool: the demo
// reader or the link of the COM ports, with the trace (SladCzytnika) and then the progress line
// on top. The caller sees one ReaderLink; the demo reader stays within reach for its controls.
class LaczeCzytnika
{
public:
    // The built link, or none with the reason in Polish in `blad`: the trace file cannot be
    // opened ("nie można otworzyć pliku śladu PLIK: przyczyna"), or the demo reader refused a
    // command.
    [[nodiscard]] static std::unique_ptr<LaczeCzytnika> zbuduj(const OpcjeLacza& opcje,
                                                               QString& blad);
    ~LaczeCzytnika();
    LaczeCzytnika(const LaczeCzytnika&) = delete;
    LaczeCzytnika& operator=(const LaczeCzytnika&) = delete;

    // The link the program's routines use.
    [[nodiscard]] ReaderLink& lacze() const { return *m_wierzch; }
    // A line of the program's own in the trace (where a piece of work begins); nothing
    // without a trace.
    void notatkaSladu(const QString& tekst) const;
    // The demo reader; none without --demo.
    [[nodiscard]] CzytnikDemonstracyjny* demo() const { return m_demo.get(); }

    // --porty (listaportow.h) of the link's ports, under the trace, and of the PC/SC readers
    // there are.
    [[nodiscard]] QString listaPortow() const;
    // After a search of the ports that found no reader: the line naming the PC/SC readers no
    // port is bound to, and how to bind one (podpowiedzPcsc); empty when there is none, and
    // for the demo reader or the caller's link.
    [[nodiscard]] QString podpowiedzPcsc() const;

private:
    LaczeCzytnika();

    std::unique_ptr<CzytnikDemonstracyjny> m_demo;
    std::unique_ptr<SerialLink> m_szeregowe;
    std::unique_ptr<PcscLink> m_pcsc;           // when a port is bound to a PC/SC reader
    std::unique_ptr<RoutingLink> m_rozdzielacz; // the ports to the serial and the PC/SC link
    std::unique_ptr<SladCzytnika> m_slad;
    std::unique_ptr<ProgressLink> m_postep;
    ReaderLink* m_spod = nullptr;    // the link under the trace and the progress line
    ReaderLink* m_wierzch = nullptr; // the link on top
};
