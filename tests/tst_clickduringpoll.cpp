// Every button that sends, on every panel, clicked while a read of the
// panel's poll waits for its reply: the click is kept, waits for the poll, and
// its frames then go on the wire once, as the same click sends them on an idle
// panel. A click is never dropped without a word.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "bus/bus.h"
#include "bus/frame.h"
#include "panels/common/panelbase.h"
#include "platform/paneltimer.h"
#include "shell/dispatch.h"
#include "sim/population.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

using namespace xw;

namespace {

// A panel opened for `code` on a freshly populated module, its load read and
// its poll timer stopped (the test fires the ticks).
PanelBase *openPanel(test::SimFixture &fx, const QString &code)
{
    sim::populateModule(fx.sim, 1, code, 250, 5);
    QPointer<PanelBase> p = qobject_cast<PanelBase *>(test::openFromMainWindow(code));
    if (!p || !test::waitLoaded(p, test::kWaitCeilingMs))
        return nullptr;
    p->Timer1->setEnabled(false);
    return p;
}

// Selects debug mode as the technician does before a calibration; a gain
// calibration kit gets an entry that sends (the unit gain of channel 6C).
void selectDebugMode(PanelBase *p)
{
    if (p->Option1 && p->Option1->isEnabled())
        p->Option1->click();
    if (auto *code6C = p->findChild<QPushButton *>(QStringLiteral("Com6C")); code6C && code6C->isEnabled()) {
        code6C->click();
        if (auto *entry = p->findChild<QLineEdit *>(QStringLiteral("checkoutsendtxt")))
            entry->setText(QStringLiteral("6C4000"));
    }
}

bool settled(const QPointer<PanelBase> &p)
{
    return !p || (!p->handlerRunning() && p->pendingCommands() == 0 && Bus::instance().idle());
}

// Closes every window the test opened and the main window.
void closeAll()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    (void)QTest::qWaitFor([] { return Bus::instance().idle(); }, test::kWaitCeilingMs);
    test::settle();
    test::dropMainWindow();
    Bus::instance().setTimeScale(1.0);
}

struct PanelCase {
    QString code;
    QString panel;
};

QList<PanelCase> everyPanel()
{
    QSet<QString> seen;
    QList<PanelCase> panels;
    for (const DispatchRow &row : dispatchTable())
        if (!seen.contains(row.panel)) {
            seen.insert(row.panel);
            panels.append({row.codes.first(), row.panel});
        }
    panels.append({QStringLiteral("QAXX99"), fallbackPanel()});
    return panels;
}

} // namespace

class TestClickDuringPoll : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareWholeProgram(); }
    void cleanup() { closeAll(); }

    // The table: every enabled, visible button of every panel in debug mode
    // whose click on an idle panel (after one tick) sends something, with
    // what it sends.
    void clickWaitsForThePollRead_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("sent");
        for (const PanelCase &c : everyPanel()) {
            QStringList buttons;
            {
                test::SimFixture fx;
                QVERIFY2(fx.start(), qPrintable(fx.error()));
                QPointer<PanelBase> p = openPanel(fx, c.code);
                QVERIFY2(p, qPrintable(c.panel));
                selectDebugMode(p);
                for (QPushButton *b : p->findChildren<QPushButton *>())
                    if (b->isEnabled() && b->isVisibleTo(p) && !b->objectName().isEmpty())
                        buttons << b->objectName();
                closeAll();
            }
            buttons.removeDuplicates();
            for (const QString &name : std::as_const(buttons)) {
                test::SimFixture fx;
                QVERIFY2(fx.start(), qPrintable(fx.error()));
                QPointer<PanelBase> p = openPanel(fx, c.code);
                QVERIFY2(p, qPrintable(c.panel));
                // One tick first, as in the test: its reply refreshes what
                // the command may send (a setting box the read fills).
                p->Timer1->fire();
                QVERIFY(QTest::qWaitFor([&] { return settled(p); }, test::kWaitCeilingMs));
                selectDebugMode(p);
                Bus::instance().setTimeScale(0.01); // limits of replies the simulator leaves short
                fx.sim.clearLog();
                QStringList sent;
                QObject scope;
                connect(&Bus::instance(), &Bus::wrote, &scope,
                        [&](const QByteArray &bytes) { sent << hexSpaced(bytes); });
                p->findChild<QPushButton *>(name)->click();
                QVERIFY(QTest::qWaitFor([&] { return settled(p); }, test::kWaitCeilingMs));
                const bool open = p && p->isVisible();
                closeAll();
                if (open && !sent.isEmpty())
                    QTest::newRow(qPrintable(c.panel + u' ' + name)) << c.code << name << sent;
            }
        }
    }

    void clickWaitsForThePollRead()
    {
        QFETCH(QString, code);
        QFETCH(QString, button);
        QFETCH(QStringList, sent);
        test::SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        QPointer<PanelBase> p = openPanel(fx, code);
        QVERIFY(p);
        QPointer<QPushButton> b = p->findChild<QPushButton *>(button);
        QVERIFY(b);
        fx.sim.clearLog();
        // The module stays silent to the tick's first read until the
        // technician has chosen debug mode and clicked the button; then the
        // read gets its answer.
        fx.sim.pushFault(sim::Fault::silence());
        QStringList wire;
        int waiting = -1;
        int commandFrom = -1; // the first request written once the command runs
        QObject scope;
        connect(&Bus::instance(), &Bus::wrote, &scope, [&](const QByteArray &bytes) {
            if (waiting >= 0 && commandFrom < 0 && p && p->pendingCommands() == 0)
                commandFrom = int(wire.size());
            wire << hexSpaced(bytes);
            if (wire.size() != 1)
                return;
            QMetaObject::invokeMethod(&scope, [&, read = bytes] {
                selectDebugMode(p);
                b->click();
                waiting = p ? p->pendingCommands() : -1;
                Bus::instance().setTimeScale(0.01);
                fx.sim.injectBytes(fx.sim.answerFor(read));
            }, Qt::QueuedConnection);
        });
        p->Timer1->fire();
        QVERIFY(QTest::qWaitFor([&] { return settled(p); }, test::kWaitCeilingMs));
        QVERIFY2(!wire.isEmpty(), "the tick sent no read");
        QCOMPARE(waiting, 1);
        QVERIFY2(commandFrom >= 1, qPrintable(wire.join(", ")));
        QCOMPARE(wire.mid(commandFrom), sent);
    }
};

QTEST_MAIN(TestClickDuringPoll)
#include "tst_clickduringpoll.moc"
