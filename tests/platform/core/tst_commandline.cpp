// The option reader both programs' command lines go through: the forms of an option and its
// value, positional arguments, and the Polish message of the first problem on the line.
#include "platform/core/commandline.h"

#include <QTest>

namespace {

// A flag, two options with a value (one with a single-dash spelling) and a flag of two names.
const std::vector<OptionSpec> kTable = {
    {{"--demo"}, false},
    {{"--slad"}, true},
    {{"-platform", "--platform"}, true},
    {{"-h", "--help"}, false},
};

struct Read
{
    QString error;
    QStringList options; // "index:name=value" for each option taken, in order
    QStringList positional;
};

// Reads the line; `take` records each option and refuses the value "zła".
Read readLine(const QStringList& arguments, qsizetype maxPositional)
{
    Read r;
    r.error =
        readCommandLine(arguments, kTable, maxPositional, r.positional, [&r](const GivenOption& o) {
            r.options << QStringLiteral("%1:%2=%3").arg(o.index).arg(o.name, o.value);
            return o.value == QStringLiteral("zła") ? QStringLiteral("zła wartość %1").arg(o.name)
                                                    : QString();
        });
    return r;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("maxPositional");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("positional");

        QTest::newRow("nothing") << QStringList{} << 0 << "" << QStringList{} << QStringList{};
        QTest::newRow("flag") << QStringList{"--demo"} << 0 << "" << QStringList{"0:--demo="}
                              << QStringList{};
        QTest::newRow("value after =")
            << QStringList{"--slad=a=b"} << 0 << "" << QStringList{"1:--slad=a=b"} << QStringList{};
        QTest::newRow("value next") << QStringList{"--slad", "-x"} << 0 << ""
                                    << QStringList{"1:--slad=-x"} << QStringList{};
        QTest::newRow("empty value after =")
            << QStringList{"--slad="} << 0 << "" << QStringList{"1:--slad="} << QStringList{};
        QTest::newRow("single dash takes the next")
            << QStringList{"-platform", "offscreen"} << 0 << ""
            << QStringList{"2:-platform=offscreen"} << QStringList{};
        QTest::newRow("single dash and =")
            << QStringList{"-platform=xcb"} << 0 << "nieznana opcja: -platform=xcb" << QStringList{}
            << QStringList{};
        QTest::newRow("second name") << QStringList{"-h", "--help"} << 0 << ""
                                     << QStringList{"3:-h=", "3:--help="} << QStringList{};
        QTest::newRow("unknown") << QStringList{"--demo", "--xyz=1"} << 0 << "nieznana opcja: --xyz"
                                 << QStringList{"0:--demo="} << QStringList{};
        QTest::newRow("flag with a value")
            << QStringList{"--demo=1"} << 0 << "opcja --demo nie przyjmuje wartości"
            << QStringList{} << QStringList{};
        QTest::newRow("value missing")
            << QStringList{"--demo", "--slad"} << 0 << "opcja --slad wymaga wartości"
            << QStringList{"0:--demo="} << QStringList{};
        QTest::newRow("positional") << QStringList{"a", "--demo", "-"} << 2 << ""
                                    << QStringList{"0:--demo="} << QStringList{"a", "-"};
        QTest::newRow("stray") << QStringList{"a", "b", "--xyz"} << 1 << "nadmiarowy argument: „b”"
                               << QStringList{} << QStringList{"a"};
        QTest::newRow("stray where none is taken")
            << QStringList{"-"} << 0 << "nadmiarowy argument: „-”" << QStringList{}
            << QStringList{};
        QTest::newRow("value refused, the line stops")
            << QStringList{"--slad", "zła", "--xyz"} << 0 << "zła wartość --slad"
            << QStringList{"1:--slad=zła"} << QStringList{};
    }
    void read()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, maxPositional);
        const Read r = readLine(arguments, maxPositional);
        QTEST(r.error, "error");
        QTEST(r.options, "options");
        QTEST(r.positional, "positional");
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
