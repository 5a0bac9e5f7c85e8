/*
 * Implements PanelTimer, which stores the wanted interval and enabled flag; update() then starts
 * or stops a precise QTimer to match and forwards its timeout. The file also has the blocking and
 * event-loop pause helpers.
 */
#include "platform/paneltimer.h"

#include <QEventLoop>
#include <QThread>

namespace xw {

PanelTimer::PanelTimer(int intervalMs, bool enabled, QObject *parent)
    : QObject(parent), m_interval(intervalMs), m_enabled(enabled)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PanelTimer::timeout);
    update();
}

bool PanelTimer::setInterval(int ms)
{
    if (ms < 0 || ms > 65535)
        return false;
    m_interval = ms;
    update();
    return true;
}

void PanelTimer::setEnabled(bool on)
{
    m_enabled = on;
    update();
}

void PanelTimer::update()
{
    if (m_enabled && m_interval > 0) {
        // The timer restarts only when it is inactive or its interval changed, so re-enabling a
        // running timer does not reset its phase.
        if (!m_timer.isActive() || m_timer.interval() != m_interval)
            m_timer.start(m_interval);
    } else {
        m_timer.stop();
    }
}

void sleepMs(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

void pauseMs(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace xw
