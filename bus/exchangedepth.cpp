/*
 * Defers a closed owner's deletion until every exchange and handler it has in flight has returned,
 * and asks deleteLater at most once.
 */
#include "bus/exchangedepth.h"

namespace xw {

ExchangeDepth::Scope::Scope(ExchangeDepth &depth) : m_depth(&depth), m_owner(depth.m_owner)
{
    ++m_depth->m_depth;
}

ExchangeDepth::Scope::~Scope()
{
    // The owner (and the counter with it) may be gone by now.
    if (!m_owner)
        return;
    if (--m_depth->m_depth == 0 && m_depth->m_closed)
        m_depth->scheduleDelete();
}

Reply ExchangeDepth::exchange(Exchange ex)
{
    // Stamping the owner lets the bus's cancelOwner() drop or abandon this exchange.
    ex.owner = m_owner;
    Scope scope(*this);
    return Bus::instance().exchange(ex);
}

void ExchangeDepth::close()
{
    m_closed = true;
    if (m_depth == 0)
        scheduleDelete();
}

void ExchangeDepth::scheduleDelete()
{
    if (m_deleteScheduled || !m_owner)
        return;
    m_deleteScheduled = true;
    m_owner->deleteLater();
}

} // namespace xw
