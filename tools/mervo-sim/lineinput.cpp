#include "lineinput.h"

#include <cstdio>

#include <unistd.h>

bool LineInput::serve(const Handler& handle)
{
    char buf[512];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0)
        return false; // our driver went away
    m_pending.append(buf, std::size_t(n));
    std::size_t eol = 0;
    while ((eol = m_pending.find('\n')) != std::string::npos) {
        const QString line = QString::fromLocal8Bit(m_pending.substr(0, eol));
        m_pending.erase(0, eol + 1);
        if (line.trimmed().isEmpty())
            continue;
        bool quit = false;
        const QString reply = handle(line, quit);
        std::printf("%s\n", reply.toLocal8Bit().constData());
        std::fflush(stdout);
        if (quit)
            return false;
    }
    return true;
}
