#include "support/collectorfixture.h"

#include <QApplication>
#include <QStandardPaths>

#include "panels/collector/registercollector.h"
#include "panels/common/calkit.h"
#include "panels/common/panelbase.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

namespace xw::test {

void prepareCollectorTests()
{
    QStandardPaths::setTestModeEnabled(true);
    setCalibrationTrailer(hexBytes("12 34"));
    registerCollectorPanels();
}

void closePanels()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<PanelBase *>(w))
            w->close();
    settle();
}

} // namespace xw::test
