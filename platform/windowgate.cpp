#include "platform/windowgate.h"

#include <QEvent>

namespace xw {

WindowGate &WindowGate::instance()
{
    static WindowGate gate;
    return gate;
}

void WindowGate::setMainWindow(QWidget *main)
{
    m_main = main;
    apply();
}

void WindowGate::hold(QWidget *window)
{
    if (!window || m_holders.contains(window))
        return;
    m_holders.insert(window);
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this](QObject *o) {
        m_holders.remove(o);
        apply();
    });
    apply();
}

void WindowGate::release(QWidget *window)
{
    if (!m_holders.remove(window))
        return;
    window->removeEventFilter(this);
    disconnect(window, &QObject::destroyed, this, nullptr);
    apply();
}

bool WindowGate::eventFilter(QObject *watched, QEvent *event)
{
    // A holder hidden by any means (closed, hidden, unloaded) lets the main
    // window go. A Close event may still be ignored, so only Hide counts.
    if (event->type() == QEvent::Hide) {
        if (auto *w = qobject_cast<QWidget *>(watched); w && m_holders.contains(w))
            release(w);
    }
    return QObject::eventFilter(watched, event);
}

void WindowGate::apply()
{
    if (m_main)
        m_main->setEnabled(m_holders.isEmpty());
}

} // namespace xw
