/*
 * Turns --port values into a port map, one port to use without a search, and a list of warnings,
 * refusing values that cannot work. wez() parses a value, then either keeps the lone number or
 * checks the device and binds it; a refusal returns before the map or the remembered values
 * change. Plain devices go through stat and a probe, while PC/SC names only have their card family
 * checked. The map and the typed values are filled together, so a conflict can quote the earlier
 * text and portBezSzukania() can count the bindings.
 */
#include "opcjeportow.h"

#include "polaczenie.h"

#include "pcsc/families/cardfamilies.h"
#include "pcsc/families/pcscport.h"
#include "serial/serialprobe.h"

#include <QStringList>

#include <cerrno>

#include <sys/stat.h>

namespace {

// A bound device: refused when it exists and cannot be a serial port; a warning when it
// cannot be told now. Empty error: taken.
QString sprawdzUrzadzenie(std::uint8_t com, const QString& urzadzenie, QStringList& ostrzezenia)
{
    struct stat st
    {
    };
    // stat() follows symbolic links, so a link to a serial device is judged by its target, and a
    // dangling link counts as not existing yet.
    if (::stat(urzadzenie.toLocal8Bit().constData(), &st) != 0) {
        if (errno == ENOENT) {
            ostrzezenia << QStringLiteral("uwaga: urządzenie %1 (COM%2) jeszcze nie istnieje; "
                                          "edytor użyje go, gdy się pojawi")
                               .arg(urzadzenie, QString::number(com));
            return {};
        }
        return QStringLiteral("--port %1=%2: %3")
            .arg(QString::number(com), urzadzenie,
                 przyczynaProblemu({problemOfErrno(errno), urzadzenie, {}, {}}));
    }
    // Tested before the probe, so a regular file or a directory is refused without being probed.
    if (!S_ISCHR(st.st_mode))
        return QStringLiteral("--port %1=%2: to nie jest urządzenie znakowe (port szeregowy)")
            .arg(QString::number(com), urzadzenie);
    const PortFailure proba = probeSerialDevice(urzadzenie);
    switch (proba.problem) {
    case PortProblem::None:
        return {};
    case PortProblem::NotSerial:
        return QStringLiteral("--port %1=%2: to urządzenie nie jest terminalem (portem "
                              "szeregowym)")
            .arg(QString::number(com), urzadzenie);
    case PortProblem::NoDevice:
    case PortProblem::PermissionDenied:
    case PortProblem::Busy:
    case PortProblem::Other:
    case PortProblem::NoService:
    case PortProblem::NoReader:
        break;
    }
    // It may still turn out a serial port later (permission, a busy or absent adapter).
    ostrzezenia << QStringLiteral("uwaga: ") + opisProblemuPortu(com, proba);
    return {};
}

// The names of the card families a port binding may name ("I2C, SLE4442").
QString znaneRodziny()
{
    QStringList nazwy;
    for (const FamilyCommands* f : cardfamilies::all())
        nazwy << QString::fromLatin1(f->profile().name.data(), qsizetype(f->profile().name.size()));
    return nazwy.join(QStringLiteral(", "));
}

} // namespace

QString OpcjePortow::wez(const QString& wartosc)
{
    std::uint8_t com = 0;
    QString urzadzenie;
    if (QString zle = readPortOption(wartosc, m_samNumer, com, urzadzenie); !zle.isEmpty())
        return zle;
    if (urzadzenie.isEmpty()) {
        // A second lone number is refused even when it repeats the first; 0 marks that none was
        // given yet.
        if (m_port != 0)
            return QStringLiteral("opcja --port N (port bez szukania) może wystąpić tylko raz: "
                                  "podano „%1” i „%2”")
                .arg(m_wartoscPortu, wartosc);
        m_port = com;
        m_wartoscPortu = wartosc;
        return {};
    }
    if (const auto bylo = m_wartosci.find(com); bylo != m_wartosci.end()) {
        // Giving 3=/dev/ttyUSB0 twice is accepted without a second check, so its warning is not
        // doubled; 3=/dev/ttyUSB1 after it is refused.
        if (m_mapa.device(com) == urzadzenie)
            return {};
        return QStringLiteral("port COM%1 przypisano dwa razy: „%2” i „%3”")
            .arg(QString::number(com), bylo->second, wartosc);
    }
    // Whether a PC/SC reader is there is told when its port is used.
    if (!pcscReaderPrefix(urzadzenie)) {
        if (QString zle = sprawdzUrzadzenie(com, urzadzenie, m_ostrzezenia); !zle.isEmpty())
            return zle;
    } else if (QString rodzina;
               pcscNamedFamily(urzadzenie, &rodzina) == nullptr && !rodzina.isEmpty()) {
        // No family found but a name filled in means the value named an unknown one; an empty name
        // leaves nothing to refuse.
        return QStringLiteral("błędna wartość --port: „%1” (nieznana rodzina kart „%2”; znane: %3)")
            .arg(wartosc, rodzina, znaneRodziny());
    }
    m_mapa.bind(com, urzadzenie);
    m_wartosci[com] = wartosc;
    return {};
}

std::uint8_t OpcjePortow::portBezSzukania() const
{
    if (m_port != 0)
        return m_port;
    // A single binding for COM3 gives 3; bindings for COM3 and COM5 give 0, as neither is
    // preferred.
    return m_wartosci.size() == 1 ? m_wartosci.begin()->first : std::uint8_t(0);
}
