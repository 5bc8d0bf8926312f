#include "laczeczytnika.h"

#include "karta.h"
#include "polaczenie.h"

#include "link/wrappers/progresslink.h"
#include "link/wrappers/routinglink.h"
#include "link/wrappers/tracinglink.h"
#include "pcsc/pcscport.h"
#include "pcsc/systempcsc.h"
#include "platform/core/fileproblem.h"
#include "platform/core/inplacefile.h"
#include "serial/seriallink.h"

#include <QCoreApplication>

#include <cerrno>

#include <unistd.h>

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
        if (const std::optional<QString> poczatek = pcscReaderPrefix(porty.device(com)))
            wiazania[com] = *poczatek;
    }
    return wiazania;
}

// A port's line of --porty.
QString liniaPortu(const ReaderLink& lacze, std::uint8_t com, bool jest,
                   std::optional<std::uint16_t> siec)
{
    QString linia =
        QStringLiteral("COM%1 = %2: %3")
            .arg(com)
            .arg(lacze.portDevice(com), jest ? QStringLiteral("jest") : QStringLiteral("brak"));
    if (const QString nazwa = lacze.readerName(com); !nazwa.isEmpty()) {
        linia += QStringLiteral(" (czytnik PC/SC „%1”").arg(nazwa);
        if (siec)
            linia += QStringLiteral(", numer sieci stanowiska %1").arg(*siec);
        linia += QLatin1Char(')');
    }
    if (const PortFailure problem = lacze.portFailure(com); problem.problem != PortProblem::None)
        linia += QStringLiteral(" (") + przyczynaProblemu(problem) + QLatin1Char(')');
    return linia;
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
        l->m_szeregowe = std::make_unique<SerialLink>(opcje.porty);
        l->m_wierzch = l->m_szeregowe.get();
        const PcscLink::Bindings wiazania = wiazaniaPcsc(opcje.porty);
        if (!wiazania.empty()) {
            l->m_pcsc = std::make_unique<SystemPcscLink>(wiazania, opcje.siec.value_or(0));
            l->m_rozdzielacz = std::make_unique<RoutingLink>(*l->m_szeregowe);
            for (const auto& [com, poczatek] : wiazania)
                l->m_rozdzielacz->route(com, *l->m_pcsc);
            l->m_wierzch = l->m_rozdzielacz.get();
        }
    }
    l->m_spod = l->m_wierzch;

    if (!opcje.slad.isEmpty()) {
        // The files rule: a regular file or a new one, links only where it follows them.
        int plik = -1;
        QString cel;
        FileProblem problem = openInPlace(opcje.slad, InPlace::Append, plik, cel);
        if (problem.ok() && !l->m_plikSladu.open(plik, QIODevice::WriteOnly | QIODevice::Append,
                                                 QFileDevice::AutoCloseHandle)) {
            ::close(plik);
            problem = FileProblem::fromErrno(EIO, true);
        }
        if (!problem.ok()) {
            blad = QStringLiteral("nie można otworzyć pliku śladu %1: %2")
                       .arg(opcje.slad, problem.reason());
            return nullptr;
        }
        l->m_slad = std::make_unique<TracingLink>(*l->m_wierzch, l->m_plikSladu,
                                                  [](KodBledu kod) { return OpisBledu(kod); });
        l->m_wierzch = l->m_slad.get();
        const QString naglowek = opcje.naglowekSladu.isEmpty() ? QCoreApplication::applicationName()
                                                               : opcje.naglowekSladu;
        l->m_slad->note(QStringLiteral("%1, czytnik: %2").arg(naglowek, opisCzytnika(opcje)));
        // The serial link repeats a command within one call, the PC/SC link sends its card
        // APDUs: the trace shows each.
        TracingLink* slad = l->m_slad.get();
        if (l->m_szeregowe)
            l->m_szeregowe->setRepeatNote([slad](const QString& tekst) { slad->note(tekst); });
        if (l->m_pcsc)
            l->m_pcsc->setApduObserver([slad](const QString& tekst) { slad->note(tekst); });
    }
    if (opcje.postep) {
        l->m_postep = std::make_unique<ProgressLink>(*l->m_wierzch, opcje.postep);
        l->m_wierzch = l->m_postep.get();
    }
    return l;
}

void LaczeCzytnika::notatkaSladu(const QString& tekst) const
{
    if (m_slad)
        m_slad->note(tekst);
}

QString LaczeCzytnika::listaPortow() const
{
    ReaderLink& lacze = *m_spod;
    const std::optional<std::uint16_t> siec = lacze.stationNetwork();
    QString tekst;
    for (std::uint8_t com = 1; com <= kMaxCom; ++com)
        tekst += liniaPortu(lacze, com, lacze.SerialPortPresent(com), siec) + QLatin1Char('\n');

    // Every PC/SC reader there is, bound to a port or not.
    SystemPcscLink wlasne({});
    PcscLink& pcsc = m_pcsc ? *m_pcsc : wlasne;
    PortProblem problem = PortProblem::None;
    const QStringList czytniki = pcsc.readers(problem);
    if (czytniki.isEmpty()) {
        const QString przyczyna = przyczynaProblemu({problem, {}, {}, {}});
        return tekst + QStringLiteral("Czytniki PC/SC: brak") +
               (przyczyna.isEmpty() ? QString() : QStringLiteral(" (") + przyczyna + u')') + u'\n';
    }
    tekst += QStringLiteral("Czytniki PC/SC:\n");
    for (const QString& nazwa : czytniki) {
        QStringList porty;
        for (std::uint8_t com = 1; com <= kMaxCom; ++com) {
            if (lacze.readerName(com) == nazwa)
                porty << QStringLiteral("COM%1").arg(com);
        }
        tekst += QStringLiteral("  %1: %2\n")
                     .arg(nazwa, porty.isEmpty() ? QStringLiteral("bez portu COM (--port N=pcsc)")
                                                 : porty.join(QStringLiteral(", ")));
    }
    return tekst;
}
