#include "support/clickduringpoll.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>

#include "bus/bus.h"
#include "bus/frame.h"
#include "panels/common/calkit.h"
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
// its poll timer stopped: the test fires the ticks. Its interval is 0 as well,
// so that a command that returns the panel to reading never lets the timer
// tick by itself.
PanelBase *openPanel(SimFixture &fx, const QString &code)
{
    sim::populateModule(fx.sim, 1, code, 250, 5);
    QPointer<PanelBase> p = qobject_cast<PanelBase *>(openFromMainWindow(code));
    if (!p || !waitLoaded(p, kWaitCeilingMs))
        return nullptr;
    p->Timer1->setEnabled(false);
    p->Timer1->setInterval(0);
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

bool waitSettled(const QPointer<PanelBase> &p)
{
    return QTest::qWaitFor([&] { return settled(p); }, kWaitCeilingMs);
}

// Fires a poll tick whose first read waits until the technician has chosen
// debug mode and done `during`; then the read gets its answer. The tick
// starts in read mode unless `inDebugMode`. Returns the requests written from
// the tick's first read on.
QStringList tickChoosingDebugMode(SimFixture &fx, PanelBase *panel, const std::function<void()> &during,
                                  bool inDebugMode = false)
{
    QPointer<PanelBase> p(panel);
    if (!inDebugMode && p->Option2 && p->Option2->isEnabled() && !p->Option2->isChecked()) {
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
    (void)waitSettled(p);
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

// --- set-ups ---

template <class T>
T *child(PanelBase *p, const char *name)
{
    return p->findChild<T *>(QLatin1String(name));
}

void click(PanelBase *p, const char *name)
{
    if (auto *b = child<QAbstractButton>(p, name))
        b->click();
}

void type(PanelBase *p, const char *name, const QString &text)
{
    if (auto *e = child<QLineEdit>(p, name))
        e->setText(text);
}

using Step = std::function<void(SimFixture &, PanelBase *)>;

// What the technician does beyond choosing debug mode before `button` of the
// panel of `code` sends.
struct SetUp {
    QString code;
    QString button;
    QString what; // the row's tag, after the button
    // On the idle panel in debug mode, before the tick; what it sends has
    // ended before the tick.
    Step before;
    // During the tick's first read, once debug mode is chosen, just before
    // the click.
    Step during;
    // The tick starts in debug mode, where the button is usable.
    bool debugTick = false;
};

// "相位" on the gain kit enables the phase button instead of "单路校正"; the
// code is typed, with "相位手动" ticked (the simulated modules' power factors
// give codes beyond a byte, which are refused).
Step manualPhaseOnGainKit(const QString &codes)
{
    return [codes](SimFixture &, PanelBase *p) {
        click(p, "ComN");
        child<QCheckBox>(p, "Check_Phase")->setChecked(true);
        type(p, "checkoutsendtxt", codes);
    };
}

// DQAKY1's setting writes (on the models that show them): enabled by
// "停止读数再修改"; each sends the setting chosen in its list.
SetUp dqaky1SettingWrite(const char *button, const char *list)
{
    return {QStringLiteral("QAGU11"), QLatin1String(button), QStringLiteral("停止读数再修改"), {},
            [list](SimFixture &, PanelBase *p) {
                click(p, "Option7");
                child<QComboBox>(p, list)->setCurrentIndex(1);
            }};
}

const QList<SetUp> &setUps()
{
    static const QList<SetUp> list = {
        // DX08RB: the range setting sends a type chosen from the list.
        {QStringLiteral("YX08R"), QStringLiteral("Comd2"), QStringLiteral("量程选定"), {},
         [](SimFixture &, PanelBase *p) { child<QComboBox>(p, "OptR")->setCurrentIndex(0); }},
        // DX08RB: the compensation write is enabled by "解锁" in debug mode,
        // and read mode disables it again, so the program never polls while
        // it is usable: the tick here starts in debug mode (the panel's tick
        // then reads its first block and stops).
        {QStringLiteral("YX08R"), QStringLiteral("Command8"), QStringLiteral("解锁后"),
         [](SimFixture &, PanelBase *p) { click(p, "Command17"); },
         [](SimFixture &, PanelBase *p) {
             type(p, "Text2", QStringLiteral("1"));
             type(p, "Text1", QStringLiteral("100"));
         },
         true},
        // DQAMY1: one output, asked for its number and value.
        {QStringLiteral("HQAMY1"), QStringLiteral("Command12"), QStringLiteral("输入路号与值"), {},
         [](SimFixture &fx, PanelBase *) { fx.dialogs->inputs = {QStringLiteral("1"), QStringLiteral("100")}; }},
        // DQAMY1: the automatic calibration is enabled by the poll that reads
        // the enable word in the module (as "校准" writes it) once "计数清零"
        // has unlocked "校准".
        {QStringLiteral("HQAMY1"), QStringLiteral("Command5"), QStringLiteral("校准使能后"),
         [](SimFixture &fx, PanelBase *p) {
             click(p, "Command9");
             fx.sim.setRegister(1, 0x0027, calibrationEnableWord());
             p->Timer1->fire();
         },
         [](SimFixture &fx, PanelBase *) {
             // Output 10 (the last: the run ends after it), read at 5000.
             fx.dialogs->inputs = {QStringLiteral("10"), QStringLiteral("5000")};
         }},
        dqaky1SettingWrite("Command13", "Combo3"),
        dqaky1SettingWrite("Command4", "Combo1"),
        dqaky1SettingWrite("Command7", "Combo2"),
        dqaky1SettingWrite("Command15", "Combo5"),
        // The phase buttons: one byte a phase.
        {QStringLiteral("QAXX99"), QStringLiteral("ComPhaseAngle"), QStringLiteral("相位手动"), {},
         manualPhaseOnGainKit(QStringLiteral("181A1C"))},
        {QStringLiteral("QADI10"), QStringLiteral("ComPhaseAngle"), QStringLiteral("相位手动"), {},
         manualPhaseOnGainKit(QStringLiteral("18"))},
        // DQALU3H's meters show no power factor: the typed code of one
        // channel, with the manual box ticked.
        {QStringLiteral("QALU3H"), QStringLiteral("ComPhaseAngle"), QStringLiteral("相位手动"), {},
         [](SimFixture &, PanelBase *p) {
             child<QCheckBox>(p, "Check_Phase")->setChecked(true);
             type(p, "checkoutsendtxt", QStringLiteral("1"));
             type(p, "Txt_Phase", QStringLiteral("24"));
         }},
    };
    return list;
}

// Panels whose phase button can be enabled and that need no row of their own
// for it: it sends from debug mode as chosen (a row of the table without a
// set-up), or it has no action.
const QStringList &phaseButtonsWithoutSetUp()
{
    static const QStringList panels = {QStringLiteral("DQABE1"), QStringLiteral("DQABY3H")};
    return panels;
}

// A row's panel, ready for the tick: prepared, and the set-up's steps before
// the tick done.
PanelBase *rowPanel(SimFixture &fx, const QString &code, const SetUp *s)
{
    QPointer<PanelBase> p = preparedPanel(fx, code);
    if (p && s && s->before) {
        Bus::instance().setTimeScale(1.0); // the module answers every request
        s->before(fx, p);
        if (!waitSettled(p))
            return nullptr;
    }
    return p;
}

std::function<void()> duringStep(const SetUp *s, SimFixture &fx, const QPointer<PanelBase> &p)
{
    if (!s || !s->during)
        return {};
    return [s, &fx, p] {
        if (p)
            s->during(fx, p);
    };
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

// A button of a panel that may send: one that is enabled once debug mode is
// chosen, or one a set-up enables.
struct Candidate {
    PanelCase panel;
    QString button;
    int setUp = -1; // index into setUps()
};

// The buttons a panel shows enabled in debug mode; `phaseUsable` whether its
// phase button is enabled then or after "相位".
QStringList debugModeButtons(const PanelCase &c, bool *phaseUsable)
{
    QStringList buttons;
    SimFixture fx;
    if (!fx.start())
        return buttons;
    QPointer<PanelBase> p = openPanel(fx, c.code);
    if (!p)
        return buttons;
    selectDebugMode(p);
    for (QPushButton *b : p->findChildren<QPushButton *>())
        if (b->isEnabled() && b->isVisibleTo(p) && !b->objectName().isEmpty())
            buttons << b->objectName();
    click(p, "ComN");
    const auto *phase = child<QPushButton>(p, "ComPhaseAngle");
    *phaseUsable = phase && phase->isEnabled() && phase->isVisibleTo(p);
    closeAll();
    buttons.removeDuplicates();
    return buttons;
}

QString rowTag(const Candidate &c)
{
    QString tag = c.panel.panel + u' ' + c.button;
    if (c.panel.code == QLatin1String("QAXX99"))
        tag += QStringLiteral(" (QAXX99)");
    if (c.setUp >= 0)
        tag += QStringLiteral(" (") + setUps().at(c.setUp).what + u')';
    return tag;
}

} // namespace

// The table: every enabled, visible button of every panel in debug mode
// whose click on an idle panel (after the same tick as in the test) sends
// something, and every set-up's button, with what it sends.
void clickDuringPollRows(TablePart part)
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("setUp");
    QTest::addColumn<QStringList>("sent");

    // Every part lists the candidates of every panel, so that each takes
    // every count-th of them: the parts then take about the same time.
    QList<Candidate> candidates;
    QSet<QString> opened;
    for (const PanelCase &c : everyPanel()) {
        bool phaseUsable = false;
        const QStringList buttons = debugModeButtons(c, &phaseUsable);
        QVERIFY2(!buttons.isEmpty(), qPrintable(c.panel));
        for (const QString &name : buttons)
            candidates.append({c, name});
        bool phaseSetUp = false;
        for (int i = 0; i < setUps().size(); ++i) {
            const SetUp &s = setUps().at(i);
            if (panelForModelCode(s.code) != c.panel || opened.contains(c.panel))
                continue;
            candidates.append({{s.code, c.panel}, s.button, i});
            phaseSetUp = phaseSetUp || s.button == QLatin1String("ComPhaseAngle");
        }
        opened.insert(c.panel);
        // A phase button that can be enabled has a row.
        QVERIFY2(!phaseUsable || phaseSetUp || phaseButtonsWithoutSetUp().contains(c.panel),
                 qPrintable(c.panel + QStringLiteral(": a phase button without a set-up")));
    }
    for (const SetUp &s : setUps())
        QVERIFY2(opened.contains(panelForModelCode(s.code)),
                 qPrintable(s.code + QStringLiteral(": no panel of the table")));

    for (int i = part.index; i < candidates.size(); i += part.count) {
        const Candidate &c = candidates.at(i);
        const SetUp *s = c.setUp >= 0 ? &setUps().at(c.setUp) : nullptr;
        SimFixture fx;
        QVERIFY2(fx.start(), qPrintable(fx.error()));
        QPointer<PanelBase> p = rowPanel(fx, c.panel.code, s);
        QVERIFY2(p, qPrintable(rowTag(c)));
        // The same tick as in the test, then the click on the idle panel.
        QVERIFY2(!tickChoosingDebugMode(fx, p, duringStep(s, fx, p), s && s->debugTick).isEmpty(),
                 qPrintable(rowTag(c)));
        QPointer<QPushButton> b = p->findChild<QPushButton *>(c.button);
        QVERIFY2(b, qPrintable(rowTag(c)));
        QStringList sent;
        QObject scope;
        QObject::connect(&Bus::instance(), &Bus::wrote, &scope,
                [&](const QByteArray &bytes) { sent << hexSpaced(bytes); });
        b->click();
        QVERIFY(waitSettled(p));
        const bool open = p && p->isVisible();
        closeAll();
        // A set-up is there to make its button send.
        QVERIFY2(!s || (open && !sent.isEmpty()),
                 qPrintable(rowTag(c) + QStringLiteral(": the set-up sends nothing; shown: ")
                            + fx.dialogs->texts().join(QStringLiteral(" | "))));
        if (open && !sent.isEmpty())
            QTest::newRow(qPrintable(rowTag(c))) << c.panel.code << c.button << c.setUp << sent;
    }
}

void clickDuringPollRow()
{
    QFETCH(QString, code);
    QFETCH(QString, button);
    QFETCH(int, setUp);
    QFETCH(QStringList, sent);
    const SetUp *s = setUp >= 0 ? &setUps().at(setUp) : nullptr;
    SimFixture fx;
    QVERIFY2(fx.start(), qPrintable(fx.error()));
    QPointer<PanelBase> p = rowPanel(fx, code, s);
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
    const std::function<void()> setUpStep = duringStep(s, fx, p);
    const QStringList wire = tickChoosingDebugMode(fx, p, [&] {
        if (setUpStep)
            setUpStep();
        QVERIFY(b && b->isEnabled());
        b->click();
        waiting = p ? p->pendingCommands() : -1;
    }, s && s->debugTick);
    QCOMPARE(waiting, 1); // kept, waiting for the tick
    QVERIFY2(commandFrom >= 1, qPrintable(wire.join(", ")));
    QCOMPARE(wire.mid(commandFrom), sent); // after the tick's read, once
}

void closeClickDuringPollWindows()
{
    closeAll();
}

} // namespace xw::test
