#include "support/power12fixture.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTreeWidget>

#include "panels/common/calkit.h"
#include "panels/common/panelregistry.h"
#include "panels/power12/power12panel.h"
#include "panels/power12/registerpower12.h"
#include "shell/frmcomm.h"
#include "support/simfixture.h"

namespace xw::test {

void preparePower12Tests()
{
    QStandardPaths::setTestModeEnabled(true);
    setCalibrationTrailer(hexBytes("12 34"));
    registerPower12Panels();
}

power12::Power12Panel *openPower12(const QString &panel)
{
    auto *p = qobject_cast<power12::Power12Panel *>(PanelRegistry::instance().create(panel));
    if (p)
        p->Timer1->setEnabled(false);
    return p;
}

power12::Power12Panel *testFromMainWindow(const QString &model)
{
    frmComm *main = frmComm::instance();
    main->show();
    main->addModuleRow(1, model, 220, 5);
    main->LV_ItemClick(main->LV->topLevelItem(main->LV->topLevelItemCount() - 1));
    main->Command4_Click();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<power12::Power12Panel *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

QList<std::uint16_t> registerRun(int count, std::uint16_t first)
{
    QList<std::uint16_t> out;
    for (int r = 0; r < count; ++r)
        out.append(std::uint16_t(first + r));
    return out;
}

} // namespace xw::test
