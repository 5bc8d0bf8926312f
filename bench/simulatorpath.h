#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Where mervo-sim is: the program's argument, else $MERVO_SIM, else next to this build.
[[nodiscard]] inline QString findSimulator(const QStringList& args)
{
    if (args.size() > 1)
        return args.at(1);
    const QByteArray env = qgetenv("MERVO_SIM");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/mervo-sim/mervo-sim");
}
