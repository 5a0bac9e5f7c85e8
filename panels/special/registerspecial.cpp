/*
 * Maps four module names to factories in the shared PanelRegistry. Each factory builds a fresh
 * panel on request. DQABY8 and DQAFI6 share the AlarmPanel class and differ only in the
 * AlarmDescription they pass to it.
 */
#include "panels/special/registerspecial.h"

#include "panels/common/panelregistry.h"
#include "panels/special/alarmpanel.h"
#include "panels/special/dqala3panel.h"
#include "panels/special/dqamy1panel.h"

namespace xw {

// Registers this family's panels with the dispatch registry.
void registerSpecialPanels()
{
    PanelRegistry &r = PanelRegistry::instance();
    r.add(QStringLiteral("DQALA3"), [] { return new special::Dqala3Panel; });
    r.add(QStringLiteral("DQAMY1"), [] { return new special::Dqamy1Panel; });
    r.add(QStringLiteral("DQABY8"), [] { return new special::AlarmPanel(special::AlarmDescription::qaby8()); });
    r.add(QStringLiteral("DQAFI6"), [] { return new special::AlarmPanel(special::AlarmDescription::qafi6()); });
}

} // namespace xw
