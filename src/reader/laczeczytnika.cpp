#include "laczeczytnika.h"

#include "karta.h"

#include "link/progresslink.h"
#include "link/seriallink.h"
#include "link/tracinglink.h"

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
std::unique_ptr<ReaderLink> laczePortow(const PortMap& porty)
{
    // Every COM port is a serial port today. A port bound to another kind of reader gets its
    // own link here, behind one link that hands each call on to the link of the port it is
    // for.
    return std::make_unique<SerialLink>(porty);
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
        l->m_porty = laczePortow(opcje.porty);
        l->m_wierzch = l->m_porty.get();
    }

    if (!opcje.slad.isEmpty()) {
        l->m_plikSladu.setFileName(opcje.slad);
        if (!l->m_plikSladu.open(QIODevice::WriteOnly | QIODevice::Append)) {
            blad = QStringLiteral("nie można otworzyć pliku śladu %1: %2")
                       .arg(opcje.slad, l->m_plikSladu.errorString());
            return nullptr;
        }
        l->m_slad = std::make_unique<TracingLink>(*l->m_wierzch, l->m_plikSladu,
                                                  [](KodBledu kod) { return OpisBledu(kod); });
        l->m_wierzch = l->m_slad.get();
    }
    if (opcje.postep) {
        l->m_postep = std::make_unique<ProgressLink>(*l->m_wierzch, opcje.postep);
        l->m_wierzch = l->m_postep.get();
    }
    return l;
}
