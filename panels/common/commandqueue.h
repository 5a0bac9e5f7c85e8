#pragma once
// One command at a time per panel. A panel's poll tick and its command
// handlers each run many exchanges with waits in between; the user can click
// during those waits. CommandQueue keeps them apart: a command clicked while
// the tick or another command runs is queued and runs when that one has
// ended, so echoes and dumps never mix and a tick never wipes a command's
// reply; a poll tick that finds anything running is skipped (never queued).
//
// It also holds the rule for commands on a closed port: nothing is sent and
// the debug box says so.
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

namespace xw {

class PanelBase;

inline const QString kPortClosedText = QStringLiteral("串口未打开，命令未发送！");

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

// True when the port is open; otherwise Text4 := kPortClosedText and false:
// the command sends nothing.
bool portOpenForCommand(PanelBase &panel);

} // namespace xw
