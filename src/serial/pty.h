#pragma once

#include <QString>

// A pseudo-terminal pair in raw mode: the reader's side holds the master, the host opens the
// slave by its path as if it were a serial port. The slave stays open here too, so that the
// host closing and reopening its port does not hang up the master.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // False (with errorText()) when the system gives no pseudo-terminal.
    [[nodiscard]] bool open();
    // Both ends go; the slave's path disappears and a host on it sees the port vanish.
    void close();

    [[nodiscard]] bool isOpen() const { return m_master >= 0; }
    [[nodiscard]] int masterFd() const { return m_master; }
    [[nodiscard]] QString slavePath() const { return m_slavePath; }
    [[nodiscard]] QString errorText() const { return m_error; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_error;
};
