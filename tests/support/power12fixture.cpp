#include "support/power12fixture.h"

#include <QApplication>
#include <QStandardPaths>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include "panels/common/calkit.h"
#include "panels/common/panelregistry.h"
#include "panels/power12/power12panel.h"
#include "panels/power12/registerpower12.h"
#include "bus/bus.h"
#include "bus/module1.h"
#include "shell/frmcomm.h"
#include "support/collectorfixture.h"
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

void Power12Suite::initTestCase()
{
    preparePower12Tests();
}

void Power12Suite::init()
{
    fx = std::make_unique<SimFixture>();
    QVERIFY2(fx->start(), qPrintable(fx->error()));
    fx->sim.addModule(1);
    M1().modAddress = QStringLiteral("1");
    setUpModule();
}

void Power12Suite::cleanup()
{
    closePanels();
    Bus::instance().setTimeScale(1.0);
    fx.reset();
}

void Power12Suite::checkOpenedFromMainWindow(const QString &model, const QString &panel)
{
    power12::Power12Panel *p = testFromMainWindow(model);
    frmComm *main = frmComm::instance();
    QVERIFY(p);
    QCOMPARE(p->objectName(), panel);
    QCOMPARE(M1().ModelCode, model);
    QVERIFY(!main->isEnabled());
    QVERIFY(p->Timer1->isEnabled());
    QPointer<power12::Power12Panel> guard(p);
    p->close();
    QVERIFY(main->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
    frmComm::destroyInstance();
}

} // namespace xw::test
