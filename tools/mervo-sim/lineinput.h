#pragma once

#include <QString>

#include <functional>
#include <string>

// The simulator's standard input: command lines, each answered with one line on standard
// output.
class LineInput
{
public:
    // Answers one command line; sets `quit` to end.
    using Handler = std::function<QString(const QString& line, bool& quit)>;

    // Reads what is waiting on standard input and answers each whole line. False when the
    // input ended or a line asked to quit.
    [[nodiscard]] bool serve(const Handler& handle);

private:
    std::string m_pending;
};
