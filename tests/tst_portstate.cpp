// The energy clear and the module reset of every family on a closed port:
// nothing goes on the wire, the debug box says so, and the commands whose
// last step opens the port when it is closed open it; a port button shows
// the port's real state throughout, whoever opened or closed it, and the mode
// options it disables while the port is closed follow the port the same way.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "bus/bus.h"
#include "panels/common/panelbase.h"
#include "panels/common/portguard.h"
#include "platform/paneltimer.h"
#include "shell/dispatch.h"
#include "sim/population.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;

class TestPortState : public QObject {
    Q_OBJECT

    // Starts the simulator with a module of the model code at address 1,
    // opens its panel as the technician does and waits for its load. Empty,
    // or what went wrong.
    static QString openLoaded(test::SimFixture &fx, const QString &code, const QString &panel, QPointer<PanelBase> &p)
    {
        if (!fx.start())
            return fx.error();
        sim::populateModule(fx.sim, 1, code, 250, 5);
        p = qobject_cast<PanelBase *>(test::openFromMainWindow(code));
        if (!p)
            return QStringLiteral("no panel opened");
        if (p->objectName() != panel)
            return p->objectName() + QStringLiteral(" opened");
        return test::waitLoaded(p) ? QString() : QStringLiteral("the load did not end");
    }

private slots:
    void initTestCase() { test::prepareWholeProgram(); }
    void cleanup()
    {
        test::closePanelsAndMainWindow();
    }

    void closedPort_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("reopens");
        QTest::addColumn<QString>("portButton"); // empty: the panel has none
        QTest::addColumn<bool>("deferred");      // flagged at the click, sent by the tick
        const auto row = [](const char *code, const char *panel, const char *button, bool reopens,
                            const char *portButton = "", bool deferred = false) {
            QTest::addRow("%s %s", panel, button) << code << panel << button << reopens << portButton << deferred;
        };
        // DC collectors and the alarm module.
        row("QAME11", "DQAME", "Command4", true, "Command30");
        row("QABI11", "DQAMA", "Command4", true, "Command16");
        row("QAMA11", "DQAMAD", "Command4", true, "Command16");
        row("QABY81", "DQABY8", "Command22", true);
        // Three-phase meters: energy clear, and the reset of DQAFO.
        row("QAFO34", "DQAFO", "Command4", true);
        row("QAFO34", "DQAFO", "Command8", true);
        row("QABY21", "DQABU4", "Command4", true);
        row("QAXX99", "DQAFYT", "Command4", true, "Command11");
        // Twelve-channel power and DC power panels: energy clear and reset.
        row("QADO81", "DQADO8", "Command4", true);
        row("HQADU4", "DQADU4", "Command4", true);
        row("HQADU4", "DQADU4", "Command8", true);
        row("QADO4A", "DQADO4A", "Command4", true);
        row("QADO4A", "DQADO4A", "Command8", true);
        row("QAGI4A", "DQAGI4A", "Command4", true);
        row("QAGI4A", "DQAGI4A", "Command8", true);
        row("QAGI81", "DQAGI8", "Command4", true);
        row("QALU41", "DQALU4", "Command4", true);
        row("QALU3H", "DQALU3H", "Command4", true);
        row("QALU3H", "DQALU3H", "Command8", true);
        row("QALI41", "DQALI4", "Command4", true, "Command11");
        // Single-circuit meters.
        row("QAKO11", "DQAKO", "Command4", true);
        row("QAKOH1", "DQAKOH", "Command4", true);
        row("QADI10", "DQADI", "Command4", true);
        // Safety monitors: the tick sends the requested clear.
        row("QAGAB4", "DQAGA", "Command4", true, "", true);
        row("QANI54", "DQANI", "Command4", true, "Command7", true);
        // AC collectors: their clear leaves the port as it is (and asks
        // nothing on a closed port).
        row("QADE11", "DQADE3", "Command5", false, "Command4");
        row("QAFA11", "DQAFA3", "Command5", false, "Command4");
    }

    void closedPort()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        QFETCH(QString, button);
        QFETCH(bool, reopens);
        QFETCH(QString, portButton);
        QFETCH(bool, deferred);
        test::SimFixture fx;
        QPointer<PanelBase> p;
        const QString opened = openLoaded(fx, code, panel, p);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        p->Timer1->setEnabled(false);
        auto *b = p->findChild<QPushButton *>(button);
        QVERIFY2(b, qPrintable(button));
        if (!b->isEnabled()) {
            if (auto *debug = p->findChild<QRadioButton *>(QStringLiteral("Option1")))
                debug->click();
        }
        QVERIFY(b->isEnabled());
        auto *toggle = portButton.isEmpty() ? nullptr : p->findChild<QPushButton *>(portButton);
        QVERIFY(portButton.isEmpty() || toggle);

        SerialPort &port = Bus::instance().port();
        if (deferred)
            b->click(); // the request is taken while the port is open
        port.setPortOpen(false);
        if (toggle)
            QCOMPARE(toggle->text(), QString("打开串口"));
        fx.sim.clearLog();
        fx.dialogs->clear();
        if (deferred)
            p->Timer1->fire();
        else
            b->click();
        test::settle();

        QVERIFY2(fx.sim.requests().isEmpty(), qPrintable(fx.requestsHex().join(", ")));
        QCOMPARE(p->Text4->toPlainText(), kPortClosedText);
        QVERIFY(fx.dialogs->shown.isEmpty());
        QCOMPARE(port.portOpen(), reopens);
        if (toggle)
            QCOMPARE(toggle->text(), QString(reopens ? "关闭串口" : "打开串口"));
        // The next click goes out.
        if (reopens && !deferred) {
            b->click();
            test::settle();
            QVERIFY(!fx.sim.requests().isEmpty());
        }
    }

    // Panels whose port button disables the mode options while the port is
    // closed, and whose energy clear opens the port again: closed through
    // the panel's own button in debug mode, the clear leaves the panel as
    // an open port wants it, with the mode options usable, so one click on
    // the read option polls again.
    void clearAfterPortButton_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("portButton");
        const auto row = [](const char *code, const char *panel, const char *portButton) {
            QTest::addRow("%s", panel) << code << panel << portButton;
        };
        row("QAME11", "DQAME", "Command30");
        row("QABI11", "DQAMA", "Command16");
        row("QAMA11", "DQAMAD", "Command16");
        row("QALI41", "DQALI4", "Command11");
    }

    void clearAfterPortButton()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        QFETCH(QString, portButton);
        test::SimFixture fx;
        QPointer<PanelBase> p;
        const QString opened = openLoaded(fx, code, panel, p);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        auto *clear = p->findChild<QPushButton *>(QStringLiteral("Command4"));
        auto *toggle = p->findChild<QPushButton *>(portButton);
        QVERIFY(clear && toggle);

        p->Option1->click();
        test::settle();
        QVERIFY(p->debugMode());
        QVERIFY(toggle->isEnabled());
        SerialPort &port = Bus::instance().port();
        toggle->click();
        test::settle();
        QVERIFY(p);
        QVERIFY(!port.portOpen());
        QCOMPARE(toggle->text(), QString("打开串口"));
        QVERIFY(p->debugMode());
        QVERIFY(!p->Option2->isEnabled()); // the read option waits for the port

        fx.sim.clearLog();
        QVERIFY(clear->isEnabled());
        clear->click();
        test::settle();
        QVERIFY2(fx.sim.requests().isEmpty(), qPrintable(fx.requestsHex().join(", ")));
        QCOMPARE(p->Text4->toPlainText(), kPortClosedText);
        QVERIFY(port.portOpen());
        QCOMPARE(toggle->text(), QString("关闭串口"));
        QVERIFY(p->Option1->isEnabled());
        QVERIFY(p->Option2->isEnabled());

        // One click on the read option, and the poll reads again.
        p->Option2->click();
        test::settle();
        QVERIFY(!p->debugMode());
        QVERIFY(p->Timer1->isEnabled());
        fx.sim.clearLog();
        p->Timer1->fire();
        test::settle();
        QVERIFY(!fx.sim.requests().isEmpty());
    }
};

QTEST_MAIN(TestPortState)
#include "tst_portstate.moc"
