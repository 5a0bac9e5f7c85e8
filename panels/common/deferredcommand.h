#pragma once
// DeferredCommand: a button only records a request; the panel's own poll tick
// sends the command after its reads, so a command never competes with the
// poll for the bus. Each panel adds its request kinds in the order it serves
// them and calls serve() (or serves single kinds) at the service points of its
// tick.
//
// A flag is cleared just before its command runs, so a click made during that
// command's wait is kept for the next tick. A request made while the poll
// timer is stopped waits for the first tick after polling resumes. Requests
// live as long as the panel; dropAll() forgets them (the panel closing).
#include <QList>
#include <QString>
#include <functional>

namespace xw {

class PanelBase;

class DeferredCommands {
public:
    using Command = std::function<void()>;

    // Adds a request kind; the order of add() is the order of service.
    // Returns its id for request()/pending().
    int add(const QString &name, Command command);

    void request(int id);            // records, sends nothing (the panel's own requests)
    // The button's click. On a closed port the request is refused at once:
    // the panel's Text4 shows the closed-port text and nothing is recorded,
    // so no tick later fails with a communication error for it. False then.
    // Needs the panel set with setPanel(); without one it is request().
    bool requestAtClick(int id);
    void setPanel(PanelBase *panel) { m_panel = panel; }
    bool pending(int id) const;
    bool anyPending() const;
    void clear(int id);
    void dropAll();
    QString name(int id) const;

    // Serves every pending request in order, each with its own exchange. Stops
    // before the next command when `stop` returns true (the panel closing, or
    // debug mode selected during a wait); what is left stays pending.
    void serve(const std::function<bool()> &stop = {});
    // Serves one kind if it is pending; true when its command ran.
    bool serveOne(int id);

private:
    struct Kind {
        QString name;
        Command command;
        bool pending = false;
    };
    QList<Kind> m_kinds;
    PanelBase *m_panel = nullptr; // the panel that owns these requests
};

} // namespace xw
