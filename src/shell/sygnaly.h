#pragma once

#include "platform/core/prompts.h"

#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;
class QWidget;

// SIGINT, SIGTERM and SIGHUP in the editor. The handler only notes the signal (the first one's
// number, a count) and writes a byte into a pipe; the event loop reads it. Signalled while no
// operation runs, the window closes as its close button closes it. Signalled during an
// operation (the hourglass shows), the operation goes on: a card write finishes its writes and
// its read-back, and the window's handler then closes the window itself (zakoncz) instead of
// showing its result boxes or saving the page, writing one line on standard error with what it
// finished; a box shown meanwhile is answered No and closed, and no further box is shown
// (BezOkienPoSygnale). A second signal ends the program at once, by the signal.
class Sygnaly : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers (one set per process) and listens on the event loop. `okno`: the
    // window to close. `koniec` ends the program with an exit code (QCoreApplication::exit
    // unless given).
    explicit Sygnaly(QWidget& okno, std::function<void(int)> koniec = {});
    ~Sygnaly() override;
    Sygnaly(const Sygnaly&) = delete;
    Sygnaly& operator=(const Sygnaly&) = delete;

    // The first signal received; 0 while none has.
    [[nodiscard]] static int odebrany();
    // Forgets the signals received, as if none had come: for a test's next case.
    static void zapomnij();
    // "sygnał SIGTERM".
    [[nodiscard]] static QString nazwa(int sygnal);

    // The end after a signal: one line on standard error, "mervo-edytor: sygnał SIGTERM –
    // `co`; okno zamknięte", the window closed, the program ended with 128 and the signal's
    // number. Once only; nothing while no signal has come. True when a signal had come.
    bool zakoncz(const QString& co);

private:
    void odczytaj();
    // After a signal: the operation under way done, or this tried again shortly.
    void poOperacji();

    QWidget& m_okno;
    std::function<void(int)> m_koniec;
    QSocketNotifier* m_notifier = nullptr;
    bool m_zakonczone = false;
};

// Prompts that show nothing once a signal has come: a question is answered No, a message
// taken as read, the file chooser cancelled. Until then every box goes to the prompts wrapped.
class BezOkienPoSygnale : public Prompts
{
public:
    explicit BezOkienPoSygnale(Prompts& wlasciwe) : m_wlasciwe(wlasciwe) {}

    Answer message(const QString& caption, const QString& text, Icon icon,
                   Buttons buttons = Buttons::Ok, const QString& informative = {}) override;
    QString openFile(const QString& title, const QString& filter,
                     const QString& startFolder) override;

private:
    Prompts& m_wlasciwe;
};
