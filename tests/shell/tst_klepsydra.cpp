// The hourglass of an operation and the operator's input around it, with mouse and key events
// that come in through the window system (QTest's QWindow overloads), as a real click does:
// input given while the operation runs is dropped, and the first click after the operation's
// box has closed reaches the field it was meant for.
#include "customer/karta/plikklienta.h"
#include "czytniktestowy.h"
#include "link/wrappers/forwardinglink.h"
#include "platform/widgets/qtprompts.h"
#include "shell/tfglowna.h"
#include "shell/zwyklykursor.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// A press or click at the centre of `w`, entering through its window.
QPoint wOknie(const QWidget* w)
{
    return w->mapTo(w->window(), w->rect().center());
}

void kliknij(QWidget* w)
{
    QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, wOknie(w));
}

// A click as X11 delivers it to a window that is not the active one: the press and the
// release arrive, and the window becomes the active one after them (xcb asks for the
// activation on the press; without a window manager nothing else activates the window). The
// offscreen platform leaves the activation out, so it is asked for here.
void kliknijJakX11(QWidget* w)
{
    QWindow* okno = w->window()->windowHandle();
    const bool aktywne = okno->isActive();
    QTest::mouseClick(okno, Qt::LeftButton, {}, wOknie(w));
    if (!aktywne) {
        okno->requestActivate();
        QCoreApplication::processEvents();
    }
}

// Digits typed into the window, entering through the window system.
void pisz(QWindow* okno, const char* cyfry)
{
    for (const char* c = cyfry; *c != 0; ++c)
        QTest::keyClick(okno, *c);
}

// Closes the next box of Qt's, as soon as it is up, with a click on its button.
void zamknijOknoKlikiem()
{
    auto* sprawdzaj = new QTimer;
    QObject::connect(sprawdzaj, &QTimer::timeout, sprawdzaj, [sprawdzaj] {
        auto* pudelko = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pudelko || !pudelko->isVisible())
            return;
        sprawdzaj->stop();
        sprawdzaj->deleteLater();
        kliknij(pudelko->buttons().first());
    });
    sprawdzaj->start(10);
}

// A link that runs `przed` before each reader command: the moment inside an operation at which
// a test gives its input.
class LaczeZWejsciem : public ForwardingLink
{
public:
    using ForwardingLink::ForwardingLink;
    [[nodiscard]] KodBledu RSSequenceMervo(std::uint8_t command, std::uint8_t replyLen,
                                           std::uint8_t sendLen, std::uint8_t reply2Len,
                                           Buffer& reply, Buffer& reply2,
                                           const Buffer& send) override
    {
        if (przed)
            przed();
        return ForwardingLink::RSSequenceMervo(command, replyLen, sendLen, reply2Len, reply, reply2,
                                               send);
    }
    std::function<void()> przed;
};

// The window with Qt's real boxes (the arrow over them, as the program has it), on the
// customer page, the data file in a fresh folder, an empty reader on COM1.
struct Stanowisko
{
    Stanowisko()
    {
        okno = std::make_unique<TfGlowna>(lacze, prompts);
        qt.setParent(okno.get());
        NazwaPlikuKlienta = katalog.filePath("klient.txt");
        okno->show();
        okno->activateWindow();
        if (!QTest::qWaitForWindowActive(okno.get()))
            qFatal("window not active");
        numer()->setText(QStringLiteral("1234"));
        nazwa()->setText(QStringLiteral("JAN"));
        numer()->setFocus(Qt::OtherFocusReason);
    }
    ~Stanowisko() { okno->close(); }

    [[nodiscard]] QLineEdit* numer() const { return el<QLineEdit>("seNumerKarty"); }
    [[nodiscard]] QLineEdit* nazwa() const { return el<QLineEdit>("eNazwaUz"); }
    template <class T = QWidget> [[nodiscard]] T* el(const char* n) const
    {
        return okno->findChild<T*>(QString::fromLatin1(n));
    }

    CzytnikTestowy czytnik;
    LaczeZWejsciem lacze{czytnik.link};
    QtPrompts qt;
    ZwyklyKursor prompts{qt};
    QTemporaryDir katalog;
    std::unique_ptr<TfGlowna> okno;
};

} // namespace

class TestKlepsydra : public QObject
{
    Q_OBJECT

private slots:
    void klikPoZamknieciuOkna_data()
    {
        QTest::addColumn<bool>("poczekaj");
        // The operator gives the window a moment after the box, or clicks at once.
        QTest::newRow("chwila po oknie") << true;
        QTest::newRow("zaraz po oknie") << false;
    }
    void klikPoZamknieciuOkna()
    {
        // "Zapis do pliku" ends with its box; closed by a click, the operator clicks the name
        // field and types: the click moves the focus there, and the card number stays.
        QFETCH(bool, poczekaj);
        Stanowisko s;
        QLineEdit* nazwa = s.nazwa();

        zamknijOknoKlikiem();
        kliknij(s.el<QPushButton>("BitBtn1"));
        QVERIFY(QFile::exists(NazwaPlikuKlienta));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        if (poczekaj)
            QTest::qWait(50);

        kliknijJakX11(nazwa);
        QTRY_COMPARE(QApplication::focusWidget(), nazwa);
        pisz(s.okno->windowHandle(), "55");
        QCOMPARE(nazwa->text(), QStringLiteral("JAN55"));
        QCOMPARE(s.numer()->text(), QStringLiteral("1234"));
    }

    void wejscieWTrakcieOperacjiPominiete()
    {
        // While the operation runs and no box is up, a click on the name field and keys go
        // nowhere: not now, and not queued for when the operation has ended. The box of the
        // operation still takes its click.
        Stanowisko s;
        QLineEdit* nazwa = s.nazwa();

        // The reader answers at once: the input is given from inside the card check's
        // first reader call, while the hourglass shows and before any box.
        bool dano = false;
        s.lacze.przed = [&] {
            if (dano)
                return;
            dano = true;
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            QVERIFY(QApplication::overrideCursor() != nullptr);
            QWindow* okno = s.okno->windowHandle();
            QTest::mouseClick(okno, Qt::LeftButton, {}, wOknie(nazwa));
            pisz(okno, "77");
        };
        zamknijOknoKlikiem();
        kliknij(s.el<QPushButton>("bOdczytKarta1"));
        QVERIFY(dano);
        QTest::qWait(50);

        QCOMPARE(nazwa->text(), QStringLiteral("JAN"));
        QCOMPARE(s.numer()->text(), QStringLiteral("1234"));
        QVERIFY(QApplication::focusWidget() != nazwa);
    }
};

QTEST_MAIN(TestKlepsydra)
#include "tst_klepsydra.moc"
