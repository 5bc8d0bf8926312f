// The command line of mervo-karta: what each option sets, and every wrong line refused with a
// Polish message and exit code 2 before anything is done.
#include "toolrun.h"

#include "environment.h"
#include "options.h"
#include "simulator/simulatedlink.h"
#include "simulator/virtualreader.h"

#include <QTest>

using cardtool::Command;
using cardtool::parseArguments;

// The cases work on two levels. accepted and protectionOptions call parseArguments alone and read
// the fields of its result; refused also runs the whole tool on the same line, and help runs only
// the tool. There are no data members: a case that needs a reader, a link and a tool builds its
// own, so nothing carries over from one row to the next.
class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    // One slot for many lines: the first QVERIFY or QCOMPARE that fails returns from it, so the
    // blocks after that one are not run.
    void accepted()
    {
        // Options stand before and after the command, and a value may follow its option or be
        // joined to it with "=". The one value "3=/dev/ttyUSB0" has two effects: it binds the
        // device to port 3 and, as the only binding, makes 3 the chosen port.
        const auto o = parseArguments({"--port", "3=/dev/ttyUSB0", "zapisz", "k.txt", "--punkty",
                                       "--slad=s.log", "--cicho"})
                           .options;
        // QVERIFY returns from the slot when options is empty, so the lines below never
        // dereference an empty result.
        QVERIFY(o);
        QCOMPARE(o->command, Command::Write);
        QCOMPARE(o->file, "k.txt");
        QCOMPARE(int(o->port), 3);
        QCOMPARE(o->portMap.device(3), "/dev/ttyUSB0");
        QVERIFY(o->points);
        QCOMPARE(o->trace, "s.log");
        QVERIFY(o->quiet);

        // 10 ms is the smallest --odstep allowed; the row "odstęp" in refused_data shows 5 turned
        // down.
        const auto p = parseArguments({"seria", "l.csv", "--od", "4", "--odstep", "10",
                                       "--czekaj=5", "--bez-kontroli-nip", "--raport", "r.csv",
                                       "--nadpisuj-wydane", "--pozwol-przeterminowane"})
                           .options;
        QVERIFY(p);
        QCOMPARE(p->command, Command::Batch);
        QCOMPARE(p->fromRow, 4);
        QCOMPARE(p->pollMs, 10);
        QCOMPARE(p->waitSeconds, 5);
        QVERIFY(p->noNipCheck);
        QVERIFY(p->overwriteIssued);
        QVERIFY(p->allowExpired);
        QCOMPARE(p->report, "r.csv");
        QCOMPARE(int(p->port), 0); // no --port: search

        // "serwisowa" is taken as the value of --karta, which leaves "s.txt" as the only argument
        // besides the command.
        const auto d = parseArguments({"czytaj", "--demo", "--karta", "serwisowa", "s.txt",
                                       "--demo-polecenie", "remove"})
                           .options;
        QVERIFY(d);
        QVERIFY(d->demo && d->serviceCard);
        QCOMPARE(d->demoCommands, QStringList{"remove"});
        QCOMPARE(parseArguments({"porownaj", "x", "--port", "7"}).options->port, 7);

        // Every binding counts; the one binding names the port, several leave it to the
        // search, and N alone names it whatever is bound.
        const auto two = parseArguments({"czytaj", "a", "--port", "3=/dev/ttyS5", "--port",
                                         "4=pcsc:ACS", "--port", "4=pcsc:ACS"})
                             .options;
        // Port 4 is bound twice with the same text and the line is still accepted; only differing
        // values for one port are an error (row "port przypisany dwa razy"). With ports 3 and 4
        // both bound, port stays 0, which stands for the search.
        QVERIFY(two);
        QCOMPARE(two->portMap.device(3), "/dev/ttyS5");
        QCOMPARE(two->portMap.device(4), "pcsc:ACS");
        QCOMPARE(int(two->port), 0);
        const auto one = parseArguments({"czytaj", "a", "--port", "1=pcsc"}).options;
        QCOMPARE(int(one->port), 1);
        // Two bindings alone would leave port at 0. The bare 2 sets it to 2 and removes neither
        // binding, as the map checks below confirm.
        const auto chosen =
            parseArguments({"czytaj", "a", "--port", "1=pcsc", "--port", "2=pcsc", "--port", "2"})
                .options;
        QCOMPARE(int(chosen->port), 2);
        QCOMPARE(chosen->portMap.device(1), "pcsc");
        QCOMPARE(chosen->portMap.device(2), "pcsc");
        // The part after "@" is the card family. It is accepted in lower case although the refusal
        // message lists SLE4442, and device() gives the whole text back, family included.
        const auto named = parseArguments({"czytaj", "a", "--port", "1=pcsc:ACS@sle4442"}).options;
        QVERIFY(named);
        QCOMPARE(named->portMap.device(1), "pcsc:ACS@sle4442");

        // --nadpisz comes before formatuj, the one command that takes it, so whether an option
        // fits its command can't be decided from the words read so far. "serwisowa" becomes the
        // format and not a file name, hence the empty file below.
        const auto f =
            parseArguments({"--nadpisz", "formatuj", "serwisowa", "--siec", "7"}).options;
        QVERIFY(f);
        QCOMPARE(f->command, Command::Format);
        QCOMPARE(f->format, cardlayout::Format::Service);
        QVERIFY(f->reformat);
        // network is empty until --siec is given, because 0 is itself a valid network number.
        // value_or(0) turns a missing value into a plain failed comparison with 7.
        QCOMPARE(int(f->network.value_or(0)), 7);
        QVERIFY(f->file.isEmpty());
        QCOMPARE(parseArguments({"formatuj", "klienta"}).options->format,
                 cardlayout::Format::Customer);
        QVERIFY(!parseArguments({"formatuj", "klienta"}).options->reformat);
        // For klucz the argument is the file to make, while --klucz, tested in protectionOptions,
        // names a key file to use with another command.
        const auto k = parseArguments({"klucz", "stanowisko.klucz"}).options;
        QVERIFY(k);
        QCOMPARE(k->command, Command::Key);
        QCOMPARE(k->file, "stanowisko.klucz");
        // help and version are flags of the result itself, beside options. They are set here on
        // lines that are otherwise incomplete: no command at all, or czytaj with no file name.
        QVERIFY(parseArguments({"--help"}).help);
        QVERIFY(parseArguments({"czytaj", "--version"}).version);
        // The short and long forms the editor and the simulator take too.
        QVERIFY(parseArguments({"-h"}).help);
        QVERIFY(parseArguments({"--help-all"}).help);
        QVERIFY(parseArguments({"-v"}).version);
    }

    // The protection options: each where it belongs, the transport code in either case.
    void protectionOptions()
    {
        // The code mixes upper and lower case digits. The case asks whether a code was given, not
        // which one.
        const auto f =
            parseArguments({"formatuj", "klienta", "--klucz", "k", "--kod-fabryczny", "a1B2c3",
                            "--zablokuj", "--ostatnia-proba", "--tylko-chronione"})
                .options;
        QVERIFY(f);
        QCOMPARE(f->protection.plikKlucza(), "k");
        QVERIFY(f->protection.kodFabrycznyPodany());
        QVERIFY(f->protection.zablokuj() && f->protection.ostatniaProba() &&
                f->protection.tylkoChronione());
        // info needs no file, and without protection options both the key file name and the
        // transport code count as not given.
        const auto i = parseArguments({"info", "--port", "1=pcsc"}).options;
        QVERIFY(i);
        QCOMPARE(i->command, Command::Info);
        QVERIFY(i->file.isEmpty());
        QVERIFY(!i->protection.kodFabrycznyPodany() && i->protection.plikKlucza().isEmpty());
    }

    // Qt Test pairs this with refused() by its name. Each message is the parser's bare text,
    // compared in full, so a change of wording in the program has to be made here as well. The
    // literals reach the QString column as UTF-8, which keeps the Polish letters whole.
    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("nic") << QStringList{}
                             << "brak polecenia (czytaj, zapisz, porownaj, seria, formatuj, info "
                                "lub klucz)";
        QTest::newRow("nieznana opcja")
            << QStringList{"czytaj", "k.txt", "--szybko"} << "nieznana opcja: --szybko";
        QTest::newRow("nieznane polecenie")
            << QStringList{"kopiuj", "k.txt"} << "nieznane polecenie: „kopiuj”";
        QTest::newRow("bez pliku")
            << QStringList{"zapisz"} << "polecenie zapisz wymaga nazwy pliku";
        QTest::newRow("dwa pliki") << QStringList{"czytaj", "a", "b"} << "nadmiarowy argument: „b”";
        QTest::newRow("port bez wartości")
            << QStringList{"czytaj", "a", "--port"} << "opcja --port wymaga wartości";
        // 0 is what options holds when no port was chosen, so it can't also be a number the user
        // types.
        QTest::newRow("port 0") << QStringList{"czytaj", "a", "--port", "0"}
                                << "błędna wartość --port: „0” (oczekiwano N, N=URZĄDZENIE lub "
                                   "N=pcsc[:NAZWA], N od 1 do 9)";
        // The limit of 1 to 9 holds for the N of a binding too, and the message quotes the whole
        // value, not just the 10.
        QTest::newRow("port 10=") << QStringList{"czytaj", "a", "--port", "10=/dev/x"}
                                  << "błędna wartość --port: „10=/dev/x” (oczekiwano N, "
                                     "N=URZĄDZENIE lub N=pcsc[:NAZWA], N od 1 do 9)";
        QTest::newRow("port, nieznana rodzina kart")
            << QStringList{"czytaj", "a", "--port", "4=pcsc@sle5555"}
            << "błędna wartość --port: „4=pcsc@sle5555” (nieznana rodzina kart „sle5555”; znane: "
               "I2C, SLE4442)";
        // "-1" begins with a dash but is still taken as the value of --siec, so the complaint is
        // about its range and not about an unknown option.
        QTest::newRow("sieć") << QStringList{"czytaj", "a", "--siec", "-1"}
                              << "błędna wartość --siec: „-1” (numer sieci od 0 do 65535)";
        // Found by fuzzing: the value as typed, never a number put in its place.
        QTest::newRow("sieć %2") << QStringList{"czytaj", "a", "--siec", "%2"}
                                 << "błędna wartość --siec: „%2” (numer sieci od 0 do 65535)";
        // QString::arg replaces the lowest numbered marker it finds, even one that came in with
        // text inserted by an earlier call. A typed "%1" has to survive the building of the
        // message.
        QTest::newRow("port %1") << QStringList{"czytaj", "a", "--port", "%1"}
                                 << "błędna wartość --port: „%1” (oczekiwano N, N=URZĄDZENIE lub "
                                    "N=pcsc[:NAZWA], N od 1 do 9)";
        // Bindings may be given for several ports, but a bare N picks the one port to use, so two
        // different ones contradict each other.
        QTest::newRow("dwa porty bez szukania")
            << QStringList{"czytaj", "a", "--port", "3", "--port", "5"}
            << "opcja --port N (port bez szukania) może wystąpić tylko raz: podano „3” i „5”";
        QTest::newRow("port przypisany dwa razy")
            << QStringList{"czytaj", "a", "--port", "3=pcsc", "--port", "3=/dev/ttyUSB0"}
            << "port COM3 przypisano dwa razy: „3=pcsc” i „3=/dev/ttyUSB0”";
        // This row relies on /etc/passwd being there as an ordinary file. A path that exists but
        // is no character device is refused while the line is parsed, before anything is opened as
        // a port.
        QTest::newRow("port na zwykłym pliku")
            << QStringList{"czytaj", "a", "--port", "2=/etc/passwd"}
            << "--port 2=/etc/passwd: to nie jest urządzenie znakowe (port szeregowy)";
        // Two bindings leave port at 0, so a conflict check that looked only at port would miss
        // this line. The row "demo i port" covers the bare number.
        QTest::newRow("demo i przypisania")
            << QStringList{"czytaj", "a", "--demo", "--port", "1=pcsc", "--port", "2=pcsc"}
            << "opcje --demo i --port wykluczają się";
        // --porty takes the place of a command, which makes the command after it one argument too
        // many.
        QTest::newRow("porty z poleceniem")
            << QStringList{"--porty", "czytaj"} << "nadmiarowy argument: „czytaj”";
        QTest::newRow("karta") << QStringList{"czytaj", "a", "--demo", "--karta", "master"}
                               << "błędna wartość --karta: „master” (klienta lub serwisowa)";
        QTest::newRow("karta bez demo") << QStringList{"czytaj", "a", "--karta", "klienta"}
                                        << "opcje --karta i --demo-polecenie działają tylko z "
                                           "--demo";
        QTest::newRow("demo i port") << QStringList{"czytaj", "a", "--demo", "--port", "1"}
                                     << "opcje --demo i --port wykluczają się";
        QTest::newRow("punkty przy czytaj") << QStringList{"czytaj", "a", "--punkty"}
                                            << "opcja --punkty dotyczy tylko polecenia zapisz";
        QTest::newRow("od przy zapisz") << QStringList{"zapisz", "a", "--od", "2"}
                                        << "opcja --od dotyczy tylko polecenia seria";
        QTest::newRow("od 0") << QStringList{"seria", "a", "--od", "0"}
                              << "błędna wartość --od: „0” (numer wiersza od 1)";
        QTest::newRow("odstęp") << QStringList{"seria", "a", "--odstep", "5"}
                                << "błędna wartość --odstep: „5” (od 10 do 60000 ms)";
        // The 1 belongs to --port, so no word is left to name the kind of card.
        QTest::newRow("formatuj bez rodzaju karty")
            << QStringList{"formatuj", "--port", "1"}
            << "polecenie formatuj wymaga rodzaju karty (klienta lub serwisowa)";
        QTest::newRow("formatuj: nieznany rodzaj")
            << QStringList{"formatuj", "master"}
            << "nieznany rodzaj karty do formatowania: „master” (klienta lub serwisowa)";
        QTest::newRow("formatuj z plikiem")
            << QStringList{"formatuj", "klienta", "k.txt"} << "nadmiarowy argument: „k.txt”";
        QTest::newRow("klucz bez pliku")
            << QStringList{"klucz"} << "polecenie klucz wymaga nazwy pliku";
        QTest::newRow("klucz z dwoma plikami")
            << QStringList{"klucz", "a", "b"} << "nadmiarowy argument: „b”";
        // klucz refuses a file that already exists, and --nadpisz can't be used to lift that: it
        // belongs to formatuj alone.
        QTest::newRow("nadpisz przy klucz") << QStringList{"klucz", "a", "--nadpisz"}
                                            << "opcja --nadpisz dotyczy tylko polecenia formatuj";
        QTest::newRow("nadpisz przy zapisz") << QStringList{"zapisz", "a", "--nadpisz"}
                                             << "opcja --nadpisz dotyczy tylko polecenia formatuj";
        // The transport code is a card's code: a refusal never repeats it.
        QTest::newRow("kod fabryczny: nie szesnastkowy")
            << QStringList{"formatuj", "klienta", "--kod-fabryczny", "12345G"}
            << "błędna wartość --kod-fabryczny (dokładnie 6 cyfr szesnastkowych, np. FFFFFF)";
        QTest::newRow("kod fabryczny: za krótki")
            << QStringList{"formatuj", "klienta", "--kod-fabryczny=12345"}
            << "błędna wartość --kod-fabryczny (dokładnie 6 cyfr szesnastkowych, np. FFFFFF)";
        QTest::newRow("kod fabryczny: za długi")
            << QStringList{"formatuj", "klienta", "--kod-fabryczny", "1234567"}
            << "błędna wartość --kod-fabryczny (dokładnie 6 cyfr szesnastkowych, np. FFFFFF)";
        // Six characters but only five digits, so a length check alone would pass it.
        // QByteArray::fromHex would not object either, as it skips characters that are not hex
        // digits.
        QTest::newRow("kod fabryczny: ze spacją")
            << QStringList{"formatuj", "klienta", "--kod-fabryczny", "12 345"}
            << "błędna wartość --kod-fabryczny (dokładnie 6 cyfr szesnastkowych, np. FFFFFF)";
        QTest::newRow("kod fabryczny przy zapisz")
            << QStringList{"zapisz", "a", "--kod-fabryczny", "FFFFFF"}
            << "opcja --kod-fabryczny dotyczy tylko polecenia formatuj";
        QTest::newRow("zablokuj przy seria") << QStringList{"seria", "a", "--zablokuj"}
                                             << "opcja --zablokuj dotyczy tylko polecenia formatuj";
        QTest::newRow("klucz bez wartości")
            << QStringList{"czytaj", "a", "--klucz"} << "opcja --klucz wymaga wartości";
        // A value is present here but empty, which gets a different message from the row above,
        // where nothing follows --klucz at all.
        QTest::newRow("klucz pusty")
            << QStringList{"czytaj", "a", "--klucz="} << "opcja --klucz wymaga nazwy pliku klucza";
        QTest::newRow("dwa klucze") << QStringList{"czytaj", "a", "--klucz", "k1", "--klucz", "k2"}
                                    << "opcja --klucz podana dwa razy, z różnymi plikami";
        // The option is known, so the fault named is the value: a flag takes none, not even one
        // that says yes.
        QTest::newRow("ostatnia próba z wartością")
            << QStringList{"zapisz", "a", "--ostatnia-proba=tak"}
            << "opcja --ostatnia-proba nie przyjmuje wartości";
        QTest::newRow("info z plikiem")
            << QStringList{"info", "k.txt"} << "nadmiarowy argument: „k.txt”";
        QTest::newRow("flaga z wartością")
            << QStringList{"czytaj", "a", "--cicho=tak"} << "opcja --cicho nie przyjmuje wartości";
    }
    // Each row is checked twice, first as the parser's error and then as what the user sees when
    // the tool runs the same arguments.
    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QCOMPARE(parseArguments(arguments).error, message);

        // The tool says it, points to the help, and touches no reader.
        VirtualReader reader;
        SimulatedLink link(reader);
        ToolRun tool;
        QCOMPARE(tool.run(arguments, link), cardtool::kExitError);
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        // Comparing the whole list also proves that nothing else was written to err.
        QCOMPARE(tool.err, (QStringList{"mervo-karta: " + message, "Pomoc: mervo-karta --help"}));
        QVERIFY(link.calls.empty());
    }

    // The help names every command, option and exit code.
    void help()
    {
        // The reader and link are here only because run() takes a link; the help text is read from
        // out, not err.
        VirtualReader reader;
        SimulatedLink link(reader);
        ToolRun tool;
        QCOMPARE(tool.run({"--help"}, link), cardtool::kExitOk);
        const QString help = tool.out.join(QLatin1Char('\n'));
        // The newline and two spaces before an exit code tie it to the start of an indented line,
        // so a 0 or 1 elsewhere in the text doesn't count. Those newlines come from the join
        // above. On failure the missing word itself is the message.
        for (const char* word : {"czytaj PLIK",
                                 "zapisz PLIK",
                                 "porownaj PLIK",
                                 "seria LISTA.csv",
                                 "formatuj klienta|serwisowa",
                                 "klucz PLIK",
                                 "--port N",
                                 "--port N=URZĄDZENIE",
                                 "--demo",
                                 "--karta",
                                 "--slad PLIK",
                                 "--cicho",
                                 "--bez-nadpisywania",
                                 "--punkty",
                                 "--od WIERSZ",
                                 "--sprawdz-tylko",
                                 "--bez-kontroli-nip",
                                 "--nadpisuj-wydane",
                                 "--pozwol-przeterminowane",
                                 "--odstep MS",
                                 "--czekaj S",
                                 "--nadpisz",
                                 "info",
                                 "--klucz PLIK",
                                 "--tylko-chronione",
                                 "--ostatnia-proba",
                                 "--kod-fabryczny HEX",
                                 "--zablokuj",
                                 "Kody wyjścia:",
                                 "\n  0 ",
                                 "\n  1 ",
                                 "\n  2 ",
                                 "\n  3 ",
                                 "\n  130 ",
                                 "\n  143 ",
                                 "\n  129 "})
            QVERIFY2(help.contains(QString::fromUtf8(word)), word);
    }
};

// This main() makes a QCoreApplication, so the tests run without a display. The moc file has to be
// included after it because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
