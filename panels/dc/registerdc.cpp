/*
 * Fills the dispatch registry with one factory per panel name, five in all; each factory creates a
 * new panel window and returns it as a QWidget.
 */
#include "panels/common/panelregistry.h"
#include "panels/dc/dqabe1.h"
#include "panels/dc/dqaky1.h"
#include "panels/dc/dqame.h"
#include "panels/dc/isolateddc.h"

namespace xw {

// Registers this family's panels with the dispatch registry.
void registerDcPanels()
{
    PanelRegistry &r = PanelRegistry::instance();
    r.add(QStringLiteral("DQAKY1"), [] { return static_cast<QWidget *>(new Dqaky1); });
    // Both isolated forms use one class; each factory keeps the pointer to its description rather
    // than a copy.
    for (const dc::IsolatedDescription *d : {&dc::dqamaDescription(), &dc::dqamadDescription()})
        r.add(d->panel, [d] { return static_cast<QWidget *>(new dc::IsolatedDcPanel(*d)); });
    r.add(QStringLiteral("DQAME"), [] { return static_cast<QWidget *>(new dc::Dqame); });
    r.add(QStringLiteral("DQABE1"), [] { return static_cast<QWidget *>(new dc::Dqabe1); });
}

} // namespace xw
