// Start-up, the page switching of the bottom row and the settings page handlers.
#include "oknotestowe.h"

#include "customer/karta/plikklienta.h"
#include "platform/widgets/spinfield.h"
#include "service/karta/plikserwisowy.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace {

// Clicks the centre of a tab as the operator would: 0 customer, 1 service, 2 settings. Calling
// setCurrentIndex instead would not stand for the operator's change, which is what runs the page
// change handler. The window has to be shown first, so that the tab bar is laid out and the focus
// can move.
void kliknijZakladke(OknoTestowe& o, int numer)
{
    QTabBar* pasek = o.el<QTabWidget>("TPageControl1")->tabBar();
    QTest::mouseClick(pasek, Qt::LeftButton, {}, pasek->tabRect(numer).center());
}

// Gives the object name of the control with the keyboard focus. With no focus at all it gives an
// empty string, so a comparison fails with a readable message instead of dereferencing null.
QString fokus()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// The bottom row as "visible/enabled" flags of the four buttons, and the write caption.
QString dolnyRzad(OknoTestowe& o)
{
    // isVisible is true only when the parents are shown too, so this string means something only
    // after pokaz(). The order of the names fixes the order of the flag pairs. On the settings
    // page the result starts "-- -- -E -- ": the third button, BitBtn1, is hidden but still
    // enabled, the other three are hidden and disabled.
    QString s;
    for (const char* n : {"bOdczytKarta1", "bOdczytPlik1", "BitBtn1", "bZapisKartaPlik1"}) {
        auto* b = o.el<QPushButton>(n);
        s += QString::fromLatin1(b->isVisible() ? "V" : "-") + (b->isEnabled() ? "E" : "-");
        s += u' ';
    }
    return s + o.el<QPushButton>("bZapisKartaPlik1")->text();
}

} // namespace

// Each test builds its own window, but NazwaPlikuKlienta, NazwaPlikuSerwisowego and NumerPortu are
// globals that outlive it. Creating the window sets both file names, so a test that needs its own
// value assigns it after the window is made.
class TestGlowna : public QObject
{
    Q_OBJECT

private slots:
    // Checks the fixed look of a new window first, then what can be seen only once it is shown:
    // the visibility of the bottom row and the focus.
    void startOkna()
    {
        QTemporaryDir katalog;
        const QString poprzedni = QDir::currentPath();
        // The window takes its default file paths from the working directory while it is created.
        // The directory is switched only around the constructor and put back at once, so the paths
        // checked below must have been fixed at that moment, and the process does not stay in a
        // folder that is removed when the test ends.
        QDir::setCurrent(katalog.path());
        OknoTestowe o;
        QDir::setCurrent(poprzedni);

        QCOMPARE(o.okno->objectName(), QStringLiteral("fGlowna"));
        QCOMPARE(o.okno->windowTitle(), QStringLiteral("Edycja kart w systemie MERVO wer.1.32"));
        QCOMPARE(o.okno->size(), QSize(779, 425));
        auto* strony = o.el<QTabWidget>("TPageControl1");
        QCOMPARE(strony->geometry(), QRect(0, 0, 769, 353));
        // A failed QCOMPARE leaves the test, so this check also guards the loop below, where
        // widget(i) would be null for a page that does not exist.
        QCOMPARE(strony->count(), 3);
        const QStringList nazwy{"tsKartauz", "tsKartaSerw", "Kom"};
        const QStringList podpisy{"Karta klienta", "Karta serwisowa", "Ustawienia programu"};
        const QStringList podpowiedzi{"Edycja danych karty użytkownika",
                                      "Edycja danych karty serwisowej",
                                      "Ustawianie parametrów programu"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(strony->widget(i)->objectName(), nazwy[i]);
            QCOMPARE(strony->tabText(i), podpisy[i]);
            QCOMPARE(strony->tabToolTip(i), podpowiedzi[i]);
        }
        QCOMPARE(strony->currentIndex(), 0);
        // isHidden asks about the bar's own state. The window is not shown yet, so isVisible would
        // be false for every control and prove nothing.
        QVERIFY(o.el("pb")->isHidden());

        // The working directory at start, not the program's.
        const QString klient = katalog.path() + QDir::separator() + "klient.txt";
        const QString serwis = katalog.path() + QDir::separator() + "serwis.txt";
        QCOMPARE(o.el<QLineEdit>("ePlikUz")->text(), klient);
        QCOMPARE(o.el<QLineEdit>("ePlikSerw")->text(), serwis);
        QCOMPARE(NazwaPlikuKlienta, klient);
        QCOMPARE(NazwaPlikuSerwisowego, serwis);
        QCOMPARE(o.el<SpinField>("seKrok")->text(), QStringLiteral("1"));
        QVERIFY(!o.el<QCheckBox>("CheckBox3")->isChecked());

        QVERIFY(o.pokaz());
        QCOMPARE(dolnyRzad(o), QStringLiteral("VE VE VE VE Zapis na kartę klienta i do pliku"));
        QCOMPARE(fokus(), QStringLiteral("seNumerKarty"));
    }

    // Qt by itself gives the focus back to the control that last had it when a window becomes
    // active again. Here the focus must return to seNumerKarty instead, on the second activation
    // as on the first.
    void fokusPrzyKazdejAktywacji()
    {
        OknoTestowe o;
        QVERIFY(o.pokaz());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Makes sure Tab really moved the focus away; otherwise the last comparison would hold
        // without any activation handling.
        QVERIFY(fokus() != QStringLiteral("seNumerKarty"));
        QWidget inne;
        inne.show();
        inne.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&inne));
        // The second pokaz() activates the window again and waits for it, which takes the
        // activation from the other window.
        QVERIFY(o.pokaz());
        QCOMPARE(fokus(), QStringLiteral("seNumerKarty"));
    }

    // Starts from cbPort, where the page change puts the focus, and records the control reached by
    // each of five Tab presses.
    void kolejnoscTabulacjiUstawien()
    {
        OknoTestowe o;
        QVERIFY(o.pokaz());
        kliknijZakladke(o, 2);
        QCOMPARE(fokus(), QStringLiteral("cbPort"));
        QStringList kolejne;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            kolejne << fokus();
        }
        QCOMPARE(kolejne, (QStringList{"CheckBox3", "mStatus", "ePlikUz", "ePlikSerw", "seKrok"}));
    }

    void listaPortow_data()
    {
        QTest::addColumn<QList<int>>("porty");
        QTest::addColumn<QStringList>("lista");
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<QString>("status");
        // An empty port set leaves the list without a current entry (index -1) and puts the
        // message in mStatus. With ports present the first one is chosen and mStatus stays empty.
        QTest::newRow("brak portów") << QList<int>{} << QStringList{} << ""
                                     << "BRAK wolnych COM-ów w systemie";
        QTest::newRow("1, 3, 7") << QList<int>{7, 3, 1} << QStringList{"COM 1", "COM 3", "COM 7"}
                                 << "COM 1"
                                 << "";
    }
    // The ports go through a std::set, so 7, 3, 1 reach the test reader as 1, 3, 7 whatever their
    // order in the row. The reader's port is 0, which is in neither row's set, so the entries come
    // from the existing ports alone. The window need not be shown, as the list is filled while it
    // is created.
    void listaPortow()
    {
        QFETCH(QList<int>, porty);
        QFETCH(QStringList, lista);
        std::set<std::uint8_t> istniejace;
        for (int p : porty)
            istniejace.insert(std::uint8_t(p));
        OknoTestowe o(istniejace, 0);
        auto* cb = o.el<QComboBox>("cbPort");
        QStringList wpisy;
        for (int i = 0; i < cb->count(); ++i)
            wpisy << cb->itemText(i);
        QCOMPARE(wpisy, lista);
        QTEST(cb->currentText(), "tekst");
        QCOMPARE(cb->currentIndex(), lista.isEmpty() ? -1 : 0);
        QTEST(o.el<QPlainTextEdit>("mStatus")->toPlainText(), "status");
    }

    void zmianaStrony_data()
    {
        QTest::addColumn<QList<int>>("klikniecia");
        QTest::addColumn<QString>("rzad");
        QTest::addColumn<QString>("fokus");
        // "Zapis do pliku" is only hidden on the settings page; it stays enabled.
        const QString klienta = "VE VE VE VE Zapis na kartę klienta i do pliku";
        const QString serwisowa = "VE VE VE VE Zapis na kartę serwisową i do pliku";
        // The settings page leaves the write caption as the page before it had set it: customer
        // here, right after the start, and service in the last row, which goes through page 1
        // first.
        QTest::newRow("ustawienia")
            << QList<int>{2} << "-- -- -E -- Zapis na kartę klienta i do pliku"
            << "cbPort";
        QTest::newRow("serwisowa") << QList<int>{1} << serwisowa << "sp0";
        QTest::newRow("ustawienia, klienta") << QList<int>{2, 0} << klienta << "seNumerKarty";
        // Coming back from the settings page must show and enable all the buttons again, and give
        // the focus to the service page's own first field.
        QTest::newRow("serwisowa, ustawienia, serwisowa")
            << QList<int>{1, 2, 1} << serwisowa << "sp0";
        QTest::newRow("serwisowa, klienta") << QList<int>{1, 0} << klienta << "seNumerKarty";
        QTest::newRow("serwisowa, ustawienia")
            << QList<int>{1, 2} << "-- -- -E -- Zapis na kartę serwisową i do pliku"
            << "cbPort";
    }
    // Clicks through the pages in order and looks only at the state after the last click. A row
    // needs at least one click, because last() on an empty list is not allowed.
    void zmianaStrony()
    {
        QFETCH(QList<int>, klikniecia);
        OknoTestowe o;
        QVERIFY(o.pokaz());
        for (int i : klikniecia)
            kliknijZakladke(o, i);
        QCOMPARE(o.el<QTabWidget>("TPageControl1")->currentIndex(), klikniecia.last());
        QTEST(dolnyRzad(o), "rzad");
        QTEST(fokus(), "fokus");
    }

    void pisanieZastepujeWartosc()
    {
        // Where the keyboard or the program brings the focus, the next key replaces the
        // value: the page change's own focus request, the Enter path of the discount table.
        OknoTestowe o;
        QVERIFY(o.pokaz());
        auto* numer = o.el<QLineEdit>("seNumerKarty");
        // Leaves a value in the customer page before it is left, so that the return to it further
        // down has something to replace: typing 4 must give "4", not a mix with "123".
        numer->setText(QStringLiteral("123"));
        kliknijZakladke(o, 1);
        QCOMPARE(fokus(), QStringLiteral("sp0"));
        QTest::keyClicks(QApplication::focusWidget(), "1000");
        QCOMPARE(o.el<SpinField>("sp0")->text(), QStringLiteral("1000"));
        // The value is set while the focus is still in sp0. Return then moves to spr0 and must
        // select the 5, so that typing 7 gives "7" and not "57" or "75".
        o.el<SpinField>("spr0")->setText(QStringLiteral("5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(fokus(), QStringLiteral("spr0"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
        QCOMPARE(o.el<SpinField>("spr0")->text(), QStringLiteral("7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(fokus(), QStringLiteral("sp1"));
        QTest::keyClicks(QApplication::focusWidget(), "5000");
        QCOMPARE(o.el<SpinField>("sp1")->text(), QStringLiteral("5000"));

        kliknijZakladke(o, 0);
        QCOMPARE(fokus(), QStringLiteral("seNumerKarty"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_4);
        QCOMPARE(numer->text(), QStringLiteral("4"));

        kliknijZakladke(o, 2);
        QCOMPARE(fokus(), QStringLiteral("cbPort"));
        // The port list is checked by its selection rather than by typing: the whole of "COM 1"
        // being selected is what makes the next key replace it. lineEdit() is non-null only for an
        // editable combo box.
        QCOMPARE(o.el<QComboBox>("cbPort")->lineEdit()->selectedText(), QStringLiteral("COM 1"));
    }

    // Ctrl+Tab pressed in a field of the page is handled by the tab widget. It counts as the
    // operator's change, so the caption and the focus follow just as after a click.
    void zmianaStronyKlawiatura()
    {
        OknoTestowe o;
        QVERIFY(o.pokaz());
        QCOMPARE(fokus(), QStringLiteral("seNumerKarty"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(o.el<QTabWidget>("TPageControl1")->currentIndex(), 1);
        QCOMPARE(dolnyRzad(o), QStringLiteral("VE VE VE VE Zapis na kartę serwisową i do pliku"));
        QCOMPARE(fokus(), QStringLiteral("sp0"));
    }

    void zmianaStronyKolkiem()
    {
        OknoTestowe o;
        QVERIFY(o.pokaz());
        auto* strony = o.el<QTabWidget>("TPageControl1");
        QTabBar* pasek = strony->tabBar();
        const QPoint p = pasek->tabRect(0).center();
        // An angle delta of -120 is one notch of the wheel turned down, which moves one tab
        // forward, from 0 to 1. The event is sent straight to the tab bar, with the position given
        // both locally and on the screen.
        QWheelEvent kolko(p, pasek->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pasek, &kolko);
        // Whether the wheel changes tabs depends on the widget style, so an unchanged page skips
        // the test instead of failing it.
        if (strony->currentIndex() == 0)
            QSKIP("this style does not change tabs by the wheel");
        QCOMPARE(strony->currentIndex(), 1);
        QCOMPARE(dolnyRzad(o), QStringLiteral("VE VE VE VE Zapis na kartę serwisową i do pliku"));
        QCOMPARE(fokus(), QStringLiteral("sp0"));
    }

    void zmianaStronyZKoduNieUruchamiaObslugi()
    {
        // The program changes pages through the window's own methods.
        OknoTestowe o;
        QVERIFY(o.pokaz());
        auto* strony = o.el<QTabWidget>("TPageControl1");
        // The page changes to 2 but the bottom row keeps all its flags, where a click on the same
        // tab would give "-- -- -E -- ".
        o.okno->pokazStrone(o.el("Kom"));
        QCOMPARE(strony->currentIndex(), 2);
        QCOMPARE(dolnyRzad(o), QStringLiteral("VE VE VE VE Zapis na kartę klienta i do pliku"));
        o.okno->pokazStrone(o.el("sp3")); // a control inside a page brings its page
        QCOMPARE(strony->currentIndex(), 1);
        QCOMPARE(dolnyRzad(o), QStringLiteral("VE VE VE VE Zapis na kartę klienta i do pliku"));
        o.okno->przywrocStrone(); // back to the page showing before the first of them
        QCOMPARE(strony->currentIndex(), 0);
        QCOMPARE(dolnyRzad(o), QStringLiteral("VE VE VE VE Zapis na kartę klienta i do pliku"));

        // Only the operator's change runs the page change handler.
        kliknijZakladke(o, 2);
        QCOMPARE(dolnyRzad(o), QStringLiteral("-- -- -E -- Zapis na kartę klienta i do pliku"));
    }

    void prosbyStronyKlienta()
    {
        // The customer page asks the window: Enter in cbNadpisywanie goes on to "Odczyt z
        // karty"; a completed card write hides the progress bar, an interrupted one does not.
        QTemporaryDir katalog;
        OknoTestowe o({1}, 1, VirtualReader::sampleCustomerCard());
        QVERIFY(o.pokaz());
        // The write button also writes the customer file, so the name is pointed into the
        // temporary folder. It is assigned after the window is made because the constructor sets
        // the same global.
        NazwaPlikuKlienta = katalog.filePath("klient.txt");
        o.el("cbNadpisywanie")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(fokus(), QStringLiteral("bOdczytKarta1"));

        QWidget* pb = o.el("pb");
        // The fault is used up by the first write: that one ends with the two messages about the
        // interruption, and the second click, with no new fault, completes. The three expected
        // texts are therefore two from the first click and one from the second.
        o.czytnik.reader.injectFault({Fault::Kind::Code, 8, 1, 24});
        // The bar is hidden at start, so it is shown by hand; only then can the test tell a write
        // that hides it from one that leaves it alone.
        pb->show();
        QTest::mouseClick(o.el<QPushButton>("bZapisKartaPlik1"), Qt::LeftButton);
        QVERIFY(!pb->isHidden());
        QTest::mouseClick(o.el<QPushButton>("bZapisKartaPlik1"), Qt::LeftButton);
        QVERIFY(pb->isHidden());
        QCOMPARE(o.czytnik.prompts.texts(),
                 (QStringList{"NAK NA SEKWENCJĘ STERUJĄCĄ", "Zapis na kartę został przerwany",
                              "Zapis danych karty klienta: OK"}));
        // The global would otherwise keep a path into a folder that is deleted at the end of this
        // test.
        NazwaPlikuKlienta.clear();
    }

    void nazwaPlikuPoOpuszczeniuPola_data()
    {
        QTest::addColumn<QByteArray>("pole");
        QTest::newRow("klienta") << QByteArray("ePlikUz");
        QTest::newRow("serwisowy") << QByteArray("ePlikSerw");
    }
    // Typing alone must not change the global file name; leaving the field with Tab does.
    void nazwaPlikuPoOpuszczeniuPola()
    {
        QFETCH(QByteArray, pole);
        const bool klienta = pole == "ePlikUz";
        // A reference, so every later comparison reads the global as it is at that moment, while
        // przed below keeps a copy of the old value.
        const QString& globalna = klienta ? NazwaPlikuKlienta : NazwaPlikuSerwisowego;
        OknoTestowe o;
        QVERIFY(o.pokaz());
        kliknijZakladke(o, 2);
        const QString przed = globalna;
        auto* e = o.el<QLineEdit>(pole.constData());
        e->setFocus();
        // The field already holds the full default path; selecting it makes the typed name replace
        // it rather than be added to it.
        e->selectAll();
        QTest::keyClicks(e, "dane.txt");
        QCOMPARE(e->text(), QStringLiteral("dane.txt"));
        QCOMPARE(globalna, przed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!e->hasFocus());
        QCOMPARE(globalna, QStringLiteral("dane.txt"));
    }

    void wyborPliku_data()
    {
        QTest::addColumn<QByteArray>("przycisk");
        QTest::addColumn<QString>("wybrany");
        QTest::addColumn<QString>("filtr");
        const QString uz = "Plik danych karty użytkownika (*.txt);;Wszystkie pliki (*.*)";
        const QString serw = "Plik danych karty serwisowej (*.txt);;Wszystkie pliki (*.*)";
        // A row with an empty chosen name stands for a cancelled chooser: the field and the global
        // must both keep what they had.
        QTest::newRow("klienta, wybór") << QByteArray("sbPlikUz") << "/tmp/a/k.txt" << uz;
        QTest::newRow("klienta, rezygnacja") << QByteArray("sbPlikUz") << "" << uz;
        QTest::newRow("serwisowy, wybór") << QByteArray("sbPlikSerw") << "/tmp/a/s.txt" << serw;
        QTest::newRow("serwisowy, rezygnacja") << QByteArray("sbPlikSerw") << "" << serw;
    }
    // Checks what the chooser was asked for (title, filter, start folder) and that the field and
    // the global file name end up equal, with the chosen file or with the old one.
    void wyborPliku()
    {
        QFETCH(QByteArray, przycisk);
        QFETCH(QString, wybrany);
        const bool klienta = przycisk == "sbPlikUz";
        const QString& globalna = klienta ? NazwaPlikuKlienta : NazwaPlikuSerwisowego;
        OknoTestowe o;
        QVERIFY(o.pokaz());
        kliknijZakladke(o, 2);
        auto* e = o.el<QLineEdit>(klienta ? "ePlikUz" : "ePlikSerw");
        const QString przed = e->text();
        QCOMPARE(globalna, przed);

        // The chooser opens in the folder current at the moment of the click.
        QTemporaryDir katalog;
        const QString poprzedni = QDir::currentPath();
        QDir::setCurrent(katalog.path());
        o.czytnik.prompts.chosenFiles = QStringList{wybrany};
        QTest::mouseClick(o.el<QPushButton>(przycisk.constData()), Qt::LeftButton);
        // Read back while the temporary folder is still current. currentPath may spell the folder
        // differently from katalog.path(), for example when the path goes through a symbolic link,
        // so the start folder is compared with this form.
        const QString biezacy = QDir::currentPath();
        QDir::setCurrent(poprzedni);

        // Exactly one chooser must have been opened; this check also keeps first() below from
        // being called on an empty list.
        QCOMPARE(o.czytnik.prompts.choosers.size(), 1);
        const auto& w = o.czytnik.prompts.choosers.first();
        QCOMPARE(w.title, QStringLiteral("Dane karty rabatowej"));
        QTEST(w.filter, "filtr");
        QCOMPARE(w.startFolder, biezacy);
        const QString oczekiwany = wybrany.isEmpty() ? przed : wybrany;
        QCOMPARE(e->text(), oczekiwany);
        QCOMPARE(globalna, oczekiwany);
    }

    // Switches automatic detection on and off again. While it is on the port list is disabled;
    // afterwards it is enabled, holds the two ports without duplicates and shows the first of
    // them.
    void wykrywanieAutomatyczneDwaRazy()
    {
        OknoTestowe o({2, 5}, 0);
        QVERIFY(o.pokaz());
        kliknijZakladke(o, 2);
        auto* cb = o.el<QComboBox>("cbPort");
        auto* auto3 = o.el<QCheckBox>("CheckBox3");
        // Assigned after the window is made and the page opened, so that only the two clicks could
        // change it. At the end the list shows COM 2 while NumerPortu is still 5: showing a port
        // in the list does not by itself select it.
        NumerPortu = 5;
        QTest::mouseClick(auto3, Qt::LeftButton);
        QVERIFY(auto3->isChecked());
        QVERIFY(!cb->isEnabled());
        QTest::mouseClick(auto3, Qt::LeftButton);
        QVERIFY(!auto3->isChecked());
        QVERIFY(cb->isEnabled());
        QCOMPARE(cb->count(), 2);
        QCOMPARE(cb->currentText(), QStringLiteral("COM 2"));
        QCOMPARE(NumerPortu, std::uint8_t(5));
    }

    void krok_data()
    {
        QTest::addColumn<QString>("wpisany");
        QTest::addColumn<QString>("pokazany");
        // The step is kept between 1 and 10000. For example 9999 still fits after four keys of
        // 99999, and the fifth takes it over the limit, so 10000 is shown. A lone minus sign is no
        // number and ends as 1.
        QTest::newRow("0") << "0"
                           << "1";
        QTest::newRow("99999") << "99999"
                               << "10000";
        QTest::newRow("20000") << "20000"
                               << "10000";
        QTest::newRow("50") << "50"
                            << "50";
        QTest::newRow("minus") << "-"
                               << "1";
    }
    // The shown text is read while the field still has the focus, so the limits must already hold
    // during typing, not only when the field is left.
    void krok()
    {
        QFETCH(QString, wpisany);
        OknoTestowe o;
        QVERIFY(o.pokaz());
        kliknijZakladke(o, 2);
        auto* krok = o.el<SpinField>("seKrok");
        krok->setFocus();
        krok->selectAll();
        QTest::keyClick(krok, Qt::Key_Backspace);
        QCOMPARE(krok->text(), QStringLiteral("1")); // emptied: "1" at once
        krok->selectAll();
        QTest::keyClicks(krok, wpisany);
        QTEST(krok->text(), "pokazany");
    }

    // The step typed on the settings page must be the one the arrow keys use in a field of another
    // page, and a step past the lower end must stop at it.
    void krokDziala_naKoncachZakresow()
    {
        OknoTestowe o;
        QVERIFY(o.pokaz());
        kliknijZakladke(o, 2);
        auto* krok = o.el<SpinField>("seKrok");
        krok->setFocus();
        krok->selectAll();
        QTest::keyClicks(krok, "50");
        QTest::keyClick(krok, Qt::Key_Tab);
        QCOMPARE(krok->text(), QStringLiteral("50"));

        kliknijZakladke(o, 1);
        auto* sp0 = o.el<SpinField>("sp0");
        QVERIFY(sp0->hasFocus());
        // With a step of 50, Up takes 100 to 150. The four Down presses then give 100, 50, 0 and 0
        // again: the last one has nowhere to go and must not make the value negative.
        sp0->setValue(100);
        QTest::keyClick(sp0, Qt::Key_Up);
        QCOMPARE(sp0->value(), 150);
        QTest::keyClick(sp0, Qt::Key_Down);
        QTest::keyClick(sp0, Qt::Key_Down);
        QTest::keyClick(sp0, Qt::Key_Down);
        QTest::keyClick(sp0, Qt::Key_Down);
        QCOMPARE(sp0->value(), 0);
    }
};

// Makes a full QApplication, which the widgets, focus and mouse events of these tests need.
QTEST_MAIN(TestGlowna)
#include "tst_glowna.moc"
