#pragma once

#include "serial/portmap.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

// The --port options of a command line, read the same way by both programs: every binding
// "N=URZĄDZENIE" ("pcsc" and "pcsc:NAZWA" bind a PC/SC reader, whichever readers are there
// now) goes into the port map, and, where the program takes it (mervo-karta), "N" alone names
// the port to use without a search, once. A device must be a terminal when it exists (it is
// opened for a moment, non-blocking, to tell); one that does not exist yet, or cannot be told
// now, is taken with a warning.
class OpcjePortow
{
public:
    // `samNumer`: "N" alone is taken too.
    explicit OpcjePortow(bool samNumer) : m_samNumer(samNumer) {}

    // One --port value; empty when taken, otherwise the Polish message that names the value
    // as it was typed: a form not taken, a device that cannot be a serial port, a port bound
    // twice to different things, "N" alone given twice.
    [[nodiscard]] QString wez(const QString& wartosc);

    // Every binding given.
    [[nodiscard]] const PortMap& mapa() const { return m_mapa; }
    // Whether any --port was given.
    [[nodiscard]] bool podano() const { return m_port != 0 || !m_wartosci.empty(); }
    // The port to use without a search: "N" alone, else the port of the one binding when
    // exactly one was given; 0: the ports are searched.
    [[nodiscard]] std::uint8_t portBezSzukania() const;
    // In Polish, for standard error: devices taken that could not be checked now.
    [[nodiscard]] const QStringList& ostrzezenia() const { return m_ostrzezenia; }

private:
    bool m_samNumer;
    PortMap m_mapa;
    std::map<std::uint8_t, QString> m_wartosci; // each bound port -> its value as typed
    std::uint8_t m_port = 0;                    // "N" alone
    QString m_wartoscPortu;                     // and as it was typed
    QStringList m_ostrzezenia;
};
