/*
 * Passes each box and file chooser on to the wrapped prompts while a scope guard keeps an arrow on
 * top of the override cursor, if one is set. The guard goes after the answer has come back, which
 * uncovers the hourglass again.
 */
#include "zwyklykursor.h"

#include <QApplication>
#include <QCursor>

namespace {

// Puts the arrow over the hourglass for one box, only when an hourglass is showing.
class Strzalka
{
public:
    Strzalka() : m_aktywna(QApplication::overrideCursor() != nullptr)
    {
        if (m_aktywna)
            QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~Strzalka()
    {
        if (m_aktywna)
            QApplication::restoreOverrideCursor();
    }
    // A copy would pop the cursor stack a second time and take the hourglass off early.
    Strzalka(const Strzalka&) = delete;
    Strzalka& operator=(const Strzalka&) = delete;

private:
    bool m_aktywna;
};

} // namespace

Prompts::Answer ZwyklyKursor::message(const QString& caption, const QString& text, Icon icon,
                                      Buttons buttons, const QString& informative)
{
    const Strzalka strzalka;
    return m_wlasciwe.message(caption, text, icon, buttons, informative);
}

QString ZwyklyKursor::openFile(const QString& title, const QString& filter,
                               const QString& startFolder)
{
    const Strzalka strzalka;
    return m_wlasciwe.openFile(title, filter, startFolder);
}
