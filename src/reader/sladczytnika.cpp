#include "sladczytnika.h"

#include "karta.h"

#include "link/wrappers/tracinglink.h"
#include "platform/files/fileproblem.h"
#include "platform/files/inplacefile.h"

#include <QIODevice>

#include <cerrno>
#include <utility>

#include <unistd.h>

// The trace's file as the trace link writes to it: each line straight to the descriptor,
// whole (writeAll). The first write that fails is told, with the system's reason; every write
// after it is refused without touching the file.
class PlikSladu : public QIODevice
{
public:
    PlikSladu(int opis, QString nazwa, std::function<void(const QString&)> bladZapisu)
        : m_opis(opis), m_nazwa(std::move(nazwa)), m_bladZapisu(std::move(bladZapisu))
    {
        (void)open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~PlikSladu() override
    {
        close();
        ::close(m_opis);
    }
    PlikSladu(const PlikSladu&) = delete;
    PlikSladu& operator=(const PlikSladu&) = delete;

    [[nodiscard]] bool isSequential() const override { return true; }

protected:
    qint64 readData(char* /*data*/, qint64 /*maxSize*/) override { return -1; }
    qint64 writeData(const char* dane, qint64 ile) override
    {
        if (m_zepsuty)
            return -1;
        if (writeAll(m_opis, QByteArray::fromRawData(dane, qsizetype(ile))))
            return ile;
        const int blad = errno;
        m_zepsuty = true;
        if (m_bladZapisu)
            m_bladZapisu(QStringLiteral("nie można dopisać do pliku śladu %1: %2 – ślad nie "
                                        "będzie dalej zapisywany")
                             .arg(m_nazwa, FileProblem::fromErrno(blad, true).reason()));
        return -1;
    }

private:
    int m_opis;
    QString m_nazwa;
    std::function<void(const QString&)> m_bladZapisu;
    bool m_zepsuty = false; // a write failed: the trace ends there
};

SladCzytnika::SladCzytnika() = default;
SladCzytnika::~SladCzytnika() = default;

std::unique_ptr<SladCzytnika> SladCzytnika::otworz(const QString& plik, ReaderLink& spod,
                                                   QString& blad,
                                                   std::function<void(const QString&)> bladZapisu)
{
    std::unique_ptr<SladCzytnika> s(new SladCzytnika);
    // The files rule: a regular file or a new one, links only where it follows them.
    int opis = -1;
    QString cel;
    if (const FileProblem problem = openInPlace(plik, InPlace::Append, opis, cel); !problem.ok()) {
        blad = QStringLiteral("nie można otworzyć pliku śladu %1: %2").arg(plik, problem.reason());
        return nullptr;
    }
    s->m_plik = std::make_unique<PlikSladu>(opis, plik, std::move(bladZapisu));
    s->m_slad = std::make_unique<TracingLink>(spod, *s->m_plik,
                                              [](KodBledu kod) { return OpisBledu(kod); });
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
