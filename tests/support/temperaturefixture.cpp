#include "support/temperaturefixture.h"

#include <QApplication>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeWidget>

#include "panels/common/calkit.h"
#include "panels/common/panelbase.h"
#include "shell/frmcomm.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

namespace xw {
void registerTemperaturePanels();
}

namespace xw::test {

void prepareTemperatureTests()
{
    QStandardPaths::setTestModeEnabled(true);
    setCalibrationTrailer(hexBytes("12 34"));
    registerTemperaturePanels();
}

QWidget *openFromMainWindow(const QString &modelCode)
{
    frmComm *main = frmComm::instance();
    main->show();
    main->addModuleRow(1, modelCode, 0, 0);
    main->LV_ItemClick(main->LV->topLevelItem(main->LV->topLevelItemCount() - 1));
    main->Command4->click();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<PanelBase *>(w))
            return w;
    return nullptr;
}

void closeMainWindow()
{
    closeAllButMain();
    frmComm::destroyInstance();
}

} // namespace xw::test
