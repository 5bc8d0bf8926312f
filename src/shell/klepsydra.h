#pragma once

#include <QApplication>
#include <QCursor>

// The hourglass for the length of one card or file operation. Operations nest (a card write
// reads back and saves), so each one pushes and pops its own override cursor.
class Klepsydra
{
public:
    Klepsydra() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~Klepsydra() { QApplication::restoreOverrideCursor(); }
    Klepsydra(const Klepsydra&) = delete;
    Klepsydra& operator=(const Klepsydra&) = delete;
};
