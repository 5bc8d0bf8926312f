// mervo-karta klucz PLIK: a new station key file, 0600, with one line saying what was made and
// how to keep it, no reader asked anything and nothing of the key shown; a file that is there
// or a place the files rule refuses ends with the reason and exit 2, the file as it was.
#include "keyfolder.h"
#include "toolrun.h"

#include "environment.h"
#include "plantedlink.h"
#include "platform/files/keyfile.h"
#include "simulator/simulatedlink.h"
#include "simulator/virtualreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<brak>");
}

// The key's bytes in every form a line could show them: raw, hex (either case, spaced or
// not), Base64.
QStringList formsOf(const QByteArray& key)
{
    const QString hex = QString::fromLatin1(key.toHex());
    const QString spaced = QString::fromLatin1(key.toHex(' '));
    return {QString::fromLatin1(key),           hex, hex.toUpper(), spaced, spaced.toUpper(),
            QString::fromLatin1(key.toBase64())};
}

} // namespace

class TestKey : public QObject
{
    Q_OBJECT

    KeyFolder m_dir;

    [[nodiscard]] QString path(const QString& name) const { return m_dir.path(name); }

private slots:
    void init() { QVERIFY(m_dir.reset()); }

    void made()
    {
        VirtualReader reader;
        SimulatedLink link(reader);
        ToolRun tool;
        const mode_t old = ::umask(0);
        const int code = tool.run({"klucz", path("k/klucz"), "--cicho"}, link);
        ::umask(old);
        QCOMPARE(code, cardtool::kExitOk);
        QVERIFY(tool.err.isEmpty());
        QCOMPARE(tool.out,
                 QStringList{"Utworzono plik klucza stanowiska " + path("k/klucz") +
                             " (32 losowe bajty, uprawnienia 0600) – zachowaj go i przechowuj "
                             "jego kopię osobno: każde stanowisko sieci używa tego samego pliku "
                             "klucza, a kart sformatowanych kluczem, który zaginie, nie da się "
                             "już zapisać."});
        QVERIFY(link.calls.empty());

        // The file is a key the stations read, and no line shows it.
        StationKey key;
        QString why;
        QVERIFY2(readKeyFile(path("k/klucz"), key, why), qPrintable(why));
        const QByteArray bytes = bytesOf(path("k/klucz"));
        QCOMPARE(key.bytes().toByteArray(), bytes);
        for (const QString& form : formsOf(bytes))
            QVERIFY(!tool.out.join(u'\n').contains(form));
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "@" stands for the test's folder
        QTest::addColumn<QString>("error");
        QTest::newRow("existing file")
            << QStringList{"klucz", "@/k/stary"}
            << "plik @/k/stary już istnieje – program nie zapisze klucza na istniejącym pliku";
        QTest::newRow("folder others may write")
            << QStringList{"klucz", "@/wspolny/klucz"}
            << "nie można zapisać pliku klucza @/wspolny/klucz: do jego folderu mogą pisać "
               "inni użytkownicy (uprawnienia folderu 1777) – wybierz folder, do którego możesz "
               "pisać tylko ty";
        QTest::newRow("link planted in a shared sticky folder")
            << QStringList{"klucz", "@/wspolny/d/klucz"}
            << "nie można zapisać pliku klucza @/wspolny/d/klucz: dowiązanie symboliczne innego "
               "użytkownika w folderze, do którego każdy może pisać – program nie zapisuje "
               "przez nie";
        QTest::newRow("missing folder")
            << QStringList{"klucz", "@/brak/klucz"}
            << "nie można zapisać pliku klucza @/brak/klucz: folder nie istnieje";
    }
    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        if (::geteuid() != 0 && arguments.last().contains("/d/"))
            QSKIP("links of another user need root to make");
        QFile old(path("k/stary"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write("stary klucz"), 11);
        old.close();
        QVERIFY(makeSharedFolder(path("wspolny")));
        if (::geteuid() == 0)
            QVERIFY(plantLink(path("k"), path("wspolny/d")));
        for (QString& a : arguments)
            a.replace(u'@', m_dir.root());

        VirtualReader reader;
        SimulatedLink link(reader);
        ToolRun tool;
        QCOMPARE(tool.run(arguments, link), cardtool::kExitError);
        QVERIFY(tool.out.isEmpty());
        QCOMPARE(tool.err, QStringList{"mervo-karta: " + error.replace(u'@', m_dir.root())});
        QVERIFY(link.calls.empty());
        QCOMPARE(bytesOf(path("k/stary")), QByteArray("stary klucz"));
        QCOMPARE(QDir(path("k")).entryList(QDir::Files | QDir::Hidden), QStringList{"stary"});
        QCOMPARE(QDir(path("wspolny")).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestKey)
#include "tst_key.moc"
