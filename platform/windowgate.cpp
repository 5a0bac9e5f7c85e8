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
    // A holder that is closed or hidden by any means lets the main window go.
    if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
        if (auto *w = qobject_cast<QWidget *>(watched); w && m_holders.contains(w)
            && (event->type() == QEvent::Close || !w->isVisible())) {
            // A Close event may still be ignored; Hide is final.
            if (event->type() == QEvent::Hide)
                release(w);
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowGate::apply()
{
    if (m_main)
        m_main->setEnabled(m_holders.isEmpty());
}

} // namespace xw
