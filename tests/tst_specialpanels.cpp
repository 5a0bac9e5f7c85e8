// What the temperature, resistance, alarm, battery and analog-output panels
// share, as one table each: every panel opens from the main window for each
// of its model codes; every panel is on screen before its load reads
// anything, and a panel closed during its load sends no more; every button
// that only records a request for the next tick refuses at the click on a
// closed port and records nothing.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "bus/bus.h"
#include "bus/module1.h"
#include "panels/common/panelbase.h"
#include "panels/common/panelregistry.h"
#include "panels/common/portguard.h"
#include "platform/paneltimer.h"
#include "sim/population.h"
#include "support/collectorfixture.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;

namespace {

// Every panel of these families with one model code it opens for.
const QList<std::pair<QString, QString>> kPanels = {
    {"DX08TI", "YX08TI"}, {"DX08TC", "YX08TC"}, {"DX08PT", "YX08PT"}, {"DX08R", "YX16R"},
    {"DX08RB", "YX08RB"}, {"DQABY8", "QABY81"}, {"DQAFI6", "HQAFI6"}, {"DQALA3", "QALA31"},
    {"DQAMY1", "HQAMY1"},
};

// The panel on screen, if any.
PanelBase *visiblePanel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<PanelBase *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

bool settled(const QPointer<PanelBase> &p)
{
    return !p || (!p->handlerRunning() && p->pendingCommands() == 0 && Bus::instance().idle());
}

} // namespace

class TestSpecialPanels : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SimFixture> fx;

    void addModule(const QString &model)
    {
        sim::populateModule(fx->sim, 1, model, 250, 5);
        fx->selectModule(1, 250, 5);
        M1().ModelCode = model;
    }

private slots:
    void initTestCase() { test::prepareWholeProgram(); }

    void init()
    {
        fx = std::make_unique<test::SimFixture>();
        QVERIFY2(fx->start(), qPrintable(fx->error()));
        Bus::instance().setTimeScale(0.2); // a silent module's limits run out sooner
    }

    void cleanup()
    {
        test::closePanels();
        test::dropMainWindow();
        QVERIFY(QTest::qWaitFor([] { return Bus::instance().idle(); }, 60000));
        fx.reset();
    }

    void opensForEachCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        const QList<std::pair<QString, QStringList>> codes = {
            {"DX08TI", {"YX08TI"}},
            {"DX08TC", {"YX08TC", "YX16TC"}},
            {"DX08PT", {"YX08PT", "YX16PT"}},
            {"DX08R", {"YX16R"}},
            {"DX08RB", {"YX08R", "YX08RB", "X08NTC", "YX08RP", "YX04RI"}},
            {"DQABY8", {"QABY81", "QABY83"}},
            {"DQAFI6", {"HQAFI6", "HQADO6"}},
            {"DQALA3", {"QALA31"}},
            {"DQAMY1", {"HQAMY1", "HQAMY2", "HQAMY3", "HQAMY4"}},
        };
        for (const auto &[panel, list] : codes)
            for (const QString &code : list)
                QTest::newRow(qPrintable(code)) << code << panel;
    }
    void opensForEachCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, panel);
        addModule(code);
        const QString problem = test::checkOpensFromMainWindow(code, panel);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The window is on screen before anything goes on the wire, with the
    // module answering or silent; the load's reads follow, then the poll.
    void showsBeforeItReads_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("silent");
        for (const auto &[panel, model] : kPanels) {
            QTest::newRow(qPrintable(panel + QStringLiteral(" answering"))) << panel << model << false;
            QTest::newRow(qPrintable(panel + QStringLiteral(" silent"))) << panel << model << true;
        }
    }
    void showsBeforeItReads()
    {
        QFETCH(QString, panel);
        QFETCH(QString, model);
        QFETCH(bool, silent);
        addModule(model);
        if (silent)
            fx->sim.setStandingFault(1, sim::Fault::silence());
        // Whether a panel was on screen when each request went out.
        QList<bool> shownAtWrite;
        const QByteArray address(1, char(1));
        const auto conn = connect(&Bus::instance(), &Bus::wrote, this, [&](const QByteArray &bytes) {
            if (bytes.startsWith(address))
                shownAtWrite << (visiblePanel() != nullptr);
        });
        QWidget *opened = test::openFromMainWindow(model);
        QVERIFY(opened);
        QCOMPARE(opened->objectName(), panel);
        QPointer<PanelBase> p = qobject_cast<PanelBase *>(opened);
        QVERIFY(p->isVisible());
        // Nothing was written while the panel was being built and shown.
        QVERIFY2(!shownAtWrite.contains(false), "a request went out before the window was shown");
        QVERIFY(test::waitLoaded(p));
        // The load's reads and the first ticks come after the window.
        QVERIFY(QTest::qWaitFor([&] { return !fx->sim.requests().isEmpty(); }, 60000));
        disconnect(conn);
        QVERIFY(!shownAtWrite.isEmpty());
        QVERIFY(!shownAtWrite.contains(false));
        p->close();
        QVERIFY(QTest::qWaitFor([&] { return settled(p); }, 60000));
    }

    // A panel closed while its load waits for a silent module ends the load
    // there: nothing more is sent and nothing crashes.
    void closedDuringItsLoad_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("model");
        for (const auto &[panel, model] : kPanels)
            QTest::newRow(qPrintable(panel)) << panel << model;
    }
    void closedDuringItsLoad()
    {
        QFETCH(QString, panel);
        QFETCH(QString, model);
        addModule(model);
        fx->sim.setStandingFault(1, sim::Fault::silence());
        QPointer<PanelBase> p = qobject_cast<PanelBase *>(PanelRegistry::instance().create(panel));
        QVERIFY(p);
        p->Timer1->setInterval(0); // only the load talks to the module
        // Closed as soon as the load's first request is on the wire, while
        // its reply is awaited; a panel that reads nothing is closed at once.
        connect(
            &Bus::instance(), &Bus::wrote, p, [p] { QTimer::singleShot(0, p, [p] { p->close(); }); },
            Qt::SingleShotConnection);
        const bool reads = panel.startsWith(QLatin1String("DX08")) && panel != QLatin1String("DX08RB");
        p->show();
        if (!reads)
            p->close();
        QVERIFY(QTest::qWaitFor([&] { return !p; }, 60000));
        QVERIFY(QTest::qWaitFor([] { return Bus::instance().idle(); }, 60000));
        QCOMPARE(fx->sim.requests().size(), reads ? 1 : 0);
    }

    // Every button that only records a request for the next tick: on a
    // closed port it says so at once and records nothing, so the next tick
    // sends only its own reads.
    void requestButtonsOnClosedPort_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("button");
        for (const char *panel : {"DX08TI", "DX08TC", "DX08PT", "DX08R"}) {
            const QString model = std::find_if(kPanels.begin(), kPanels.end(), [&](const auto &e) {
                                      return e.first == QLatin1String(panel);
                                  })->second;
            for (const char *button : {"Command4", "Comd2", "Command7", "Comd13"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(panel, button))) << panel << model << button;
        }
        for (const char *button : {"Command7", "Command5", "Command4"})
            QTest::newRow(qPrintable(QStringLiteral("DQALA3 %1").arg(button))) << "DQALA3" << "QALA31" << button;
        for (const char *button : {"Command11", "Comd2", "Comd13", "Comd3", "Command4", "Command7"})
            QTest::newRow(qPrintable(QStringLiteral("DQAMY1 %1").arg(button))) << "DQAMY1" << "HQAMY1" << button;
        QTest::newRow("DQAFI6 Command21") << "DQAFI6" << "HQAFI6" << "Command21";
    }
    void requestButtonsOnClosedPort()
    {
        QFETCH(QString, panel);
        QFETCH(QString, model);
        QFETCH(QString, button);
        addModule(model);
        QPointer<PanelBase> p = qobject_cast<PanelBase *>(PanelRegistry::instance().create(panel));
        QVERIFY(p);
        p->Timer1->setInterval(0); // the test fires each tick
        p->show();
        QVERIFY(test::waitLoaded(p));
        // The reads of a tick with nothing requested.
        fx->sim.clearLog();
        p->Timer1->fire();
        QVERIFY(QTest::qWaitFor([&] { return settled(p); }, 60000));
        const QStringList plainTick = fx->requestsHex();
        QVERIFY(!plainTick.isEmpty());

        Bus::instance().port().setPortOpen(false);
        fx->dialogs->clear();
        p->setDebugText(QStringLiteral("before"));
        auto *b = p->findChild<QPushButton *>(button);
        QVERIFY(b);
        b->setEnabled(true); // some wait for the module's state; the click is what counts here
        b->click();
        QCOMPARE(p->debugText(), kPortClosedText);
        QCOMPARE(fx->dialogs->texts(), QStringList()); // nothing asked for a request never made

        QVERIFY(Bus::instance().port().setPortOpen(true));
        fx->sim.clearLog();
        p->Timer1->fire();
        QVERIFY(QTest::qWaitFor([&] { return settled(p); }, 60000));
        QCOMPARE(fx->requestsHex(), plainTick);
        QCOMPARE(fx->dialogs->texts(), QStringList());
    }
};

QTEST_MAIN(TestSpecialPanels)
#include "tst_specialpanels.moc"
