// Every button of every device panel, in debug mode, without answers: with
// the port closed and with a module that stays silent.
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "bus/bus.h"
#include "panels/common/panelbase.h"
#include "panels/common/panelregistry.h"
#include "platform/paneltimer.h"
#include "shell/dispatch.h"
#include "sim/population.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;

class TestButtons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareWholeProgram(); }

    // Every button of every panel in debug mode, with the port closed and with
    // a module that never answers: nothing goes on the wire while the port is
    // closed, nothing is left waiting, the panel stays usable and its closing
    // gives the main window back.
    void everyButtonWithoutAnswers_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("portClosed");
        QSet<QString> seen;
        QList<QPair<QString, QString>> panels;
        for (const DispatchRow &row : dispatchTable())
            if (!seen.contains(row.panel)) {
                seen.insert(row.panel);
                panels.append({row.codes.first(), row.panel});
            }
        panels.append({QStringLiteral("QAXX99"), fallbackPanel()});
        for (const auto &[code, panel] : panels) {
            QTest::newRow(qPrintable(panel + " port closed")) << code << panel << true;
            QTest::newRow(qPrintable(panel + " silent module")) << code << panel << false;
        }
    }

    void everyButtonWithoutAnswers()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        QFETCH(bool, portClosed);
        test::SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        sim::populateModule(fx.sim, 1, code, 250, 5);
        QWidget *opened = test::openFromMainWindow(code);
        QVERIFY(opened);
        QPointer<PanelBase> p = qobject_cast<PanelBase *>(opened);
        QVERIFY(p);
        p->Timer1->setEnabled(false);
        if (auto *debug = p->findChild<QRadioButton *>(QStringLiteral("Option1")); debug && debug->isEnabled())
            debug->click();
        SerialPort &port = Bus::instance().port();
        Bus::instance().setTimeScale(0.01); // the limits of a silent module go by quickly
        if (portClosed)
            port.setPortOpen(false);
        else
            fx.sim.setStandingFault(1, sim::Fault::silence());
        fx.sim.clearLog();
        int clicked = 0;
        for (QPushButton *b : p->findChildren<QPushButton *>()) {
            if (!p)
                break; // a button closed the panel
            if (!b->isEnabled() || !b->isVisibleTo(p))
                continue;
            ++clicked;
            b->click();
            test::settle();
            if (portClosed && port.portOpen()) {
                port.setPortOpen(false); // a port button: the next command finds it closed again
                fx.sim.clearLog();
                continue;
            }
            if (portClosed)
                QVERIFY2(fx.sim.requests().isEmpty(),
                         qPrintable(b->objectName() + ": " + fx.requestsHex().join(", ")));
        }
        QVERIFY(clicked > 0);
        QTRY_VERIFY(Bus::instance().idle());
        Bus::instance().setTimeScale(1.0);
        QVERIFY(p);
        p->close();
        test::settle();
        QVERIFY(test::mainWindowEnabled());
        test::dropMainWindow();
    }
};

QTEST_MAIN(TestButtons)
#include "tst_buttons.moc"
