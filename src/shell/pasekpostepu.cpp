#include "pasekpostepu.h"

#include <QProgressBar>

namespace {

constexpr int kKrokPaska = 10;
constexpr qint64 kOdstepOdswiezaniaMs = 50; // 20 frames a second

} // namespace

PasekPostepu::PasekPostepu(QProgressBar& pb, QObject* parent) : QObject(parent), m_pb(pb) {}

void PasekPostepu::pokaz()
{
    m_pb.setValue(m_pb.minimum());
    m_pb.show();
    m_odswiezenie.invalidate();
}

void PasekPostepu::przesun()
{
    // QProgressBar paints at once on every setValue(); the reader calls block the event loop,
    // so paint by hand instead, 20 frames a second: enough to see it move, far cheaper than a
    // paint per step.
    const int nowa = m_pb.value() + kKrokPaska;
    m_pb.setUpdatesEnabled(false);
    m_pb.setValue(nowa > m_pb.maximum() ? m_pb.minimum() : nowa);
    m_pb.setUpdatesEnabled(true);
    if (!m_odswiezenie.isValid() || m_odswiezenie.elapsed() >= kOdstepOdswiezaniaMs) {
        m_pb.repaint();
        m_odswiezenie.restart();
    }
}

void PasekPostepu::ukryj()
{
    m_pb.hide();
}
