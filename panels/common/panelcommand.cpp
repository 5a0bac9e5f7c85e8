/*
 * Helpers for panel commands: unchecking a radio option, refusing a command on a closed port, and
 * a queue running one command at a time. CommandQueue runs a command at once when idle, otherwise
 * holds it and replays held commands in click order after the running one. A Scope marks the queue
 * busy for a stretch of code and drains it on exit.
 */
#include "panels/common/panelcommand.h"

#include <QAbstractButton>

#include "bus/bus.h"
#include "panels/common/panelbase.h"

namespace xw {

void deselect(QAbstractButton *option)
{
    if (!option || !option->isChecked())
        return;
    // An auto-exclusive button that is checked cannot be unchecked, so exclusivity is lifted for
    // the uncheck and then restored.
    const bool exclusive = option->autoExclusive();
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(exclusive);
}

bool refuseOnClosedPort(PanelBase &panel)
{
    if (Bus::instance().port().portOpen())
        return false;
    panel.setDebugText(kPortClosedText);
    return true;
}

void CommandQueue::run(std::function<void()> command)
{
    if (m_busy) {
        m_held.append(std::move(command));
        return;
    }
    // The queue lives in the panel: once the panel is gone, touch nothing.
    QPointer<PanelBase> panel(m_panel);
    if (!panel || panel->closing())
        return;
    m_busy = true;
    // The command may close and delete the panel and this queue with it, so the QPointer is
    // checked before touching members.
    command();
    if (!panel)
        return;
    m_busy = false;
    runHeld();
}

void CommandQueue::runHeld()
{
    QPointer<PanelBase> panel(m_panel);
    while (panel && !panel->closing() && !m_busy && !m_held.isEmpty()) {
        std::function<void()> next = m_held.takeFirst();
        m_busy = true;
        next();
        if (!panel)
            return;
        m_busy = false;
    }
    // Commands still held when the panel closes are dropped.
    if (panel && panel->closing())
        m_held.clear();
}

CommandQueue::Scope::Scope(CommandQueue &queue) : m_queue(&queue), m_panel(queue.m_panel)
{
    // A Scope opened while the queue is busy does nothing, so only the outermost one clears busy
    // and runs the held commands.
    if (queue.m_busy)
        return;
    queue.m_busy = true;
    m_entered = true;
}

CommandQueue::Scope::~Scope()
{
    if (!m_entered || !m_panel)
        return;
    m_queue->m_busy = false;
    m_queue->runHeld();
}

} // namespace xw
