#pragma once
#include <QObject>
#include <QTimer>

namespace xw {

// A window timer: enabled flag and interval in milliseconds, as the windows use
// them. An interval of 0 never fires (a zero-interval QTimer would spin).
// Intervals outside 0..65535 are refused and the previous one stays.
class PanelTimer : public QObject {
    Q_OBJECT
public:
    explicit PanelTimer(int intervalMs = 1000, bool enabled = false, QObject *parent = nullptr);

    int interval() const { return m_interval; }
    bool setInterval(int ms);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    // Whether the timer will actually fire (enabled and interval > 0).
    bool isRunning() const { return m_timer.isActive(); }
    // Fires one tick now, as if the interval had elapsed (tests).
    void fire() { emit timeout(); }

signals:
    void timeout();

private:
    void update();
    QTimer m_timer;
    int m_interval;
    bool m_enabled;
};

// Blocking pause of the calling thread. Only for pauses of a few
// milliseconds: the window thread uses pauseMs().
void sleepMs(int ms);

// A pause between two exchanges that keeps the event loop running: a nested
// event loop that a single-shot timer ends. Windows repaint, other timers
// tick and clicks are handled meanwhile, so the caller must expect its window
// to have been closed (or its mode changed) when the pause returns.
void pauseMs(int ms);

} // namespace xw
