#pragma once

#include <QElapsedTimer>
#include <QObject>

class QProgressBar;

// The window's progress bar `pb` as the card routines drive it: shown from position 0, moved
// on one step of 10 at a time (past its end it starts again from the beginning, like a stepping
// progress control), hidden at the end.
class PasekPostepu : public QObject
{
    Q_OBJECT

public:
    explicit PasekPostepu(QProgressBar& pb, QObject* parent = nullptr);

    void pokaz();
    void przesun();
    void ukryj();

private:
    QProgressBar& m_pb;
    QElapsedTimer m_odswiezenie;
};
