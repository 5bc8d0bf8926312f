#include "laczeczytnika.h"

#include "karta.h"

#include "link/progresslink.h"
#include "link/seriallink.h"
#include "link/tracinglink.h"
#include "platform/core/fileproblem.h"

#include <QCoreApplication>

#include <cerrno>

CzytnikDemonstracyjny::CzytnikDemonstracyjny(KartaDemo karta)
{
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

// The link of the COM ports, each port to the device the map binds it to.
std::unique_ptr<SerialLink> laczePortow(const PortMap& porty)
{
    // Every COM port is a serial port today. A port bound to another kind of reader gets its
    // own link here, behind one link that hands each call on to the link of the port it is
    // for.
    return std::make_unique<SerialLink>(porty);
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
        l->m_demo = std::make_unique<CzytnikDemonstracyjny>(*opcje.demo);
        if (!l->m_demo->wykonaj(opcje.poleceniaDemo, blad))
            return nullptr;
        l->m_wierzch = &l->m_demo->lacze();
    } else {
        std::unique_ptr<SerialLink> porty = laczePortow(opcje.porty);
        l->m_szeregowe = porty.get();
        l->m_porty = std::move(porty);
        l->m_wierzch = l->m_porty.get();
    }

    if (!opcje.slad.isEmpty()) {
        l->m_plikSladu.setFileName(opcje.slad);
        if (!l->m_plikSladu.open(QIODevice::WriteOnly | QIODevice::Append)) {
            blad = QStringLiteral("nie można otworzyć pliku śladu %1: %2")
                       .arg(opcje.slad, FileProblem::fromErrno(errno, true).reason());
            return nullptr;
        }
        l->m_slad = std::make_unique<TracingLink>(*l->m_wierzch, l->m_plikSladu,
                                                  [](KodBledu kod) { return OpisBledu(kod); });
        l->m_wierzch = l->m_slad.get();
        const QString naglowek = opcje.naglowekSladu.isEmpty() ? QCoreApplication::applicationName()
                                                               : opcje.naglowekSladu;
        l->m_slad->note(QStringLiteral("%1, czytnik: %2").arg(naglowek, opisCzytnika(opcje)));
        // The serial link repeats a command within one call; the trace shows each repeat.
        if (l->m_szeregowe != nullptr) {
            TracingLink* slad = l->m_slad.get();
            l->m_szeregowe->setRepeatNote([slad](const QString& tekst) { slad->note(tekst); });
        }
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
