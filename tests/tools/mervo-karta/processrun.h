#pragma once

// What the tests that run the mervo-karta program itself share: one run and what it printed,
// a file's bytes, the next line a process writes.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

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
