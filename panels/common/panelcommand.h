#pragma once
// Keeping a panel's commands apart from its poll and from each other.
//
// A panel's handlers wait for their replies in nested event loops, so a click
// can arrive while the poll tick (or another command) of the same panel waits.
// CommandQueue runs a command at once when nothing of the panel runs, and
// otherwise holds it until the running handler has ended, so its echo and
// dump never mix with another exchange's and it never lands between the reads
// of one tick. Held commands are dropped when the panel closes.
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractButton;

namespace xw {

class PanelBase;

// Clears an option button, even one whose group would keep it selected.
void deselect(QAbstractButton *option);

// The text a command shows in Text4 instead of its echo when the port is
// closed: nothing was sent.
inline const QString kPortClosedText = QStringLiteral("串口未打开，命令未发送！");
// When the program's port is closed: writes kPortClosedText into Text4 and
// returns true (the caller sends nothing).
bool refuseOnClosedPort(PanelBase &panel);

class CommandQueue {
public:
    explicit CommandQueue(PanelBase *panel) : m_panel(panel) {}

    bool busy() const { return m_busy; }
    int held() const { return int(m_held.size()); }

    // Runs `command` now, or after the running handler when one is busy.
    void run(std::function<void()> command);

    // Marks a handler (the poll tick) as running for its lifetime; held
    // commands run when it ends. Check `entered()`: false when another
    // handler already runs (the tick should then start nothing).
    class Scope {
    public:
        explicit Scope(CommandQueue &queue);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        bool entered() const { return m_entered; }

    private:
        CommandQueue *m_queue;
        QPointer<PanelBase> m_panel;
        bool m_entered = false;
    };

private:
    void runHeld();
    QPointer<PanelBase> m_panel;
    bool m_busy = false;
    QList<std::function<void()>> m_held;
};

} // namespace xw
