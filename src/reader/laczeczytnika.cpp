/*
 * Builds a program's reader link as a stack and owns each layer it creates: a base (the caller's
 * link, the demo reader, or the COM ports with optional PC/SC routing), then the trace, then the
 * progress line. Each wrapper is given the link beneath it, so the stack grows bottom up while
 * m_wierzch moves to the newest layer. m_spod stays at the base, which lets the port listings
 * bypass both wrappers.
 */
#include "laczeczytnika.h"

#include "listaportow.h"
#include "sladczytnika.h"

#include "link/wrappers/progresslink.h"
#include "link/wrappers/routinglink.h"
#include "pcsc/families/pcscport.h"
#include "pcsc/systempcsc.h"
#include "serial/seriallink.h"

#include <QCoreApplication>

CzytnikDemonstracyjny::CzytnikDemonstracyjny(KartaDemo karta, std::uint16_t siec)
{
    m_czytnik.setNetwork(siec);
    if (karta != KartaDemo::Brak)
        m_sterowanie.insert(karta == KartaDemo::Serwisowa ? SimulatorControl::Card::Service
                                                          : SimulatorControl::Card::Customer);
}

bool CzytnikDemonstracyjny::wykonaj(const QStringList& polecenia, QString& blad)
{
    for (const QString& polecenie : polecenia) {
        const QString odpowiedz = m_sterowanie.execute(polecenie);
        // An answer that does not begin with "OK" ends the run. Commands already carried out keep
        // their effect; nothing is undone here.
        if (!odpowiedz.startsWith(QLatin1String("OK"))) {
            blad = QStringLiteral("czytnik demonstracyjny odrzucił polecenie „%1”: %2")
                       .arg(polecenie, odpowiedz);
            return false;
        }
    }
    return true;
}

namespace {

// The PC/SC readers the ports are bound to: COM port -> the beginning of the reader's name.
PcscLink::Bindings wiazaniaPcsc(const PortMap& porty)
{
    PcscLink::Bindings wiazania;
    for (std::uint8_t com = 1; com <= kMaxCom; ++com) {
        if (!porty.isBound(com))
            continue;
        // The test is for presence, so even an empty prefix makes an entry. With COM1 on
        // /dev/ttyUSB0 and COM2 on "pcsc", only COM2 enters the map and COM1 stays with the serial
        // link.
        if (const std::optional<QString> poczatek = pcscReaderPrefix(porty.device(com)))
            wiazania[com] = *poczatek;
    }
    return wiazania;
}

// The reader as the trace's first line names it.
QString opisCzytnika(const OpcjeLacza& opcje)
{
    if (opcje.wlasne != nullptr)
        return QStringLiteral("łącze programu wywołującego");
    if (opcje.demo)
        return QStringLiteral("czytnik demonstracyjny na COM1");
    QStringList porty;
    for (std::uint8_t com = 1; com <= kMaxCom; ++com) {
        if (opcje.porty.isBound(com))
            porty << QStringLiteral("COM%1 = %2").arg(com).arg(opcje.porty.device(com));
    }
    return porty.isEmpty() ? QStringLiteral("porty COM1..COM%1 (%2..%3)")
                                 .arg(kMaxCom)
                                 .arg(opcje.porty.device(1), opcje.porty.device(kMaxCom))
                           : porty.join(QStringLiteral(", "));
}

} // namespace

// Defined here because the header only forward-declares the link classes, and unique_ptr needs the
// full type to delete them. Members are destroyed in reverse order of declaration, so the wrappers
// go before the links they refer to; keep the fields in that order.
LaczeCzytnika::LaczeCzytnika() = default;
LaczeCzytnika::~LaczeCzytnika() = default;

std::unique_ptr<LaczeCzytnika> LaczeCzytnika::zbuduj(const OpcjeLacza& opcje, QString& blad)
{
    std::unique_ptr<LaczeCzytnika> l(new LaczeCzytnika);
    if (opcje.wlasne != nullptr) {
        l->m_wierzch = opcje.wlasne;
    } else if (opcje.demo) {
        l->m_demo = std::make_unique<CzytnikDemonstracyjny>(*opcje.demo, opcje.siec.value_or(0));
        if (!l->m_demo->wykonaj(opcje.poleceniaDemo, blad))
            return nullptr;
        l->m_wierzch = &l->m_demo->lacze();
    } else {
        // The serial link gets the whole port map, PC/SC ports included. A router goes on top only
        // when there are such ports, and sends just those to the PC/SC link.
        l->m_szeregowe = std::make_unique<SerialLink>(opcje.porty);
        l->m_wierzch = l->m_szeregowe.get();
        const PcscLink::Bindings wiazania = wiazaniaPcsc(opcje.porty);
        if (!wiazania.empty()) {
            l->m_pcsc = std::make_unique<SystemPcscLink>(
                wiazania, opcje.siec.value_or(0),
                opcje.pcsc != nullptr ? *opcje.pcsc : SystemPcsc::instance());
            l->m_pcsc->setHoldCard(opcje.jednaSesjaKarty);
            l->m_rozdzielacz = std::make_unique<RoutingLink>(*l->m_szeregowe);
            for (const auto& [com, poczatek] : wiazania)
                l->m_rozdzielacz->route(com, *l->m_pcsc);
            l->m_wierzch = l->m_rozdzielacz.get();
        }
    }
    l->m_spod = l->m_wierzch;

    if (!opcje.slad.isEmpty()) {
        l->m_slad = SladCzytnika::otworz(opcje.slad, *l->m_wierzch, blad, opcje.bladSladu);
        if (!l->m_slad)
            return nullptr;
        l->m_wierzch = &l->m_slad->lacze();
        const QString naglowek = opcje.naglowekSladu.isEmpty() ? QCoreApplication::applicationName()
                                                               : opcje.naglowekSladu;
        l->m_slad->notatka(QStringLiteral("%1, czytnik: %2").arg(naglowek, opisCzytnika(opcje)));
        // The serial link repeats a command within one call, the PC/SC link sends its card
        // APDUs: the trace shows each.
        if (l->m_szeregowe)
            l->m_szeregowe->setRepeatNote(l->m_slad->notatki());
        if (l->m_pcsc)
            l->m_pcsc->setApduObserver(l->m_slad->notatki());
    }
    // Added last, so a call passes the progress line first, then the trace, then the base.
    if (opcje.postep) {
        l->m_postep = std::make_unique<ProgressLink>(*l->m_wierzch, opcje.postep);
        l->m_wierzch = l->m_postep.get();
    }
    return l;
}

void LaczeCzytnika::notatkaSladu(const QString& tekst) const
{
    if (m_slad)
        m_slad->notatka(tekst);
}

QString LaczeCzytnika::listaPortow() const
{
    // The leading :: picks the free function, which this member's name would otherwise hide. A
    // null m_pcsc is fine: czytnikiPcsc then asks through a link of its own.
    return ::listaPortow(*m_spod, czytnikiPcsc(m_pcsc.get()));
}

QString LaczeCzytnika::podpowiedzPcsc() const
{
    if (!m_szeregowe)
        return {};
    // The first port with no binding serves as the example in the hint: with COM1 and COM2 bound
    // it is 3. The search stops at kMaxCom, even if that port is bound too.
    std::uint8_t wolny = 1;
    while (wolny < kMaxCom && m_szeregowe->ports().isBound(wolny))
        ++wolny;
    return ::podpowiedzPcsc(*m_spod, czytnikiPcsc(m_pcsc.get()), wolny);
}
