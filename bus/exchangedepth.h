#pragma once

#include <QObject>
#include <QPointer>

#include "bus/bus.h"

namespace xw {

// Keeps a window alive while any of its exchanges is on the stack.
//
// A window's handler waits for its bus reply in a nested event loop, so the
// window may be closed meanwhile. Deleting it then would pull the controls
// from under the handler that is still running. The window counts its
// handlers (Scope) or exchanges (exchange()) in flight here; when it is
// closed (close()) it is deleted later at once if nothing is in flight, else
// when the last of them returns.
class ExchangeDepth {
public:
    explicit ExchangeDepth(QObject *owner) : m_owner(owner) {}
    ExchangeDepth(const ExchangeDepth &) = delete;
    ExchangeDepth &operator=(const ExchangeDepth &) = delete;

    // Counts one handler (or exchange) in flight for as long as it lives.
    // Safe when the owner has been deleted meanwhile.
    class Scope {
    public:
        explicit Scope(ExchangeDepth &depth);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        ExchangeDepth *m_depth;
        QPointer<QObject> m_owner;
    };

    // Runs one exchange owned by the owner, counted while it waits.
    Reply exchange(Exchange ex);

    // Whether a handler or exchange of the owner is in flight.
    bool busy() const { return m_depth > 0; }
    // Whether close() has been called.
    bool closed() const { return m_closed; }
    // The owner was closed: delete it later, now if nothing is in flight,
    // else after the last handler or exchange in flight has returned.
    void close();

private:
    void scheduleDelete();
    QPointer<QObject> m_owner;
    int m_depth = 0;
    bool m_closed = false;
    bool m_deleteScheduled = false;
};

} // namespace xw
