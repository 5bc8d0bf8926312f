// The connect command "Połącz": the lines it writes into mStatus and what it leaves behind.
#include "oknotestowe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Data rows list ports as plain ints; the window's constructor takes this set. Numbers must fit in
// 8 bits, as the cast would wrap larger ones.
std::set<std::uint8_t> zbior(const QList<int>& porty)
{
    std::set<std::uint8_t> out;
    for (int p : porty)
        out.insert(std::uint8_t(p));
    return out;
}

// Skipping empty parts makes an empty mStatus an empty list instead of one empty string. Blank
// lines between messages therefore go unnoticed by the tests.
QStringList linie(OknoTestowe& o)
{
    return o.el<QPlainTextEdit>("mStatus")->toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

// Brings the settings page up as the operator does, sets the detection mode and, when
// given, the text of the port box, then presses "Połącz".
void polacz(OknoTestowe& o, bool automatycznie, const QString& tekstPortu = {})
{
    // A real click on the third tab, not setCurrentIndex(), so that whatever the window does on an
    // operator's page change happens here too.
    QTabBar* pasek = o.el<QTabWidget>("TPageControl1")->tabBar();
    QTest::mouseClick(pasek, Qt::LeftButton, {}, pasek->tabRect(2).center());
    // The click toggles the box, so it must start unchecked, and calling this twice on one window
    // would switch automatic detection off again.
    if (automatycznie)
        QTest::mouseClick(o.el<QCheckBox>("CheckBox3"), Qt::LeftButton);
    // Null means "leave the port box alone".
    if (!tekstPortu.isNull()) {
        auto* cb = o.el<QComboBox>("cbPort");
        const int i = cb->findText(tekstPortu);
        // A text on the list is selected, any other is typed. With ports 1 and 3, "COM 3" is
        // picked from the list while "COM 5" goes in by keyboard.
        if (i >= 0) {
            cb->setCurrentIndex(i);
        } else {
            cb->setFocus();
            // The typed text must replace what the box shows, not be added to it.
            cb->lineEdit()->selectAll();
            QTest::keyClicks(cb->lineEdit(), tekstPortu);
        }
    }
    QTest::mouseClick(o.el<QPushButton>("SpeedButton2"), Qt::LeftButton);
}

} // namespace

// Every test builds a window over a simulated reader, runs polacz() once and checks the lines in
// mStatus; the search tests also check NumerPortu and the port box, which a manual and an
// automatic connection leave in different states.
class TestPolacz : public QObject
{
    Q_OBJECT

private slots:
    // The rows fix how the bits combine. With bit 0 clear the card is reported missing, even in C2
    // where bit 1 is set. Bit 7 adds the service mode line. The network number error appears in 03
    // and 05, where a format bit is set and bits 6 and 7 are clear; 01 has no format bit and gets
    // the unknown format line instead, and 41 gets no further line.
    void bajtStatusu_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("automatycznie");
        QTest::addColumn<QStringList>("dalej");
        const bool aut = true;
        QTest::newRow("C3") << 0xC3 << aut
                            << QStringList{"Czytnik w trybie serwisowym",
                                           "W czytniku karta klienta"};
        QTest::newRow("03") << 0x03 << aut
                            << QStringList{"W czytniku karta klienta", "Błędny numer sieci!"};
        QTest::newRow("01") << 0x01 << aut << QStringList{"W czytniku karta o nieznanym formacie"};
        QTest::newRow("41") << 0x41 << aut << QStringList{};
        QTest::newRow("40") << 0x40 << aut << QStringList{"Brak karty w czytniku"};
        QTest::newRow("C2 bez karty")
            << 0xC2 << aut << QStringList{"Czytnik w trybie serwisowym", "Brak karty w czytniku"};
        // 0x47 sets both bit 1 and bit 2, the ones that alone give the customer and the SERWIS
        // line; the customer line wins and the other is left out.
        QTest::newRow("47 klienta wygrywa")
            << 0x47 << aut << QStringList{"W czytniku karta klienta"};
        QTest::newRow("05") << 0x05 << aut
                            << QStringList{"W czytniku karta o formacie SERWIS",
                                           "Błędny numer sieci!"};
        QTest::newRow("49") << 0x49 << aut << QStringList{"W czytniku karta o formacie MASTER"};
        QTest::newRow("81") << 0x81 << aut << QStringList{"Czytnik w trybie serwisowym"};
        // The same byte as in row 03, to show that manual detection reports the status in the same
        // way.
        QTest::newRow("03 ręcznie")
            << 0x03 << false << QStringList{"W czytniku karta klienta", "Błędny numer sieci!"};
    }
    void bajtStatusu()
    {
        QFETCH(int, status);
        QFETCH(bool, automatycznie);
        QFETCH(QStringList, dalej);
        OknoTestowe o({1}, 1, VirtualReader::sampleCustomerCard());
        // The same customer card lies in the reader for every row, so the expected lines, such as
        // the SERWIS format for 05, must come from this byte and not from the card.
        o.czytnik.reader.statusOverride = std::uint8_t(status);
        QVERIFY(o.pokaz());
        polacz(o, automatycznie);
        QCOMPARE(linie(o), QStringList{"Czytnik wykryty na porcie COM1"} + dalej);
    }

    // portCzytnika is the port the reader answers on, 0 for none. numerPortu is the value
    // NumerPortu must hold afterwards, and tekstPo the text left in the port box.
    void wyszukanie_data()
    {
        QTest::addColumn<QList<int>>("porty");
        QTest::addColumn<int>("portCzytnika");
        QTest::addColumn<bool>("automatycznie");
        QTest::addColumn<QString>("tekstPortu"); // null: as the start left it
        QTest::addColumn<QStringList>("linie");
        QTest::addColumn<int>("numerPortu");
        QTest::addColumn<QString>("tekstPo");
        // Default-constructed and so null, which polacz() tells apart from an empty text.
        const QString bez;
        // The message names COM1 - COM9 although the system has just ports 1 and 2.
        QTest::newRow("automatycznie, brak czytnika")
            << QList<int>{1, 2} << 0 << true << bez
            << QStringList{"Przeszukano porty COM1 - COM9", "BRAK PODŁACZONEGO CZYTNIKA"} << 0
            << "COM 1";
        QTest::newRow("ręcznie, brak portów")
            << QList<int>{} << 0 << false << bez << QStringList{"BRAK WOLNYCH COM-ÓW W SYSTEMIE"}
            << 0 << "";
        // The reader is on COM 1, but a manual connection does not fall back to it: the chosen
        // port alone counts.
        QTest::newRow("ręcznie, COM 3 bez czytnika")
            << QList<int>{1, 3} << 1 << false << "COM 3"
            << QStringList{"NA PORCIE COM 3 BRAK PODŁACZONEGO CZYTNIKA"} << 0 << "COM 3";
        // A port typed in that the system does not have: the reason follows the lines.
        QTest::newRow("ręcznie, COM 5 którego nie ma")
            << QList<int>{1, 3} << 1 << false << "COM 5"
            << QStringList{"NA PORCIE COM 5 BRAK PODŁACZONEGO CZYTNIKA",
                           "COM5: nie ma takiego urządzenia"}
            << 0 << "COM 5";
        QTest::newRow("ręcznie, za krótki tekst")
            << QList<int>{1} << 1 << false << "C1"
            << QStringList{"NA PORCIE C1 BRAK PODŁACZONEGO CZYTNIKA"} << 0 << "C1";
        // The message repeats the typed text as it stands, and unlike for COM 5 no reason line
        // follows.
        QTest::newRow("ręcznie, piąty znak nie cyfrą")
            << QList<int>{1} << 1 << false << "COM x1"
            << QStringList{"NA PORCIE COM x1 BRAK PODŁACZONEGO CZYTNIKA"} << 0 << "COM x1";
        QTest::newRow("automatycznie, porty 2 i 4, czytnik na 4")
            << QList<int>{2, 4} << 4 << true << bez
            << QStringList{"Czytnik wykryty na porcie COM4", "W czytniku karta klienta"} << 4
            << "COM 4";
        // The same ports and reader as in the row above, but a manual connection leaves NumerPortu
        // at 0 where the automatic one stores 4.
        QTest::newRow("ręcznie, czytnik na 4")
            << QList<int>{2, 4} << 4 << false << "COM 4"
            << QStringList{"Czytnik wykryty na porcie COM4", "W czytniku karta klienta"} << 0
            << "COM 4";
    }
    void wyszukanie()
    {
        QFETCH(QList<int>, porty);
        QFETCH(int, portCzytnika);
        QFETCH(bool, automatycznie);
        QFETCH(QString, tekstPortu);
        OknoTestowe o(zbior(porty), std::uint8_t(portCzytnika),
                      VirtualReader::sampleCustomerCard());
        QVERIFY(o.pokaz());
        NumerPortu = 7; // the command forgets any remembered port first
        polacz(o, automatycznie, tekstPortu);
        QTEST(linie(o), "linie");
        // QTEST needs the value in the column's own type, hence the cast to int.
        QTEST(int(NumerPortu), "numerPortu");
        auto* cb = o.el<QComboBox>("cbPort");
        QTEST(cb->currentText(), "tekstPo");
        QVERIFY(cb->isEnabled()); // enabled again after an automatic search
        // A wait cursor set during the search must be gone by now, also when no reader was found.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void recznieWpisanyPortSpozaListy()
    {
        OknoTestowe o({1}, 6, VirtualReader::sampleCustomerCard());
        // Set after the window was constructed with port 1 alone, so its list lacks COM 6 and
        // polacz() has to type the text.
        o.czytnik.link.setPorts({1, 6}); // appeared after the start
        QVERIFY(o.pokaz());
        polacz(o, false, "COM 6");
        QCOMPARE(linie(o),
                 (QStringList{"Czytnik wykryty na porcie COM6", "W czytniku karta klienta"}));
        QCOMPARE(NumerPortu, std::uint8_t(0));
        auto* cb = o.el<QComboBox>("cbPort");
        // An editable combo box by default adds its text to the list on Return; the count below
        // shows that this one does not.
        QTest::keyClick(cb->lineEdit(), Qt::Key_Return);
        QCOMPARE(cb->count(), 1); // typed, tried, not added to the list
        QCOMPARE(cb->currentText(), QStringLiteral("COM 6"));
    }

    // The automatic search goes beyond the list: it finds and remembers port 6, which the port box
    // does not offer.
    void automatyczniePortSpozaListyNieZaznaczaWpisu()
    {
        OknoTestowe o({1}, 6, VirtualReader::sampleCustomerCard());
        o.czytnik.link.setPorts({1, 6});
        QVERIFY(o.pokaz());
        polacz(o, true);
        QCOMPARE(linie(o).first(), QStringLiteral("Czytnik wykryty na porcie COM6"));
        QCOMPARE(NumerPortu, std::uint8_t(6));
        // No entry stands for COM 6, so the selection is cleared instead of staying on COM 1,
        // where there is no reader.
        QCOMPARE(o.el<QComboBox>("cbPort")->currentIndex(), -1);
    }
};

QTEST_MAIN(TestPolacz)
#include "tst_polacz.moc"
