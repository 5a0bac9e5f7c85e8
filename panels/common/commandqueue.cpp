#include "panels/common/commandqueue.h"

#include "bus/bus.h"
#include "panels/common/panelbase.h"

namespace xw {

bool CommandQueue::runOne(const std::function<void()> &f)
{
    // The queue is a member of the panel: once the panel is gone nothing of
    // it may be touched.
    QPointer<PanelBase> panel = m_panel;
    m_busy = true;
    f();
    if (!panel)
        return false;
    m_busy = false;
    return true;
}

void CommandQueue::run(std::function<void()> command)
{
    if (!m_panel || m_panel->closing())
        return;
    if (m_busy) {
        m_pending.append(std::move(command));
        return;
    }
    if (!runOne(command))
        return;
    drain();
}

void CommandQueue::drain()
{
    // Whatever was clicked meanwhile, in click order.
    while (!m_pending.isEmpty()) {
        if (m_panel->closing()) {
            m_pending.clear();
            return;
        }
        const std::function<void()> next = m_pending.takeFirst();
        if (!runOne(next))
            return;
    }
}

bool CommandQueue::tick(const std::function<void()> &tick)
{
    if (m_busy || !m_panel || m_panel->closing())
        return false;
    if (runOne(tick))
        drain();
    return true;
}

} // namespace xw
