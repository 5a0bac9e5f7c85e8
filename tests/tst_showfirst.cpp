// Every device panel is on screen before it reads the module: "测试" shows the
// window first and the load's reads follow, so no read's answer or limit is
// waited for before the technician sees the panel, whether the module answers
// or is silent. Closing the panel during its load reads sends nothing more.
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "bus/bus.h"
#include "panels/common/panelbase.h"
#include "shell/dispatch.h"
#include "shell/frmcomm.h"
#include "sim/population.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;
using namespace xw::test;

namespace {

PanelBase *visiblePanel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<PanelBase *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

class TestShowFirst : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWholeProgram(); }
    // A failed row leaves nothing open for the next one to see.
    void cleanup()
    {
        closePanelsAndMainWindow();
    }

    void shownBeforeTheFirstRead_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("answering");
        QStringList panels;
        for (const DispatchRow &row : dispatchTable()) {
            if (panels.contains(row.panel))
                continue;
            panels.append(row.panel);
            for (const bool answering : {true, false})
                QTest::addRow("%s %s", qPrintable(row.panel), answering ? "answering" : "silent")
                    << row.codes.first() << answering;
        }
    }
    void shownBeforeTheFirstRead()
    {
        QFETCH(QString, code);
        QFETCH(bool, answering);
        SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        if (answering)
            sim::populateModule(fx.sim, 1, code, 250, 5);

        frmComm::destroyInstance();
        frmComm *main = frmComm::instance();
        main->show();
        main->addModuleRow(1, code, 250, 5);
        main->LV_ItemClick(main->LV->topLevelItem(main->LV->topLevelItemCount() - 1));

        // Every request written from the click on: was the panel already visible?
        QList<bool> visibleAtWrite;
        QObject scope; // the connection ends with this function, however it ends
        connect(&Bus::instance(), &Bus::wrote, &scope,
                               [&] { visibleAtWrite.append(visiblePanel() != nullptr); });
        main->Command4->click();
        QPointer<PanelBase> panel = visiblePanel();
        QVERIFY2(panel, "no panel is visible when the click has returned");
        QVERIFY(!visibleAtWrite.contains(false));

        // Its load reads run now, after the window came up.
        QVERIFY(waitLoaded(panel));
        QVERIFY(!visibleAtWrite.contains(false));
        panel->close();
        QVERIFY(QTest::qWaitFor([&] { return Bus::instance().idle(); }, 120000));
        settle();
        dropMainWindow();
    }

    // A panel closed before or during its load reads ends them: nothing more
    // goes on the wire and nothing crashes.
    void closedDuringItsLoad_data()
    {
        QTest::addColumn<QString>("code");
        QStringList panels;
        for (const DispatchRow &row : dispatchTable()) {
            if (!panels.contains(row.panel)) {
                panels.append(row.panel);
                QTest::addRow("%s", qPrintable(row.panel)) << row.codes.first();
            }
        }
    }
    void closedDuringItsLoad()
    {
        QFETCH(QString, code);
        SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        fx.sim.addModule(2); // module 1 is silent
        QPointer<QWidget> panel = openFromMainWindow(code);
        QVERIFY(panel);
        // Close at the first request of its load (or at once when it reads nothing).
        int writes = 0;
        QObject scope;
        connect(&Bus::instance(), &Bus::wrote, &scope, [&] {
            if (++writes == 1 && panel)
                panel->close();
        });
        if (!qobject_cast<PanelBase *>(panel.data())->loadPending())
            panel->close();
        QVERIFY(QTest::qWaitFor([&] { return !panel || !panel->isVisible(); }, 120000));
        QVERIFY(QTest::qWaitFor([&] { return Bus::instance().idle(); }, 120000));
        QVERIFY2(writes <= 1, qPrintable(QString::number(writes)));
        settle();
        dropMainWindow();
    }
};

QTEST_MAIN(TestShowFirst)
#include "tst_showfirst.moc"
