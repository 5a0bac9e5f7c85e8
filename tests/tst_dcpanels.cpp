// Rules that every panel of the DC collector family (DQAKY1, DQAMA, DQAMAD,
// DQAME, DQABE1) and of the single-circuit meter family (DQAKO, DQAKOH, DQADI)
// keeps, one table each: a button that only flags a request refuses at the
// click on a closed port; a mode chosen while a tick waits stops the tick; a
// port button never leaves the panel without a way to reopen the port; the
// ranges of 32768 and more show as the module holds them.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "bus/bus.h"
#include "bus/module1.h"
#include "panels/common/panelbase.h"
#include "panels/common/panelregistry.h"
#include "panels/common/portguard.h"
#include "platform/paneltimer.h"
#include "sim/population.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;

class TestDcPanels : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;
    QPointer<PanelBase> panel;

    // The panel for a module of that model at address 1 (ranges as given),
    // its own ticks stopped (the test fires them) and its load ended.
    PanelBase *open(const QString &name, const QString &model, int voltage = 250, int current = 5)
    {
        sim::populateModule(fx->sim, 1, model, 250, 5);
        fx->selectModule(1, voltage, current);
        M1().ModelCode = model;
        panel = qobject_cast<PanelBase *>(PanelRegistry::instance().create(name));
        if (!panel)
            return nullptr;
        panel->Timer1->setInterval(0);
        panel->show();
        if (!test::waitLoaded(panel))
            return nullptr;
        fx->sim.clearLog();
        return panel;
    }

    void click(const QString &name)
    {
        auto *b = panel->findChild<QAbstractButton *>(name);
        QVERIFY2(b, qPrintable(name));
        b->click();
    }

private slots:
    void initTestCase() { test::prepareWholeProgram(); }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
    }

    void cleanup()
    {
        if (panel)
            panel->close();
        QVERIFY(QTest::qWaitFor([&] { return !panel || !panel->handlerRunning(); }, 120000));
        test::settle();
        fx.reset();
        M1().reset();
    }

    void flagButtonsOnClosedPort_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("request"); // the start of what the tick sends for the flag
        QTest::newRow("DQAKY1 采样率设置") << "DQAKY1" << "QAGU21" << "Command11" << "01 06 00 EF";
        QTest::newRow("DQAKY1 采样率读取") << "DQAKY1" << "QAGU21" << "Command12" << "01 03 00 EF";
        QTest::newRow("DQAKO 继电器脉冲输出") << "DQAKO" << "QAKO11" << "Command9" << "01 06 01 30";
        QTest::newRow("DQAKOH 继电器脉冲输出") << "DQAKOH" << "QAKOH1" << "Command9" << "01 06 01 30";
        QTest::newRow("DQADI 继电器脉冲输出") << "DQADI" << "QADI10" << "Command5" << "01 06 01 30";
    }
    void flagButtonsOnClosedPort()
    {
        QFETCH(QString, name);
        QFETCH(QString, model);
        QFETCH(QString, button);
        QFETCH(QString, request);
        QVERIFY(open(name, model));
        const auto served = [&] {
            for (const QString &r : fx->requestsHex())
                if (r.startsWith(request))
                    return true;
            return false;
        };
        // Closed port: refused at the click, with the closed-port text; the
        // next tick after reopening sends nothing for it.
        Bus::instance().port().setPortOpen(false);
        click(button);
        QCOMPARE(panel->debugText(), kPortClosedText);
        Bus::instance().port().setPortOpen(true);
        panel->Timer1->fire();
        QVERIFY(!fx->requestsHex().isEmpty());
        QVERIFY2(!served(), qPrintable(fx->requestsHex().join(" | ")));
        // Open port: flagged, and the next tick sends it.
        fx->sim.clearLog();
        click(button);
        QVERIFY(fx->sim.requests().isEmpty());
        panel->Timer1->fire();
        QVERIFY2(served(), qPrintable(fx->requestsHex().join(" | ")));
    }

    void modeChosenDuringATick_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("afterMs"); // when the mode is chosen
        QTest::addColumn<int>("sent");    // requests the tick sends in all
        // The first request gets no answer: the mode is chosen during its wait
        // (or, on DQAMA, during the pause before it).
        QTest::newRow("DQAKY1 settings") << "DQAKY1" << "QAGU21" << "Option7" << 30 << 1;
        QTest::newRow("DQAMA debug in the first pause") << "DQAMA" << "QABI11" << "Option1" << 10 << 0;
        QTest::newRow("DQAMA settings in the first pause") << "DQAMA" << "QABI11" << "Option3" << 10 << 0;
        QTest::newRow("DQAMA debug in the first wait") << "DQAMA" << "QABI11" << "Option1" << 300 << 1;
        QTest::newRow("DQAMAD debug") << "DQAMAD" << "QAMA11" << "Option1" << 30 << 1;
        QTest::newRow("DQAMAD settings") << "DQAMAD" << "QAMA11" << "Option3" << 30 << 1;
        QTest::newRow("DQAME debug") << "DQAME" << "QAME11" << "Option1" << 30 << 1;
        QTest::newRow("DQABE1 debug") << "DQABE1" << "QABE11" << "Option1" << 30 << 1;
        QTest::newRow("DQABE1 settings") << "DQABE1" << "QABE11" << "Option3" << 30 << 1;
        QTest::newRow("DQAKO debug") << "DQAKO" << "QAKO11" << "Option1" << 30 << 1;
        QTest::newRow("DQADI configuration") << "DQADI" << "QADI10" << "Option1" << 30 << 1;
    }
    void modeChosenDuringATick()
    {
        QFETCH(QString, name);
        QFETCH(QString, model);
        QFETCH(QString, option);
        QFETCH(int, afterMs);
        QFETCH(int, sent);
        QVERIFY(open(name, model));
        auto *o = panel->findChild<QRadioButton *>(option);
        QVERIFY(o);
        Bus::instance().setTimeScale(0.2);
        fx->sim.pushFault(sim::Fault::silence());
        QTimer::singleShot(afterMs, panel, [o] { o->setChecked(true); });
        panel->Timer1->fire();
        QVERIFY(o->isChecked());
        QVERIFY(!panel->Timer1->isEnabled());
        QCOMPARE(fx->sim.requests().size(), sent);
    }

    void portButtonNeverTraps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("mode"); // the option that enables the button (empty: always enabled)
        QTest::addColumn<QString>("button");
        QTest::newRow("DQAKY1") << "DQAKY1" << "QAGU21" << "Option7" << "Command5";
        QTest::newRow("DQAMA debug") << "DQAMA" << "QABI11" << "Option1" << "Command16";
        QTest::newRow("DQAMA settings") << "DQAMA" << "QABI11" << "Option3" << "Command16";
        QTest::newRow("DQAMAD") << "DQAMAD" << "QAMA11" << "" << "Command16";
        QTest::newRow("DQAME") << "DQAME" << "QAME11" << "Option1" << "Command30";
        QTest::newRow("DQABE1 debug") << "DQABE1" << "QABE11" << "Option1" << "Command5";
        QTest::newRow("DQABE1 settings") << "DQABE1" << "QABE11" << "Option3" << "Command5";
    }
    void portButtonNeverTraps()
    {
        QFETCH(QString, name);
        QFETCH(QString, model);
        QFETCH(QString, mode);
        QFETCH(QString, button);
        QVERIFY(open(name, model));
        if (!mode.isEmpty())
            click(mode);
        auto *b = panel->findChild<QPushButton *>(button);
        QVERIFY(b && b->isEnabled());
        b->click();
        QVERIFY(!Bus::instance().port().portOpen());
        QCOMPARE(b->text(), QString("打开串口"));
        // The device is gone: the open fails and says why.
        qputenv("XW_COM1", "/dev/xw-no-such-port");
        b->click();
        qputenv("XW_COM1", fx->sim.slavePath().toLocal8Bit());
        QVERIFY(!Bus::instance().port().portOpen());
        QCOMPARE(fx->dialogs->shown.size(), 1);
        QCOMPARE(b->text(), QString("打开串口"));
        // The button still works: the next click opens the port.
        QVERIFY(b->isEnabled());
        QVERIFY(!panel->Timer1->isEnabled()); // and no poll runs on the closed port
        b->click();
        QVERIFY(Bus::instance().port().portOpen());
        QCOMPARE(b->text(), QString("关闭串口"));
    }

    void rangesAreUnsigned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("voltageBoxes");
        QTest::addColumn<QStringList>("currentBoxes");
        QTest::newRow("DQAKY1") << "DQAKY1" << "QAGU21" << QStringList{"Text1", "Text2"}
                                << QStringList{"Text8", "Text9"};
        QTest::newRow("DQAMA") << "DQAMA" << "QABI11" << QStringList{"Text1"} << QStringList{"Text2"};
        QTest::newRow("DQAMAD") << "DQAMAD" << "QAMA11" << QStringList{"Text1"} << QStringList{"Text2"};
        QTest::newRow("DQAME") << "DQAME" << "QAME11" << QStringList{"Text1"} << QStringList{"Text2"};
        QTest::newRow("DQABE1") << "DQABE1" << "QABE11" << QStringList{"Text1"} << QStringList{};
        QTest::newRow("DQAKO") << "DQAKO" << "QAKO11" << QStringList{"Text1"} << QStringList{"Text2"};
        QTest::newRow("DQAKOH") << "DQAKOH" << "QAKOH1" << QStringList{"Text1"} << QStringList{"Text2"};
        QTest::newRow("DQADI") << "DQADI" << "QADI10" << QStringList{"Text1"} << QStringList{"Text2"};
    }
    void rangesAreUnsigned()
    {
        QFETCH(QString, name);
        QFETCH(QString, model);
        QFETCH(QStringList, voltageBoxes);
        QFETCH(QStringList, currentBoxes);
        QVERIFY(open(name, model, std::uint16_t(40000), std::uint16_t(65535)));
        for (const QString &b : voltageBoxes)
            QCOMPARE(panel->findChild<QLineEdit *>(b)->text(), QString("40000"));
        for (const QString &b : currentBoxes)
            QCOMPARE(panel->findChild<QLineEdit *>(b)->text(), QString("65535"));
    }
};

QTEST_MAIN(TestDcPanels)
#include "tst_dcpanels.moc"
