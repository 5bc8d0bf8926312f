// Keyboard editing of the customer page, with real key events on the offscreen platform.
#include "czytniktestowy.h"
#include "stronatestowa.h"

#include "customer/strona/stronaklienta.h"
#include "platform/core/cp1250.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The page inside a window, with a field outside the page and the "Odczyt z karty" button.
struct Okno
{
    // The layout puts the page between the outside field and the button. The page only signals
    // that the focus should go to the card reading button, so the connection here plays the
    // window's part and moves it.
    Okno() : k(strona)
    {
        auto* uklad = new QVBoxLayout(&okno);
        uklad->addWidget(zewnatrz);
        uklad->addWidget(&strona);
        uklad->addWidget(przycisk);
        przycisk->setObjectName(QStringLiteral("bOdczytKarta1"));
        QObject::connect(&strona, &StronaKlienta::fokusNaOdczytKarty, przycisk,
                         [this] { przycisk->setFocus(Qt::TabFocusReason); });
        okno.show();
        okno.activateWindow();
    }
    ~Okno() { okno.close(); }

    // The order of these members matters. The page needs the reader's link, the prompts and the
    // window, so it comes after them, and k looks up the page's controls, so it comes last. On
    // destruction the page goes before the window and leaves its parent's child list, so the
    // window deletes only the two widgets made with new.
    CzytnikTestowy czytnik;
    QWidget okno;
    QLineEdit* zewnatrz = new QLineEdit(&okno);
    StronaKlienta strona{czytnik.link, czytnik.prompts, &okno};
    QPushButton* przycisk = new QPushButton(QStringLiteral("Odczyt z karty"), &okno);
    KontrolkiKlienta k;
};

// A key as the keyboard gives it: press and release each go to whatever has the focus then.
void klawisz(Qt::Key key)
{
    // With no widget given, QTest picks the focus widget anew for the press and for the release.
    // When the press moves the focus, the release therefore lands on the next control, as it does
    // for a user. The cast chooses the QWidget overload, since a bare nullptr would also fit the
    // QWindow one.
    QTest::keyClick(static_cast<QWidget*>(nullptr), key);
}

// Typed characters, Polish letters included (keyClicks takes Latin-1 only).
void wpisz(QWidget* w, const QString& tekst)
{
    // The character travels as the event's text, with no key code, so the field's filter sees
    // exactly what would be inserted.
    for (QChar c : tekst)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Gives -1 both for no selection and for more than one selected row, so a comparison with a row
// number also proves that the row is selected alone.
int wybranyWiersz(const KontrolkiKlienta& k)
{
    const auto wybrane = k.lista->selectedItems();
    return wybrane.size() == 1 ? k.lista->indexOfTopLevelItem(wybrane.front()) : -1;
}

} // namespace

class TestEdycjaKlienta : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so the widgets of each Okno are built
    // under the Polish locale whatever the machine is set to.
    void init() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }

    void filtry_data();
    void filtry();
    void backspace();
    void limitTylkoDlaPisania();
    void wklejenieUcinaNadmiar();
    void sciezkaEnter();
    void enterWNadpisywaniu();
    void zapamietanieRekorduIDalej();
    void zawiniecie();
    void wartosciRekordu_data();
    void wartosciRekordu();
    void otwarcieDuzegoRekordu();
    void duzyRekordZachowany_data();
    void duzyRekordZachowany();
    void wyborStrzalkaPokazujeRekord();
    void bezZaznaczenia();
    void wejscieDoStrony();
    void wygladStrony();
    void jednaSzerokoscZnakow_data();
    void jednaSzerokoscZnakow();
    void siatkaListy();
    void klikniecieWEdytorZaznaczaCaly();
};

// Each row gives the field's object name, the keys typed and the text that should remain. Refused
// characters are dropped one by one and the typing goes on: "12a4" leaves "124".
void TestEdycjaKlienta::filtry_data()
{
    QTest::addColumn<QString>("pole");
    QTest::addColumn<QString>("pisane");
    QTest::addColumn<QString>("wynik");

    QTest::newRow("numer: cyfry bez liter") << "seNumerKarty"
                                            << "12a4"
                                            << "124";
    QTest::newRow("numer: bez blanku, znakow i liter spoza ASCII") << "seNumerKarty"
                                                                   << "1 -+2ą.é3"
                                                                   << "123";
    // Fourteen digits are typed and the last two are refused, so the first twelve stay.
    QTest::newRow("numer: 12 znakow") << "seNumerKarty"
                                      << "12345678901234"
                                      << "123456789012";
    // This text is exactly 13 characters long, so it just fits the limit that the 16-digit row
    // below runs into.
    QTest::newRow("NIP z kreskami") << "eNIP"
                                    << "123-456-78-90"
                                    << "123-456-78-90";
    QTest::newRow("NIP: bez liter i blankow") << "eNIP"
                                              << "12 ab-3x"
                                              << "12-3";
    QTest::newRow("NIP: 13 znakow") << "eNIP"
                                    << "1234567890123456"
                                    << "1234567890123";
    QTest::newRow("nazwa: wszystko") << "eNazwaUz"
                                     << "Łódź, ul. Żółta 5/7 - ĄĘ"
                                     << "Łódź, ul. Żółta 5/7 - ĄĘ";
    // The limit counts characters, not bytes: a letter outside ASCII takes one place of the 32.
    QTest::newRow("nazwa: 32 znaki") << "eNazwaUz" << QString(40, u'ż') << QString(32, u'ż');
}

void TestEdycjaKlienta::filtry()
{
    QFETCH(QString, pole);
    QFETCH(QString, pisane);
    Okno o;
    // Widgets get the keyboard focus only in the active window, so the tests wait for this before
    // they rely on focus.
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    auto* w = o.strona.findChild<QLineEdit*>(pole);
    w->setFocus();
    wpisz(w, pisane);
    QTEST(w->text(), "wynik");
}

// A filter that admits only digits, or digits and dashes, must still let the editing keys through.
// In the NIP field the character removed is the dash.
void TestEdycjaKlienta::backspace()
{
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    o.k.numer->setFocus();
    QTest::keyClicks(o.k.numer, "123");
    QTest::keyClick(o.k.numer, Qt::Key_Backspace);
    QCOMPARE(o.k.numer->text(), QStringLiteral("12"));
    o.k.nip->setFocus();
    QTest::keyClicks(o.k.nip, "1-");
    QTest::keyClick(o.k.nip, Qt::Key_Backspace);
    QCOMPARE(o.k.nip->text(), QStringLiteral("1"));
}

void TestEdycjaKlienta::limitTylkoDlaPisania()
{
    // Texts from a card or a file are shown in full; typing cannot lengthen them, deleting can.
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    o.k.numer->setText(QStringLiteral("1099511627775"));
    o.k.nazwa->setText(QString(40, u'N'));
    QCOMPARE(o.k.numer->text().size(), 13);
    QCOMPARE(o.k.nazwa->text().size(), 40);

    o.k.numer->setFocus();
    // The cursor stands at the end, so a "9" let through would be appended and Backspace takes off
    // the last digit.
    o.k.numer->end(false);
    QTest::keyClicks(o.k.numer, "9");
    QCOMPARE(o.k.numer->text(), QStringLiteral("1099511627775"));
    QTest::keyClick(o.k.numer, Qt::Key_Backspace);
    // Backspace brings the text from 13 to 12 characters. That is the typing limit itself, so the
    // "1" that follows is refused too.
    QCOMPARE(o.k.numer->text(), QStringLiteral("109951162777"));
    QTest::keyClicks(o.k.numer, "1");
    QCOMPARE(o.k.numer->text(), QStringLiteral("109951162777"));

    o.k.nazwa->setFocus();
    // Typing at the start is refused as well: what counts is the length of the whole text, not the
    // cursor's place.
    o.k.nazwa->home(false);
    wpisz(o.k.nazwa, QStringLiteral("Ą"));
    QCOMPARE(o.k.nazwa->text(), QString(40, u'N'));
}

void TestEdycjaKlienta::wklejenieUcinaNadmiar()
{
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    o.k.nazwa->setText(QStringLiteral("ABC"));
    o.k.nazwa->setFocus();
    o.k.nazwa->end(false);
    QApplication::clipboard()->setText(QString(40, u'x'));
    // Some platforms do not keep what is put on the clipboard; the test is then skipped, as the
    // paste would have nothing to insert.
    if (QApplication::clipboard()->text() != QString(40, u'x'))
        QSKIP("no clipboard on this platform");
    QTest::keyClick(o.k.nazwa, Qt::Key_V, Qt::ControlModifier);
    // A paste is cut to the room left and not refused as a whole: 3 characters are there, so 29 of
    // the 40 pasted ones fit into 32.
    QCOMPARE(o.k.nazwa->text(), QStringLiteral("ABC") + QString(29, u'x'));
}

void TestEdycjaKlienta::sciezkaEnter()
{
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    o.k.numer->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), o.k.numer, 2000);
    // The fields in the order in which Enter visits them from the number. The release of each
    // Enter reaches the newly focused field and must not move the focus a second time; for the
    // list, it must not open a record.
    const QList<QWidget*> sciezka{o.k.nazwa, o.k.nip, o.k.data, o.k.lista};
    for (QWidget* nastepny : sciezka) {
        klawisz(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), nastepny);
    }
    // Enter pressed in the list itself opens the selected record.
    klawisz(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), o.k.rekPkt);
}

void TestEdycjaKlienta::enterWNadpisywaniu()
{
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    o.k.nadpisywanie->setFocus();
    klawisz(Qt::Key_Return);
    // Enter on the check box leaves the page through fokusNaOdczytKarty, which Okno turns into
    // focus on the button, and the box is not toggled on the way.
    QCOMPARE(QApplication::focusWidget(), o.przycisk);
    QVERIFY(!o.k.nadpisywanie->isChecked());
}

void TestEdycjaKlienta::zapamietanieRekorduIDalej()
{
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    // The rows are filled directly in the list, so no card has to be read first.
    o.k.ustawPunkty(0, QStringLiteral("25"));
    o.k.ustawPunkty(1, QStringLiteral("300"));
    o.k.lista->setFocus(); // arriving from outside the page selects "Rekord 0"
    QCOMPARE(wybranyWiersz(o.k), 0);

    klawisz(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), o.k.rekPkt);
    QCOMPARE(o.k.lNr->text(), QStringLiteral("Rekord 0"));
    QCOMPARE(o.k.rekPkt->text(), QStringLiteral("25"));
    // The whole value is selected on opening, so the typed "1500" replaces "25" and is not added
    // to it.
    QCOMPARE(o.k.rekPkt->findChild<QLineEdit*>()->selectedText(), QStringLiteral("25"));

    QTest::keyClicks(nullptr, "1500");
    klawisz(Qt::Key_Return);
    // One Enter in the editor does four things: it stores the value in the row, returns the focus
    // to the list, selects the next row and shows that row in the label and the editor.
    QCOMPARE(o.k.punkty(0), QStringLiteral("1500"));
    QCOMPARE(QApplication::focusWidget(), o.k.lista);
    QCOMPARE(wybranyWiersz(o.k), 1);
    QCOMPARE(o.k.lNr->text(), QStringLiteral("Rekord 1"));
    QCOMPARE(o.k.rekPkt->text(), QStringLiteral("300"));

    // A value typed but left by selecting another row is not stored.
    klawisz(Qt::Key_Return);
    QTest::keyClicks(nullptr, "77");
    o.k.lista->setFocus(Qt::MouseFocusReason);
    // Selecting row 4 loads its value over the typed "77". That row was never filled here, so the
    // editor shows the page's initial "0".
    o.k.lista->setCurrentItem(o.k.lista->topLevelItem(4));
    QCOMPARE(o.k.punkty(1), QStringLiteral("300"));
    QCOMPARE(o.k.rekPkt->text(), QStringLiteral("0"));
}

void TestEdycjaKlienta::zawiniecie()
{
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    o.k.lista->setFocus();
    o.k.lista->setCurrentItem(o.k.lista->topLevelItem(7));
    // The Enter in the last record must lead back to row 0, as there is no row 8 to select.
    klawisz(Qt::Key_Return);
    QCOMPARE(o.k.lNr->text(), QStringLiteral("Rekord 7"));
    QTest::keyClicks(nullptr, "9");
    klawisz(Qt::Key_Return);
    QCOMPARE(o.k.punkty(7), QStringLiteral("9"));
    QCOMPARE(wybranyWiersz(o.k), 0);
    QCOMPARE(o.k.lNr->text(), QStringLiteral("Rekord 0"));
}

void TestEdycjaKlienta::wartosciRekordu_data()
{
    QTest::addColumn<QString>("pisane"); // after the opened text was selected
    QTest::addColumn<bool>("wyczysc");   // Backspace first: an emptied editor
    QTest::addColumn<QString>("zapisane");

    // The result is 0 and not 5, so the minus is not simply dropped from the text.
    QTest::newRow("minus piec") << "-5" << false << "0";
    QTest::newRow("puste pole") << "" << true << "0";
    // The largest value the editor admits; its nine digits also fill the editor's maximum length.
    QTest::newRow("granica") << "999999999" << false << "999999999";
    // The row receives the value as a number, so the leading zeros are gone.
    QTest::newRow("zero na poczatku") << "0042" << false << "42";
}

void TestEdycjaKlienta::wartosciRekordu()
{
    QFETCH(QString, pisane);
    QFETCH(bool, wyczysc);
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    o.k.ustawPunkty(2, QStringLiteral("123"));
    o.k.lista->setFocus();
    o.k.lista->setCurrentItem(o.k.lista->topLevelItem(2));
    klawisz(Qt::Key_Return);
    // Opening the record selected the whole "123", so a single Backspace empties the editor. The
    // empty text typed next sends no keys.
    if (wyczysc)
        klawisz(Qt::Key_Backspace);
    QTest::keyClicks(nullptr, pisane);
    klawisz(Qt::Key_Return);
    QTEST(o.k.punkty(2), "zapisane");
    // Enter moves on to the next record even when the entry was negative or empty.
    QCOMPARE(wybranyWiersz(o.k), 3);
}

void TestEdycjaKlienta::otwarcieDuzegoRekordu()
{
    // A card may hold more than the editor admits: it opens at the editor's limit, and a
    // row that is no number opens as 0.
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    // This is the largest 32-bit unsigned value, far above the editor's limit of 999999999.
    o.k.ustawPunkty(0, QStringLiteral("4294967295"));
    o.k.ustawPunkty(1, QStringLiteral("x"));
    o.k.lista->setFocus();
    klawisz(Qt::Key_Return);
    QCOMPARE(o.k.rekPkt->text(), QStringLiteral("999999999"));
    QCOMPARE(o.k.punkty(0), QStringLiteral("4294967295")); // not stored until Enter
    o.k.lista->setFocus();
    o.k.lista->setCurrentItem(o.k.lista->topLevelItem(1));
    QCOMPARE(o.k.rekPkt->text(), QStringLiteral("x")); // shown as it stands
    // Selecting a row copies its text to the editor unchanged; only opening it turns the text into
    // a number within the range.
    klawisz(Qt::Key_Return);
    QCOMPARE(o.k.rekPkt->text(), QStringLiteral("0"));
}

void TestEdycjaKlienta::duzyRekordZachowany_data()
{
    QTest::addColumn<QString>("pisane");
    QTest::addColumn<QString>("zapisane");
    QTest::newRow("Enter bez pisania") << ""
                                       << "4294967295";
    QTest::newRow("wpisana nowa wartość") << "1500"
                                          << "1500";
    QTest::newRow("wpisane to samo co pole") << "999999999"
                                             << "999999999";
}

void TestEdycjaKlienta::duzyRekordZachowany()
{
    // A row above the editor's range, put there by a card read, is marked; opened and stored
    // with Enter it keeps the card's value unless the operator has typed a new one.
    QFETCH(QString, pisane);
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    ZawartoscStronyKlienta z = o.strona.zawartosc();
    z.lvRekordyPunktowe[0] = QStringLiteral("4294967295");
    o.strona.pokaz(z);
    QTreeWidgetItem* wiersz = o.k.lista->topLevelItem(0);
    QVERIFY(wiersz->toolTip(1).contains(QStringLiteral("999999999")));
    QCOMPARE(wiersz->foreground(1).color(), QColor(Qt::red));
    o.k.lista->setFocus();
    o.k.lista->setCurrentItem(wiersz);
    klawisz(Qt::Key_Return);
    QCOMPARE(o.k.rekPkt->text(), QStringLiteral("999999999"));
    if (!pisane.isEmpty())
        QTest::keyClicks(nullptr, pisane);
    klawisz(Qt::Key_Return);
    QTEST(o.k.punkty(0), "zapisane");
    QCOMPARE(wiersz->toolTip(1).isEmpty(), !pisane.isEmpty());
    QCOMPARE(wybranyWiersz(o.k), 1);
}

void TestEdycjaKlienta::wyborStrzalkaPokazujeRekord()
{
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    o.k.ustawPunkty(1, QStringLiteral("11"));
    o.k.lista->setFocus();
    // Giving the list the focus from outside the page has selected row 0, so one Down lands on row
    // 1.
    klawisz(Qt::Key_Down);
    QCOMPARE(wybranyWiersz(o.k), 1);
    QCOMPARE(o.k.lNr->text(), QStringLiteral("Rekord 1"));
    QCOMPARE(o.k.rekPkt->text(), QStringLiteral("11"));
    QCOMPARE(QApplication::focusWidget(), o.k.lista); // a key other than Enter opens nothing
}

void TestEdycjaKlienta::bezZaznaczenia()
{
    // With the selection cleared, the editor works on the row lNr names.
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    o.k.lista->setFocus();
    o.k.lista->setCurrentItem(o.k.lista->topLevelItem(5));
    // Clearing the selection leaves the list's current item where it was, so wybranyWiersz gives
    // -1 while the label still names row 5.
    o.k.lista->clearSelection();
    QCOMPARE(wybranyWiersz(o.k), -1);
    QCOMPARE(o.k.lNr->text(), QStringLiteral("Rekord 5"));
    klawisz(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), o.k.rekPkt);
    QTest::keyClicks(nullptr, "66");
    klawisz(Qt::Key_Return);
    QCOMPARE(o.k.punkty(5), QStringLiteral("66"));
    // Storing into row 5 also brings the selection back, on the row after it.
    QCOMPARE(wybranyWiersz(o.k), 6);
}

void TestEdycjaKlienta::wejscieDoStrony()
{
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    o.k.ustawPunkty(0, QStringLiteral("10"));
    o.k.lista->setFocus();
    o.k.lista->setCurrentItem(o.k.lista->topLevelItem(3));

    // Moving inside the page keeps the selection.
    o.k.numer->setFocus(Qt::TabFocusReason);
    QCOMPARE(wybranyWiersz(o.k), 3);

    // Arriving from outside selects and shows "Rekord 0".
    o.zewnatrz->setFocus();
    // Leaving the page changes nothing; row 0 is selected only when the focus comes back in.
    QCOMPARE(wybranyWiersz(o.k), 3);
    QTest::keyClick(o.zewnatrz, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), o.k.numer);
    QCOMPARE(wybranyWiersz(o.k), 0);
    QCOMPARE(o.k.lNr->text(), QStringLiteral("Rekord 0"));
    QCOMPARE(o.k.rekPkt->text(), QStringLiteral("10"));

    // Arriving straight in the editor (a mouse click) opens "Rekord 0" there.
    o.k.lista->setCurrentItem(o.k.lista->topLevelItem(4));
    o.zewnatrz->setFocus();
    o.k.rekPkt->setFocus(Qt::MouseFocusReason);
    QCOMPARE(wybranyWiersz(o.k), 0);
    QCOMPARE(o.k.lNr->text(), QStringLiteral("Rekord 0"));
    // The selected text shows that the record was opened for editing, not merely displayed: "10"
    // is ready to be overtyped.
    QCOMPARE(o.k.rekPkt->findChild<QLineEdit*>()->selectedText(), QStringLiteral("10"));

    // The window losing and regaining the front is no arrival.
    o.k.lista->setCurrentItem(o.k.lista->topLevelItem(2));
    // A second window takes the activation away and is then left. The focus returns to the page's
    // editor with no outside field having held it in between, so row 2 must stay selected.
    QWidget inne;
    inne.show();
    inne.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&inne));
    o.okno.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    QCOMPARE(wybranyWiersz(o.k), 2);
}

void TestEdycjaKlienta::wygladStrony()
{
    // The page fits a 761 x 325 page area; tab order as the Enter path; captions in full.
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    QCOMPARE(o.strona.objectName(), QStringLiteral("tsKartauz"));
    QVERIFY2(o.strona.minimumSizeHint().width() <= 761 &&
                 o.strona.minimumSizeHint().height() <= 325,
             qPrintable(QStringLiteral("%1 x %2")
                            .arg(o.strona.minimumSizeHint().width())
                            .arg(o.strona.minimumSizeHint().height())));
    QWidget* w = o.k.numer;
    const QList<QWidget*> kolejnosc{o.k.nazwa, o.k.nip,    o.k.data,
                                    o.k.lista, o.k.rekPkt, o.k.nadpisywanie};
    for (QWidget* nastepny : kolejnosc) {
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || w->focusProxy())
            w = w->nextInFocusChain();
        QCOMPARE(w, nastepny);
    }
    const QStringList kolumny{o.k.lista->headerItem()->text(0), o.k.lista->headerItem()->text(1)};
    QCOMPARE(kolumny, (QStringList{"Rekord", "Punktów"}));
    QCOMPARE(o.k.lista->columnWidth(0), 70);
    QCOMPARE(o.k.lista->columnWidth(1), 90);
    QCOMPARE(o.k.lista->topLevelItemCount(), 8);
    QCOMPARE(o.k.lista->topLevelItem(7)->text(0), QStringLiteral("Rekord 7"));
    QCOMPARE(o.k.nadpisywanie->text(), QStringLiteral("Nadpisywanie tabeli punktów"));
    QVERIFY(o.k.lNr->text().startsWith(QStringLiteral("Rekord")));
    QCOMPARE(o.k.rekPkt->maximum(), 999999999);
    QCOMPARE(o.k.rekPkt->maxLength(), 9);
    QCOMPARE(o.k.data->maximumDate(), QDate::currentDate().addDays(18250));
    QCOMPARE(o.k.data->date(), QDate::currentDate().addDays(365));
}

void TestEdycjaKlienta::jednaSzerokoscZnakow_data()
{
    QTest::addColumn<QString>("pole");
    QTest::addColumn<QString>("znaki");

    const QString cyfry = QStringLiteral("0123456789");
    // The name holds what Windows-1250 holds; its soft hyphen and the unassigned bytes (C1
    // controls here) show nothing.
    QByteArray bajty;
    for (int b = 0x20; b <= 0xFF; ++b)
        bajty.append(static_cast<char>(b));
    QString nazwa;
    for (const QChar c : fromCp1250(bajty)) {
        if (c.isPrint())
            nazwa += c;
    }
    QTest::newRow("numer: cyfry") << "seNumerKarty" << cyfry;
    QTest::newRow("NIP: cyfry i kreska") << "eNIP" << cyfry + u'-';
    QTest::newRow("nazwa: znaki Windows-1250") << "eNazwaUz" << nazwa;
}

void TestEdycjaKlienta::jednaSzerokoscZnakow()
{
    // A full field shows how many characters the card takes: every character the field can
    // hold is as wide on the screen as a digit, in the face the page asks for (DejaVu Sans Mono,
    // installed with the package) whatever the system's own fixed font is.
    QFETCH(QString, pole);
    QFETCH(QString, znaki);
    Okno o;
    const auto* w = o.strona.findChild<QLineEdit*>(pole);
    QVERIFY(w);
    QCOMPARE(QFontInfo(w->font()).family(), QStringLiteral("DejaVu Sans Mono"));
    const QFontMetrics fm(w->font());
    const int szerokosc = fm.horizontalAdvance(u'0');
    QVERIFY(szerokosc > 0);
    QString inne;
    for (const QChar c : znaki) {
        if (fm.horizontalAdvance(c) != szerokosc)
            inne += c;
    }
    QVERIFY2(inne.isEmpty(), qPrintable(QStringLiteral("%1 of %2 pixels: other widths for \"%3\"")
                                            .arg(QFontInfo(w->font()).family())
                                            .arg(szerokosc)
                                            .arg(inne)));
}

void TestEdycjaKlienta::siatkaListy()
{
    // The points list shows grid lines: along the bottom of every row and between the two
    // columns, in the colour a table's grid has; a cell's inside stays clear.
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    QTreeWidget* lista = o.k.lista;
    // The lines are checked on a rendered picture of the list's viewport. Item rectangles are used
    // directly as pixel positions, which needs a device pixel ratio of 1.
    const QImage obraz = lista->viewport()->grab().toImage();
    QStyleOptionViewItem opcja;
    // The expected colour is asked of the list's own style, so the test holds under whichever
    // style is in use. The hint comes back as an int that carries a packed colour.
    const QColor siatka = QColor::fromRgba(static_cast<QRgb>(
        lista->style()->styleHint(QStyle::SH_Table_GridLineColor, &opcja, lista)));
    const auto piksel = [&](int x, int y) { return obraz.pixelColor(x, y).rgb(); };
    for (int w = 2; w < 8; ++w) {
        const QRect r = lista->visualItemRect(lista->topLevelItem(w));
        // With columns of 70 and 90 pixels, x = 35 is the middle of the first and x = 115 (70 +
        // 45) the middle of the second, both well away from the vertical line.
        for (int x : {35, 115})
            QCOMPARE(piksel(x, r.bottom()), siatka.rgb());
        // The first column covers pixels 0 to 69, so the line between the columns is its last
        // pixel.
        QCOMPARE(piksel(69, r.center().y()), siatka.rgb());
        // A point inside the cell must differ from the line colour; otherwise a cell filled with
        // that colour would pass the checks above.
        QVERIFY(piksel(35, r.top() + 1) != siatka.rgb());
    }
}

void TestEdycjaKlienta::klikniecieWEdytorZaznaczaCaly()
{
    // A mouse click into the points editor opens the selected record with the whole text
    // selected, so that typing replaces it.
    Okno o;
    QVERIFY(QTest::qWaitForWindowActive(&o.okno));
    o.k.ustawPunkty(0, QStringLiteral("25"));
    o.k.lista->setFocus();
    QLineEdit* pole = o.k.rekPkt->findChild<QLineEdit*>();
    // A click this near the left edge would normally just place the cursor there. The selection
    // made on opening has to survive both the press and the release.
    QTest::mouseClick(pole, Qt::LeftButton, {}, QPoint(2, pole->height() / 2));
    // The click goes to the inner line edit, but the focus is held by the whole points editor.
    QCOMPARE(QApplication::focusWidget(), o.k.rekPkt);
    QCOMPARE(pole->selectedText(), QStringLiteral("25"));
    QTest::keyClicks(o.k.rekPkt, "7");
    // Had the text not been selected, the old digits would still stand beside the "7".
    QCOMPARE(o.k.rekPkt->text(), QStringLiteral("7"));
}

// Creates the QApplication that the widgets need and runs the slots. The moc output included next
// has to come after the class, since the class is defined in this source and not in a header.
QTEST_MAIN(TestEdycjaKlienta)
#include "tst_edycjaklienta.moc"
