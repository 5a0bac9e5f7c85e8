#include "support/clickduringpoll.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>

#include "bus/bus.h"
#include "bus/frame.h"
#include "panels/common/panelbase.h"
#include "platform/paneltimer.h"
#include "shell/dispatch.h"
#include "sim/population.h"
#include "support/panelopen.h"
#include "support/shellfixture.h"
#include "support/simfixture.h"

namespace xw::test {

namespace {


// A panel opened for `code` on a freshly populated module, its load read and
// its poll timer stopped (the test fires the ticks).
PanelBase *openPanel(SimFixture &fx, const QString &code)
{
    sim::populateModule(fx.sim, 1, code, 250, 5);
    QPointer<PanelBase> p = qobject_cast<PanelBase *>(openFromMainWindow(code));
    if (!p || !waitLoaded(p, kWaitCeilingMs))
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

// Fires a poll tick in read mode whose first read waits until the technician
// has chosen debug mode and done `during`; then the read gets its answer.
// Returns the requests written from the tick's first read on.
QStringList tickChoosingDebugMode(SimFixture &fx, PanelBase *panel, const std::function<void()> &during)
{
    QPointer<PanelBase> p(panel);
    if (p->Option2 && p->Option2->isEnabled() && !p->Option2->isChecked()) {
        p->Option2->click();
        p->Timer1->setEnabled(false);
    }
    Bus::instance().setTimeScale(1.0);
    fx.sim.pushFault(sim::Fault::silence());
    QStringList wire;
    QObject scope;
    QObject::connect(&Bus::instance(), &Bus::wrote, &scope, [&](const QByteArray &bytes) {
        wire << hexSpaced(bytes);
        if (wire.size() != 1)
            return;
        QMetaObject::invokeMethod(&scope, [&, read = bytes] {
            if (p)
                selectDebugMode(p);
            if (p && during)
                during();
            Bus::instance().setTimeScale(0.01); // limits of replies the simulator leaves short
            fx.sim.injectBytes(fx.sim.answerFor(read));
        }, Qt::QueuedConnection);
    });
    p->Timer1->fire();
    (void)QTest::qWaitFor([&] { return settled(p); }, kWaitCeilingMs);
    return wire;
}

// A panel as the table and the test click it: opened, one tick that
// switches to debug mode during its first read, and read mode again.
PanelBase *preparedPanel(SimFixture &fx, const QString &code)
{
    PanelBase *p = openPanel(fx, code);
    if (p && tickChoosingDebugMode(fx, p, {}).isEmpty())
        return nullptr; // the tick sent no read
    return p;
}

// Closes every window the test opened and the main window.
void closeAll()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    (void)QTest::qWaitFor([] { return Bus::instance().idle(); }, kWaitCeilingMs);
    settle();
    dropMainWindow();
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

// The table: every enabled, visible button of every panel in debug mode
// whose click on an idle panel (after the same tick as in the test) sends
// something, with what it sends.
void clickDuringPollRows(int part, int parts)
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("sent");
    const QList<PanelCase> panels = everyPanel();
    for (int i = 0; i < panels.size(); ++i) {
        if (i % parts != part)
            continue;
        const PanelCase &c = panels.at(i);
        QStringList buttons;
        {
            SimFixture fx;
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
            SimFixture fx;
            QVERIFY2(fx.start(), qPrintable(fx.error()));
            QPointer<PanelBase> p = preparedPanel(fx, c.code);
            QVERIFY2(p, qPrintable(c.panel));
            // The same tick as in the test, then the click on the idle panel.
            QVERIFY2(!tickChoosingDebugMode(fx, p, {}).isEmpty(), qPrintable(c.panel));
            QStringList sent;
            QObject scope;
            QObject::connect(&Bus::instance(), &Bus::wrote, &scope,
                    [&](const QByteArray &bytes) { sent << hexSpaced(bytes); });
            p->findChild<QPushButton *>(name)->click();
            QVERIFY(QTest::qWaitFor([&] { return settled(p); }, kWaitCeilingMs));
            const bool open = p && p->isVisible();
            closeAll();
            if (open && !sent.isEmpty())
                QTest::newRow(qPrintable(c.panel + u' ' + name)) << c.code << name << sent;
        }
    }
}

void clickDuringPollRow()
{
    QFETCH(QString, code);
    QFETCH(QString, button);
    QFETCH(QStringList, sent);
    SimFixture fx;
    QVERIFY2(fx.start(), qPrintable(fx.error()));
    QPointer<PanelBase> p = preparedPanel(fx, code);
    QVERIFY(p);
    QPointer<QPushButton> b = p->findChild<QPushButton *>(button);
    QVERIFY(b);
    int waiting = -1;
    int commandFrom = -1; // the first request written once the command runs
    int written = 0;
    QObject scope;
    QObject::connect(&Bus::instance(), &Bus::wrote, &scope, [&] {
        if (waiting >= 0 && commandFrom < 0 && p && p->pendingCommands() == 0)
            commandFrom = written;
        ++written;
    });
    const QStringList wire = tickChoosingDebugMode(fx, p, [&] {
        b->click();
        waiting = p ? p->pendingCommands() : -1;
    });
    QCOMPARE(waiting, 1); // kept, waiting for the tick
    QVERIFY2(commandFrom >= 1, qPrintable(wire.join(", ")));
    QCOMPARE(wire.mid(commandFrom), sent); // after the tick's read, once
}

void closeClickDuringPollWindows()
{
    closeAll();
}

} // namespace xw::test
