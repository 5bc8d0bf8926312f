// The gift base editor and the Enter keys of the service settings fields.

#include "tst_strona_pomoc.h"

// Drives a price list of 300 gifts and its single editor with key presses and mouse clicks, and
// checks what the list, the number label and the focus hold afterwards. Enter in the list opens
// the selected gift with its price selected; Enter in the editor writes the price to the row,
// selects the next row and gives the focus back to the list. A typed price reaches the list only
// through that second Enter. One further test follows Enter through two settings fields. Each test
// builds its own page and the class holds no data, so no test depends on another.
class TestBazaPrezentow : public QObject
{
    Q_OBJECT

private slots:
    void przedPokazaniemNumerPusty();
    void enterOtwieraIZapisujePrezent();
    void zapisOstatniegoWracaDoPierwszego();
    void zapisywanaCena_data();
    void zapisywanaCena();
    void otwieranaCena_data();
    void otwieranaCena();
    void pokazanieWierszaBezZmian();
    void strzalkiPorzucajaWpisanaCene();
    void bezZaznaczeniaOtwieraOstatniPokazany();
    void powrotDoOknaZachowujeWpisanaCene();
    void enterWUstawieniach();
    void klikniecieZaznaczaCaly();
};

namespace {
QTreeWidgetItem* wiersz(const StronaTestowa& s, int numer)
{
    // Gift numbers start at 1 and item indexes at 0, so gift 300 is item 299.
    return s.lista()->topLevelItem(numer - 1);
}
QString numer(const StronaTestowa& s)
{
    return s.pole<QLabel>(QStringLiteral("lNumer"))->text();
}
SpinField* edytor(const StronaTestowa& s)
{
    return s.pole<SpinField>(QStringLiteral("sePunkt"));
}
void enterWLiscie(const StronaTestowa& s)
{
    s.lista()->setFocus();
    QTest::keyClick(s.lista(), Qt::Key_Return);
}
// Types a price into the open editor and stores it with Enter.
void zapisz(const StronaTestowa& s, const QString& cena)
{
    // Typing counts on the opened price being selected: over a selected "0", "250" gives 250,
    // while without the selection the digits would join the old text. An editor opened some other
    // way needs its text selected first.
    SpinField* e = edytor(s);
    // An empty string sends no keys at all, so the old price would stay and be stored again; it
    // has to be deleted explicitly.
    if (cena.isEmpty()) {
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(e, cena);
    }
    QTest::keyClick(e, Qt::Key_Return);
}
} // namespace

void TestBazaPrezentow::przedPokazaniemNumerPusty()
{
    // With false the gift list is not prepared yet, so the label can be seen empty before
    // przygotujBazePrezentow() fills the list and selects the first row.
    StronaTestowa s(false);
    QCOMPARE(numer(s), QString());
    s.strona.przygotujBazePrezentow();
    QCOMPARE(s.lista()->topLevelItemCount(), 300);
    QCOMPARE(wiersz(s, 300)->text(0), QStringLiteral("300"));
    QCOMPARE(wiersz(s, 300)->text(1), QStringLiteral("0"));
    QCOMPARE(s.lista()->selectedItems(), QList<QTreeWidgetItem*>{wiersz(s, 1)});
    QCOMPARE(numer(s), QStringLiteral("1"));
}

void TestBazaPrezentow::enterOtwieraIZapisujePrezent()
{
    StronaTestowa s;
    QVERIFY(s.pokaz());
    // Gift 2 gets a price other than 0 so that the editor's text shows which row it displays once
    // the first price is stored.
    wiersz(s, 2)->setText(1, QStringLiteral("33"));
    enterWLiscie(s);
    QCOMPARE(s.fokus(), edytor(s));
    QCOMPARE(numer(s), QStringLiteral("1"));
    QCOMPARE(edytor(s)->text(), QStringLiteral("0"));
    QCOMPARE(edytor(s)->findChild<QLineEdit*>()->selectedText(), QStringLiteral("0"));
    zapisz(s, QStringLiteral("250"));
    QCOMPARE(wiersz(s, 1)->text(1), QStringLiteral("250"));
    QCOMPARE(s.lista()->selectedItems(), QList<QTreeWidgetItem*>{wiersz(s, 2)});
    QCOMPARE(numer(s), QStringLiteral("2"));
    QCOMPARE(edytor(s)->text(), QStringLiteral("33"));
    QCOMPARE(s.fokus(), s.lista());
    // And on to the next gift without touching the mouse.
    QTest::keyClick(s.lista(), Qt::Key_Return);
    zapisz(s, QStringLiteral("40"));
    QCOMPARE(wiersz(s, 2)->text(1), QStringLiteral("40"));
    QCOMPARE(numer(s), QStringLiteral("3"));
}

void TestBazaPrezentow::zapisOstatniegoWracaDoPierwszego()
{
    StronaTestowa s;
    QVERIFY(s.pokaz());
    // Storing normally moves on to the next row; from row 300 there is none, and the selection
    // must wrap to row 1.
    s.lista()->setCurrentItem(wiersz(s, 300));
    enterWLiscie(s);
    QCOMPARE(numer(s), QStringLiteral("300"));
    zapisz(s, QStringLiteral("7"));
    QCOMPARE(wiersz(s, 300)->text(1), QStringLiteral("7"));
    QCOMPARE(s.lista()->selectedItems(), QList<QTreeWidgetItem*>{wiersz(s, 1)});
    QCOMPARE(numer(s), QStringLiteral("1"));
}

void TestBazaPrezentow::zapisywanaCena_data()
{
    QTest::addColumn<QString>("wpisana");
    QTest::addColumn<QString>("zapisana");
    QTest::newRow("emptied") << ""
                             << "0";
    // The expected 0, not 40, shows that the minus sign counts and is not merely dropped from the
    // typed text.
    QTest::newRow("negative") << "-40"
                              << "0";
    QTest::newRow("lone minus") << "-"
                                << "0";
    QTest::newRow("top") << "999999"
                         << "999999";
    QTest::newRow("leading zeros") << "007"
                                   << "7";
}

void TestBazaPrezentow::zapisywanaCena()
{
    QFETCH(QString, wpisana);
    QFETCH(QString, zapisana);
    StronaTestowa s;
    QVERIFY(s.pokaz());
    // A starting price of 12 makes the rows that expect 0 meaningful: with the default 0, a store
    // that wrote nothing would pass too.
    wiersz(s, 5)->setText(1, QStringLiteral("12"));
    s.lista()->setCurrentItem(wiersz(s, 5));
    enterWLiscie(s);
    zapisz(s, wpisana);
    QCOMPARE(wiersz(s, 5)->text(1), zapisana);
    QCOMPARE(numer(s), QStringLiteral("6"));
}

void TestBazaPrezentow::otwieranaCena_data()
{
    QTest::addColumn<QString>("wLiscie");
    QTest::addColumn<QString>("wEdytorze");
    QTest::newRow("24-bit top") << "16777215"
                                << "999999";
    // One more than the largest signed 32-bit number, 2147483647. QString::toInt() would fail here
    // and return 0, as for "abc", yet the editor must show its top value 999999.
    QTest::newRow("beyond 32 bits") << "2147483648"
                                    << "999999";
    QTest::newRow("beyond 32 bits, wide") << "99999999999"
                                          << "999999";
    QTest::newRow("not a number") << "abc"
                                  << "0";
    QTest::newRow("negative") << "-5"
                              << "0";
    QTest::newRow("plain") << "42"
                           << "42";
}

void TestBazaPrezentow::otwieranaCena()
{
    QFETCH(QString, wLiscie);
    QFETCH(QString, wEdytorze);
    StronaTestowa s;
    QVERIFY(s.pokaz());
    // Row 1 is already the selected one when its text changes, so the editor can only get the new
    // price if opening reads the row again.
    wiersz(s, 1)->setText(1, wLiscie);
    enterWLiscie(s);
    QCOMPARE(edytor(s)->text(), wEdytorze);
    QCOMPARE(edytor(s)->findChild<QLineEdit*>()->selectedText(), wEdytorze);
    // Storing without typing writes the opened, clamped value.
    QTest::keyClick(edytor(s), Qt::Key_Return);
    QCOMPARE(wiersz(s, 1)->text(1), wEdytorze);
}

void TestBazaPrezentow::pokazanieWierszaBezZmian()
{
    // Showing a row copies its price text as it stands; only opening it clamps.
    StronaTestowa s;
    QVERIFY(s.pokaz());
    // The text is set before the row becomes current, because the price is copied at the moment
    // the row is shown.
    wiersz(s, 9)->setText(1, QStringLiteral("16777215"));
    s.lista()->setCurrentItem(wiersz(s, 9));
    QCOMPARE(numer(s), QStringLiteral("9"));
    QCOMPARE(edytor(s)->text(), QStringLiteral("16777215"));
}

void TestBazaPrezentow::strzalkiPorzucajaWpisanaCene()
{
    StronaTestowa s;
    QVERIFY(s.pokaz());
    wiersz(s, 2)->setText(1, QStringLiteral("5"));
    enterWLiscie(s);
    QTest::keyClicks(edytor(s), QStringLiteral("77"));
    // Moving the focus alone leaves row 1 at 0; the Down key then shows gift 2, and its 5 replaces
    // the 77 that was never stored.
    s.lista()->setFocus(); // as a click into the list would
    QTest::keyClick(s.lista(), Qt::Key_Down);
    QCOMPARE(numer(s), QStringLiteral("2"));
    QCOMPARE(edytor(s)->text(), QStringLiteral("5"));
    QCOMPARE(wiersz(s, 1)->text(1), QStringLiteral("0"));
    // Leaving by Tab stores nothing either; coming back opens the selected gift afresh.
    QTest::keyClick(s.lista(), Qt::Key_Return);
    QTest::keyClicks(edytor(s), QStringLiteral("88"));
    QTest::keyClick(edytor(s), Qt::Key_Tab);
    QCOMPARE(wiersz(s, 2)->text(1), QStringLiteral("5"));
    edytor(s)->setFocus(Qt::TabFocusReason);
    QCOMPARE(edytor(s)->text(), QStringLiteral("5"));
}

void TestBazaPrezentow::bezZaznaczeniaOtwieraOstatniPokazany()
{
    StronaTestowa s;
    QVERIFY(s.pokaz());
    s.lista()->setCurrentItem(wiersz(s, 4));
    // Clearing the selection leaves the current item and the number label as they were, so Enter
    // still has gift 4 to open, and storing selects row 5.
    s.lista()->clearSelection();
    QVERIFY(s.lista()->selectedItems().isEmpty());
    QCOMPARE(numer(s), QStringLiteral("4"));
    enterWLiscie(s);
    QCOMPARE(s.fokus(), edytor(s));
    QCOMPARE(numer(s), QStringLiteral("4"));
    zapisz(s, QStringLiteral("99"));
    QCOMPARE(wiersz(s, 4)->text(1), QStringLiteral("99"));
    QCOMPARE(s.lista()->selectedItems(), QList<QTreeWidgetItem*>{wiersz(s, 5)});
}

void TestBazaPrezentow::powrotDoOknaZachowujeWpisanaCene()
{
    StronaTestowa s;
    QVERIFY(s.pokaz());
    enterWLiscie(s);
    QTest::keyClicks(edytor(s), QStringLiteral("77"));
    // Here the editor loses the focus because another window becomes active. Unlike the return by
    // Tab, which opens the gift afresh, coming back must keep the unfinished 77, and Enter must
    // still store it.
    QWidget inneOkno;
    inneOkno.show();
    inneOkno.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&inneOkno));
    QVERIFY(s.pokaz());
    QCOMPARE(s.fokus(), edytor(s));
    QCOMPARE(edytor(s)->text(), QStringLiteral("77"));
    QTest::keyClick(edytor(s), Qt::Key_Return);
    QCOMPARE(wiersz(s, 1)->text(1), QStringLiteral("77"));
}

void TestBazaPrezentow::enterWUstawieniach()
{
    StronaTestowa s;
    QVERIFY(s.pokaz());
    auto* przelicz = s.pole<SpinField>(QStringLiteral("sePrzelicz"));
    przelicz->setFocus();
    QTest::keyClick(przelicz, Qt::Key_Return);
    QCOMPARE(s.fokus(), s.pole<QCheckBox>(QStringLiteral("cb6")));
    auto* rekord = s.pole<SpinField>(QStringLiteral("seRekord"));
    rekord->setFocus();
    // Key_Enter is the keypad key and Key_Return the main one; the two fields are tried with one
    // each.
    QTest::keyClick(rekord, Qt::Key_Enter);
    QCOMPARE(s.fokus(), s.pole<QCheckBox>(QStringLiteral("cb2")));
    // Other keys stay with the fields.
    rekord->setFocus();
    QTest::keyClick(rekord, Qt::Key_Up);
    QCOMPARE(rekord->text(), QStringLiteral("1"));
    QCOMPARE(s.fokus(), rekord);
}

void TestBazaPrezentow::klikniecieZaznaczaCaly()
{
    // A mouse click into the editor opens the selected gift with the whole price selected,
    // so that typing replaces it.
    StronaTestowa s;
    QVERIFY(s.pokaz());
    wiersz(s, 1)->setText(1, QStringLiteral("250"));
    s.lista()->setFocus();
    QLineEdit* pole = edytor(s)->findChild<QLineEdit*>();
    // The click goes to the inner line edit, near its left edge. A mouse press there normally
    // places the cursor and drops any selection, so the whole price must still be selected after
    // the click has been handled.
    QTest::mouseClick(pole, Qt::LeftButton, {}, QPoint(2, pole->height() / 2));
    QCOMPARE(s.fokus(), edytor(s));
    QCOMPARE(pole->selectedText(), QStringLiteral("250"));
    QTest::keyClicks(edytor(s), "7");
    QCOMPARE(edytor(s)->text(), QStringLiteral("7"));
}

QTEST_MAIN(TestBazaPrezentow)
#include "tst_bazaprezentow.moc"
