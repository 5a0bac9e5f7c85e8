#pragma once
// One command at a time per panel. A panel's poll tick and its command
// handlers each run many exchanges with waits in between; the user can click
// during those waits. CommandQueue keeps them apart: a command clicked while
// the tick or another command runs is queued and runs when that one has
// ended, so echoes and dumps never mix and a tick never wipes a command's
// reply; a poll tick that finds anything running is skipped (never queued).
//
// Commands on a closed port: see portguard.h.
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

#include "panels/common/portguard.h"

namespace xw {

class PanelBase;

class CommandQueue {
public:
    explicit CommandQueue(PanelBase *panel) : m_panel(panel) {}

    // Runs the command now, or after the running tick or command.
    void run(std::function<void()> command);
    // Runs the poll tick now when nothing runs; false (nothing done) otherwise.
    bool tick(const std::function<void()> &tick);
    bool busy() const { return m_busy; }
    int pending() const { return int(m_pending.size()); }

private:
    bool runOne(const std::function<void()> &f); // false: the panel is gone
    void drain();
    QPointer<PanelBase> m_panel;
    bool m_busy = false;
    QList<std::function<void()>> m_pending;
};


} // namespace xw
