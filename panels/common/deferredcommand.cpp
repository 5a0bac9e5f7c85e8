/*
 * Records requests as pending flags on named kinds, indexed by the id add() returns. serve() and
 * serveOne() later clear each flag and run its command in id order. requestAtClick refuses to
 * record anything on a closed port.
 */
#include "panels/common/deferredcommand.h"

#include "panels/common/panelbase.h"
#include "panels/common/portguard.h"

namespace xw {

int DeferredCommands::add(const QString &name, Command command)
{
    m_kinds.append(Kind{name, std::move(command), false});
    // Kinds are only appended, never removed, so each id stays the kind's index.
    return int(m_kinds.size()) - 1;
}

void DeferredCommands::request(int id)
{
    if (id >= 0 && id < m_kinds.size())
        m_kinds[id].pending = true;
}

bool DeferredCommands::requestAtClick(int id)
{
    if (m_panel && refuseOnClosedPort(*m_panel))
        return false;
    request(id);
    return true;
}

bool DeferredCommands::pending(int id) const
{
    return id >= 0 && id < m_kinds.size() && m_kinds[id].pending;
}

bool DeferredCommands::anyPending() const
{
    for (const Kind &k : m_kinds)
        if (k.pending)
            return true;
    return false;
}

void DeferredCommands::clear(int id)
{
    if (id >= 0 && id < m_kinds.size())
        m_kinds[id].pending = false;
}

void DeferredCommands::dropAll()
{
    for (Kind &k : m_kinds)
        k.pending = false;
}

QString DeferredCommands::name(int id) const
{
    return id >= 0 && id < m_kinds.size() ? m_kinds[id].name : QString();
}

bool DeferredCommands::serveOne(int id)
{
    if (!pending(id))
        return false;
    // Cleared first: a click during the command's own wait is a new request.
    m_kinds[id].pending = false;
    if (m_kinds[id].command)
        m_kinds[id].command();
    return true;
}

void DeferredCommands::serve(const std::function<bool()> &stop)
{
    // The flag is read afresh on each pass. A kind with a higher id that is requested during an
    // earlier command runs in this same serve; one with a lower id waits for the next serve.
    for (int id = 0; id < m_kinds.size(); ++id) {
        if (!m_kinds[id].pending)
            continue;
        if (stop && stop())
            return;
        serveOne(id);
    }
}

} // namespace xw
