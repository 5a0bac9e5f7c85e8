// The DC acquisition and high-frequency panels open from the main window's
// "测试" for every one of their model codes, keep the main window disabled
// while open, and poll the selected module.
#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include "bus/bus.h"
#include "bus/module1.h"
#include "panels/common/panelbase.h"
#include "panels/common/panelregistry.h"
#include "shell/frmcomm.h"
#include "sim/dcmodules.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;

namespace {

// Returns the first visible top-level PanelBase that is not already closing, or null when none is
// shown; a click returns no panel, so the tests find the one it opened this way.
PanelBase *shownPanel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<PanelBase *>(w); p && p->isVisible() && !p->closing())
            return p;
    }
    return nullptr;
}

} // namespace

class TestDcDispatch : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

private slots:
    void initTestCase() { registerAllPanels(); }

    // Each test gets a fresh simulator and a newly created main window, so no disabled state from
    // an earlier row carries over.
    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        frmComm::destroyInstance();
        frmComm::instance()->show();
    }

    // Closes any panel still shown and lets pending events settle, then tears down the simulator
    // and main window and resets the shared M1() record so the next row starts from its defaults.
    void cleanup()
    {
        if (PanelBase *p = shownPanel())
            p->close();
        test::settle();
        fx.reset();
        frmComm::destroyInstance();
        M1().reset();
    }

    // Each row pairs a model code with the objectName of the panel that "测试" must open for it.
    void opens_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        for (const char *c : {"QAKY11", "QAKY21", "QAKY31", "QAGU11", "QAGU21", "QAGU31"})
            QTest::newRow(c) << c << "DQAKY1";
        for (const char *c : {"QABI17", "QABI11"})
            QTest::newRow(c) << c << "DQAMA";
        for (const char *c : {"QAMA3D", "QAMA2D", "QAMA1D", "QAMA31", "QAMA21", "QAMA11"})
            QTest::newRow(c) << c << "DQAMAD";
        for (const char *c : {"QAME20", "QAME10", "QAME30", "QAME31", "QAME11", "QAME21"})
            QTest::newRow(c) << c << "DQAME";
        for (const char *c : {"QABE11", "QABE12", "QABE13", "QABE14"})
            QTest::newRow(c) << c << "DQABE1";
    }
    void opens()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        sim::addDcCollector32(fx->sim, 3, code, 250, 5); // a module answering every read
        // The dispatch works from M1(), so its address, code and ranges are set to match the
        // simulated module at address 3.
        M1().modAddress = "3";
        M1().ModelCode = code;
        M1().Voltage = 250;
        M1().Current = 5;
        M1().ModuleSelected = 1;
        frmComm *main = frmComm::instance();
        main->Command4->click(); // "测试"
        PanelBase *p = shownPanel();
        QVERIFY(p);
        QCOMPARE(p->objectName(), panel);
        // The main window stays disabled while the panel is open.
        QVERIFY(!main->isEnabled());
        QVERIFY(p->Timer1->isEnabled());
        // With interval 0 the panel loads without waiting; the log is cleared afterwards, so only
        // this tick's requests are checked.
        p->Timer1->setInterval(0);
        QVERIFY(test::waitLoaded(p));
        fx->sim.clearLog();
        p->Timer1->fire();
        const QList<QByteArray> sent = fx->sim.requests();
        QVERIFY(!sent.isEmpty());
        // The first byte of every request is the module address, so each frame must go to module
        // 3.
        for (const QByteArray &r : sent)
            QCOMPARE(int(std::uint8_t(r.at(0))), 3);
        QCOMPARE(p->LabErr->text(), QString("0"));
        p->close();
        test::settle();
        // Closing the panel enables the main window again.
        QVERIFY(main->isEnabled());
    }
};

QTEST_MAIN(TestDcDispatch)
#include "tst_dcdispatch.moc"
