#include "sladczytnika.h"

#include "karta.h"

#include "link/wrappers/tracinglink.h"
#include "platform/files/fileproblem.h"
#include "platform/files/inplacefile.h"

#include <cerrno>

#include <unistd.h>

SladCzytnika::SladCzytnika() = default;
SladCzytnika::~SladCzytnika() = default;

std::unique_ptr<SladCzytnika> SladCzytnika::otworz(const QString& plik, ReaderLink& spod,
                                                   QString& blad)
{
    std::unique_ptr<SladCzytnika> s(new SladCzytnika);
    // The files rule: a regular file or a new one, links only where it follows them.
    int opis = -1;
    QString cel;
    FileProblem problem = openInPlace(plik, InPlace::Append, opis, cel);
    if (problem.ok() && !s->m_plik.open(opis, QIODevice::WriteOnly | QIODevice::Append,
                                        QFileDevice::AutoCloseHandle)) {
        ::close(opis);
        problem = FileProblem::fromErrno(EIO, true);
    }
    if (!problem.ok()) {
        blad = QStringLiteral("nie można otworzyć pliku śladu %1: %2").arg(plik, problem.reason());
        return nullptr;
    }
    s->m_slad =
        std::make_unique<TracingLink>(spod, s->m_plik, [](KodBledu kod) { return OpisBledu(kod); });
    return s;
}

ReaderLink& SladCzytnika::lacze() const
{
    return *m_slad;
}

void SladCzytnika::notatka(const QString& tekst) const
{
    m_slad->note(tekst);
}

std::function<void(const QString&)> SladCzytnika::notatki() const
{
    TracingLink* slad = m_slad.get();
    return [slad](const QString& tekst) { slad->note(tekst); };
}
