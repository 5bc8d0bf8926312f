#pragma once

// What the tests that run the mervo-karta program itself share: one run and what it printed,
// a file's bytes, the next line a process writes, the operator of a batch.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

struct Result
{
    int exit = -1;
    QString out;
    QString err;
};

// mervo-karta (MERVO_KARTA_PATH) run to its end, a minute at most.
inline Result runTool(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral(MERVO_KARTA_PATH), arguments);
    Result r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The next line a process writes to its standard output, within five seconds.
inline QString nextLine(QProcess& p)
{
    QElapsedTimer t;
    t.start();
    while (!p.canReadLine() && t.elapsed() < 5000 && p.state() == QProcess::Running)
        p.waitForReadyRead(50);
    return QString::fromUtf8(p.readLine()).trimmed();
}

// The operator at the station during a batch (seria): runs mervo-karta to its end, putting a
// blank card in when it asks for one and taking the card out when asked, each through the
// reader the test plays (false when the reader did not do it).
struct BatchOperator
{
    std::function<bool()> putInBlank;
    std::function<bool()> takeOut;

    // The tool's exit code; -1 when it did not start or did not end normally.
    int run(const QStringList& arguments)
    {
        lines.clear();
        answered = true;
        QProcess tool;
        tool.start(QStringLiteral(MERVO_KARTA_PATH), arguments);
        if (!tool.waitForStarted(5000))
            return -1;
        while (tool.state() == QProcess::Running || tool.canReadLine()) {
            const QString line = nextLine(tool);
            if (line.isEmpty())
                continue;
            lines << line;
            if (line.endsWith(QStringLiteral("włóż czystą kartę.")))
                answered = putInBlank() && answered;
            else if (line.endsWith(QStringLiteral("wyjmij kartę.")))
                answered = takeOut() && answered;
        }
        (void)tool.waitForFinished(5000); // false when it has ended already
        lines << QString::fromUtf8(tool.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

    QStringList lines;    // the last run's standard output, then its standard error
    bool answered = true; // in the last run every card went in and out as asked
};
