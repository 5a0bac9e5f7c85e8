/*
 * Sets up the special-purpose panel tests: test settings, the 12 34 calibration trailer and the
 * special panels registered. It also gives a short wait for an idle bus and a lookup of a visible
 * top-level window by object name.
 */
#include "support/specialfixture.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include "bus/bus.h"

#include "panels/common/calkit.h"
#include "panels/special/registerspecial.h"
#include "support/simfixture.h"

namespace xw::test {

void prepareSpecialTests()
{
    QStandardPaths::setTestModeEnabled(true);
    setCalibrationTrailer(hexBytes("12 34"));
    registerSpecialPanels();
}

bool busSettled()
{
    // The 5 s ceiling here is much shorter than kWaitCeilingMs. False means the bus was still busy
    // when it ran out.
    return QTest::qWaitFor([] { return Bus::instance().idle(); }, 5000);
}

QWidget *visibleWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

} // namespace xw::test
