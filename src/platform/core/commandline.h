#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <vector>

// One option a program's command line takes: its spellings ("--help", "-h") and whether it
// takes a value.
struct OptionSpec
{
    QStringList names;
    bool takesValue = false;
};

// One option as the command line gives it: its line in the program's table, the spelling used
// and its value (empty for a flag).
struct GivenOption
{
    std::size_t index = 0;
    QString name;
    QString value;
};

// Takes one option; answers the message that refuses its value, or an empty text.
using TakeOption = std::function<QString(const GivenOption&)>;

// Reads a command line against a table of options, in order: "--name=value" or "--name value"
// for an option that takes a value (a single dash spelling takes it only as the next
// argument), the bare name for a flag. Each option goes to `take` as it comes; any argument
// that does not begin with '-' (and "-" itself) is positional, up to `maxPositional` of them.
// Answers the first problem in Polish, empty when the line is good:
//   "nieznana opcja: NAME", "opcja NAME nie przyjmuje wartości", "opcja NAME wymaga wartości",
//   "nadmiarowy argument: „ARG”", or what `take` answered.
[[nodiscard]] QString readCommandLine(const QStringList& arguments,
                                      const std::vector<OptionSpec>& table, qsizetype maxPositional,
                                      QStringList& positional, const TakeOption& take);

// The message for a positional argument the program has no place for.
[[nodiscard]] QString strayArgument(const QString& argument);

// The first of a program's arguments (argv[1] on) whose bytes are no UTF-8, told in Polish
// with those bytes escaped ("k\xFF\xFE.txt"); empty when every argument is UTF-8. Qt would
// turn such bytes into U+FFFD, and a file made by that name would be another file than the
// one given: the programs refuse the argument before anything else.
[[nodiscard]] QString nonUtf8Argument(int argc, const char* const* argv);

// The bytes of a name as text: UTF-8 as it stands, any other byte and a control character as
// \xNN ("k\xFF\xFE.txt").
[[nodiscard]] QString escapedBytes(const QByteArray& bytes);
