#include "commandline.h"

#include <optional>

namespace {

// The line of the table that spells `name`; none for an unknown option.
std::optional<std::size_t> find(const std::vector<OptionSpec>& table, const QString& name)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].names.contains(name))
            return i;
    }
    return std::nullopt;
}

} // namespace

QString strayArgument(const QString& argument)
{
    return QStringLiteral("nadmiarowy argument: „%1”").arg(argument);
}

QString readCommandLine(const QStringList& arguments, const std::vector<OptionSpec>& table,
                        qsizetype maxPositional, QStringList& positional, const TakeOption& take)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            if (positional.size() >= maxPositional)
                return strayArgument(argument);
            positional << argument;
            continue;
        }
        GivenOption given{0, argument, {}};
        std::optional<QString> inlineValue;
        if (const qsizetype eq = argument.indexOf(QLatin1Char('='));
            eq > 0 && argument.startsWith(QLatin1String("--"))) {
            given.name = argument.left(eq);
            inlineValue = argument.mid(eq + 1);
        }
        const std::optional<std::size_t> index = find(table, given.name);
        if (!index)
            return QStringLiteral("nieznana opcja: %1").arg(given.name);
        given.index = *index;
        if (!table[*index].takesValue) {
            if (inlineValue)
                return QStringLiteral("opcja %1 nie przyjmuje wartości").arg(given.name);
        } else if (inlineValue) {
            given.value = *inlineValue;
        } else if (i + 1 < arguments.size()) {
            given.value = arguments.at(++i);
        } else {
            return QStringLiteral("opcja %1 wymaga wartości").arg(given.name);
        }
        if (const QString refused = take(given); !refused.isEmpty())
            return refused;
    }
    return {};
}
