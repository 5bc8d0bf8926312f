// The serial port's lock file (QSerialPort's QLockFile) on a pseudo-terminal: an empty lock left
// by a killed run goes once it is a few seconds old and nobody holds it; a fresh one, one that a
// running program holds, or one with something written in it stays, and the port's failure
// names where it lies.
#include "serial/portlock.h"
#include "serial/pty.h"
#include "serial/seriallink.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

class TestPortLock : public QObject
{
    Q_OBJECT

private slots:
    void lockPath()
    {
        const QString path = serialLockPath(QStringLiteral("/dev/pts/3"));
        QVERIFY2(path.endsWith(QLatin1String("/LCK..pts_3")), qPrintable(path));
        QVERIFY(serialLockPath(QStringLiteral("/dev/ttyUSB0")).endsWith("/LCK..ttyUSB0"));
    }

    void leftLocks_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("age"); // seconds since it was last written
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("opens");
        QTest::newRow("empty, 10 s old: left behind, removed")
            << QByteArray() << 10 << false << true;
        QTest::newRow("empty, just made: maybe another program's")
            << QByteArray() << 0 << false << false;
        QTest::newRow("empty, old, held by a running program")
            << QByteArray() << 60 << true << false;
        QTest::newRow("written by a program")
            << QByteArray("1\nprogram\nhost\n") << 0 << false << false;
    }
    void leftLocks()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, age);
        QFETCH(bool, held);
        QFETCH(bool, opens);
        PseudoTerminal pty;
        QVERIFY2(pty.open(), qPrintable(pty.errorText()));
        const QString path = serialLockPath(pty.slavePath());
        QVERIFY(!path.isEmpty());
        const QByteArray name = QFile::encodeName(path);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, content.constData(), std::size_t(content.size())),
                 ssize_t(content.size()));
        const timespec times[2] = {{std::time(nullptr) - age, 0}, {std::time(nullptr) - age, 0}};
        QCOMPARE(::futimens(fd, times), 0);
        if (held)
            QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);

        PortMap ports;
        ports.bind(1, pty.slavePath());
        SerialLink link(ports);
        const KodBledu code = link.iInitializePort(1, 19200, 2, 2);
        const PortFailure failure = link.portFailure(1);
        link.UnInitializePort();
        QFile file(path);
        const QByteArray left = file.open(QIODevice::ReadOnly) ? file.readAll() : "<none>";
        const QString where = QFileInfo(path).canonicalFilePath();
        ::close(fd);
        QFile::remove(path);
        if (opens) {
            QCOMPARE(code, KodBledu(0));
            QCOMPARE(left, QByteArray("<none>")); // ours went with the port
            return;
        }
        QCOMPARE(code, kCodeNoCommunication);
        QCOMPARE(failure.problem, PortProblem::Busy);
        QCOMPARE(failure.lockFile, where);
        QVERIFY(
            where.endsWith(QLatin1String("/LCK..") + pty.slavePath().mid(5).replace(u'/', u'_')));
        QCOMPARE(left, content);
    }
};

QTEST_GUILESS_MAIN(TestPortLock)
#include "tst_portlock.moc"
