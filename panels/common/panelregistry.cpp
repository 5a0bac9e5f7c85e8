/*
 * Keeps one process-wide map from panel name to factory; adding a name again replaces its factory,
 * since the hash insert overwrites.
 */
#include "panels/common/panelregistry.h"

namespace xw {

PanelRegistry &PanelRegistry::instance()
{
    static PanelRegistry registry;
    return registry;
}

void PanelRegistry::add(const QString &panel, Factory factory)
{
    m_factories.insert(panel, std::move(factory));
}

bool PanelRegistry::has(const QString &panel) const
{
    return m_factories.contains(panel);
}

QWidget *PanelRegistry::create(const QString &panel) const
{
    const auto it = m_factories.constFind(panel);
    // Each call runs the factory, so every successful create gives a new widget; an unknown name
    // gives nullptr and runs nothing.
    return it == m_factories.constEnd() ? nullptr : (*it)();
}

QStringList PanelRegistry::names() const
{
    // The names come in hash order, not in registration order.
    return m_factories.keys();
}

} // namespace xw
