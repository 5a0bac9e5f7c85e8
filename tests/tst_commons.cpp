// The panel commons: stopwatch, poll period, counters, debug box, read/debug
// switch, the poll guard, one command at a time and the panel unload, on a
// small panel of their own.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>

#include "bus/bus.h"
#include "bus/frame.h"
#include "panels/common/commonsprofile.h"
#include "panels/common/panelbase.h"
#include "platform/dialogs.h"
#include "platform/windowgate.h"
#include "support/simfixture.h"
#include "support/typedboxes.h"

using namespace xw;

namespace {

// A panel with nothing but the commons, an automatic data check box and a
// poll whose body the test chooses.
class TestPanel : public PanelBase {
public:
    explicit TestPanel(const QString &name = QStringLiteral("DQAFI3"), bool placeItself = false)
        : PanelBase(name)
    {
        CheAutodata = new QCheckBox(QStringLiteral("执行自动检验数据"), this);
        CheAutodata->setObjectName(QStringLiteral("CheAutodata"));
        auto *v = new QVBoxLayout(this);
        v->addWidget(CheAutodata);
        if (placeItself) {
            v->addWidget(debugGroup());
            v->addWidget(commonsColumn());
        }
        formLoad();
    }

    // A command handler: one read of module 1 with the given limit.
    Reply readCommand(int timeoutMs)
    {
        const Reply r = exchange(Exchange::exact(readHoldingFrame(1, 0, 1), 7, timeoutMs));
        if (closing()) {
            // The handler may still use its controls after a close during the wait.
            Text4->setPlainText(QStringLiteral("closed"));
            return r;
        }
        appendDebug(hexSpaced(r.bytes));
        return r;
    }

    QCheckBox *CheAutodata = nullptr;
    int polls = 0;
    QList<bool> modeCalls;
    std::function<void()> onPoll;

protected:
    void Timer1_Timer() override
    {
        ++polls;
        if (onPoll)
            onPoll();
    }
    void setModeControls(bool debug) override { modeCalls << debug; }
    bool autoCheckTicked() const override { return CheAutodata->isChecked(); }
};

// Runs `meanwhile` from a nested event loop, as a click or a tick comes while
// a handler waits for its reply.
void whileWaiting(const std::function<void()> &meanwhile)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        meanwhile();
        loop.quit();
    });
    loop.exec();
}

template <typename T>
T *child(QWidget *w, const QString &name)
{
    return w->findChild<T *>(name);
}

} // namespace

class TestCommons : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyRowBuildsInReadMode();
    void stopwatchTexts();
    void restartAndStopButtons();
    void stopThenDebugThenReadResumes();
    void pollPeriod_data();
    void pollPeriod();
    void pollPeriodUntickAndTyping();
    void pollPeriodHardInputs_data();
    void pollPeriodHardInputs();
    void pollPeriodWithoutEffect();
    void zeroIntervalNeverPolls();
    void counterSets_data();
    void counterSets();
    void commonsCaptions_data();
    void commonsCaptions();
    void debugBoxClearsAreIndependent();
    void debugBoxOwnClearAndGreyedButtons();
    void switchForms_data();
    void switchForms();
    void switchCaptions();
    void autoCheckRefusesDebugMode();
    void layoutShowsTheCommons();
    void closingAndReopeningStartsFresh();
    void pollTickSkippedWhileBusIsBusy();
    void closeDuringWaitIsSafe();
    void commandsRunOneAtATime();
    void waitingCommandsDroppedOnClose();
    void loadStartsFromTheFirstShow();
    void loadDroppedBeforeItRuns_data();
    void loadDroppedBeforeItRuns();

private:
    std::shared_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<QWidget> m_main;
};

void TestCommons::init()
{
    m_dialogs = std::make_shared<ScriptedDialogs>();
    Dialogs::install(m_dialogs);
    m_main = std::make_unique<QWidget>();
    WindowGate::instance().setMainWindow(m_main.get());
}

void TestCommons::cleanup()
{
    WindowGate::instance().setMainWindow(nullptr);
    m_main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Bus::instance().setTimeScale(1.0);
}

void TestCommons::everyRowBuildsInReadMode()
{
    const auto &rows = CommonsProfile::all();
    QCOMPARE(rows.size(), 43);
    QSet<QString> names;
    for (const CommonsProfile &p : rows) {
        names.insert(p.panel);
        TestPanel panel(p.panel);
        QCOMPARE(panel.profile().panel, p.panel);
        QVERIFY2(panel.Timer1->isEnabled(), qPrintable(p.panel));
        QCOMPARE(panel.Timer1->interval(), p.pollMs);
        if (panel.Text6)
            QCOMPARE(panel.Text6->text(), QStringLiteral("200"));
        if (panel.Label20)
            QCOMPARE(panel.Label20->text(), QStringLiteral("0:00:00"));
        // The stopwatch runs from the load, except where the panel has none.
        QCOMPARE(panel.Timer2->isEnabled(), p.captions != SwitchCaptions::D);
        // Read mode selected (the option pair of captions F has no handlers).
        QCOMPARE(panel.Option2->isChecked(), p.captions != SwitchCaptions::F);
        QVERIFY(!panel.debugMode());
        QCOMPARE(panel.debugText(), QString());
        QCOMPARE(panel.Labfhzj->text(), QStringLiteral("0"));
        QVERIFY(panel.debugGroup() && panel.stopwatchGroup() && panel.countersGroup() && panel.switchGroup());
    }
    QCOMPARE(names.size(), 43);
    QVERIFY(!CommonsProfile::find(QStringLiteral("NOSUCH")));
    QCOMPARE(CommonsProfile::find(QStringLiteral("DQAME"))->hex, HexRule::Keep80to9F);
    QCOMPARE(CommonsProfile::find(QStringLiteral("DX08R"))->hex, HexRule::None);
    QCOMPARE(CommonsProfile::find(QStringLiteral("DQADA4"))->pollMs, 100);
    QVERIFY(CommonsProfile::find(QStringLiteral("DQADI"))->usesGainCheck);
}

void TestCommons::stopwatchTexts()
{
    TestPanel p;
    QCOMPARE(p.Label20->text(), QStringLiteral("0:00:00"));
    p.Timer2->fire();
    QCOMPARE(p.Label20->text(), QStringLiteral(" 0: 0: 1"));
    for (int i = 0; i < 64; ++i)
        p.Timer2->fire();
    QCOMPARE(p.Label20->text(), QStringLiteral(" 0: 1: 5"));
    p.minu = 0;
    p.seco = 59;
    p.Timer2->fire();
    QCOMPARE(p.Label20->text(), QStringLiteral(" 0: 1: 0"));
    p.minu = 59;
    p.seco = 59;
    p.Timer2->fire();
    QCOMPARE(p.Label20->text(), QStringLiteral(" 1: 0: 0"));
    p.hour = 1;
    p.minu = 2;
    p.seco = 2;
    p.Timer2->fire();
    QCOMPARE(p.Label20->text(), QStringLiteral(" 1: 2: 3"));
}

void TestCommons::restartAndStopButtons()
{
    TestPanel p;
    QVERIFY(p.Command1->isEnabled());
    QVERIFY(p.Command3->isEnabled());
    QCOMPARE(p.Command1->text(), QStringLiteral("重新计时"));
    QCOMPARE(p.Command3->text(), QStringLiteral("停止计时"));
    for (int i = 0; i < 31; ++i)
        p.Timer2->fire();
    QCOMPARE(p.Label20->text(), QStringLiteral(" 0: 0: 31"));

    p.Command1->click();
    QCOMPARE(p.Label20->text(), QStringLiteral(" 0: 0: 31")); // kept until the next tick
    QVERIFY(!p.Command1->isEnabled());
    QVERIFY(p.Command3->isEnabled());
    QVERIFY(p.Timer2->isEnabled());
    p.Timer2->fire();
    QCOMPARE(p.Label20->text(), QStringLiteral(" 0: 0: 1"));

    p.Command3->click();
    QVERIFY(!p.Timer2->isEnabled());
    QVERIFY(!p.Command3->isEnabled());
    QVERIFY(p.Command1->isEnabled());
}

void TestCommons::stopThenDebugThenReadResumes()
{
    TestPanel p;
    for (int i = 0; i < 5; ++i)
        p.Timer2->fire();
    p.Command3->click();
    QVERIFY(!p.Timer2->isEnabled());

    p.Option1->click();
    QVERIFY(p.debugMode());
    QVERIFY(!p.Timer1->isEnabled());
    QVERIFY(!p.Timer2->isEnabled());
    QCOMPARE(p.modeCalls.last(), true);

    p.Option2->click();
    QVERIFY(!p.debugMode());
    QVERIFY(p.Timer1->isEnabled());
    QVERIFY(p.Timer2->isEnabled());
    QCOMPARE(p.modeCalls.last(), false);
    // The switch does not touch the stopwatch buttons.
    QVERIFY(!p.Command3->isEnabled());
    QVERIFY(p.Command1->isEnabled());
    p.Timer2->fire();
    QCOMPARE(p.Label20->text(), QStringLiteral(" 0: 0: 6"));
}

void TestCommons::pollPeriod_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("polling");
    QTest::newRow("500") << "DQAFI3" << "500" << 500 << true;
    QTest::newRow("abc") << "DQAFI3" << "abc" << 0 << false;
    QTest::newRow("0") << "DQAFI3" << "0" << 0 << false;
    QTest::newRow("leading number") << "DQAFI3" << " 250ms" << 250 << true;
    QTest::newRow("half to even down") << "DQAFI3" << "12.5" << 12 << true;
    QTest::newRow("half to even up") << "DQAFI3" << "13.5" << 14 << true;
    QTest::newRow("above 65535 keeps the interval") << "DQAFI3" << "70000" << 200 << true;
    QTest::newRow("negative keeps the interval") << "DQAFI3" << "-5" << 200 << true;
    QTest::newRow("300 ms panel") << "DQAMA" << "500" << 500 << true;
}

void TestCommons::pollPeriod()
{
    QFETCH(QString, panel);
    QFETCH(QString, text);
    QFETCH(int, interval);
    QFETCH(bool, polling);
    TestPanel p(panel);
    QCOMPARE(p.Text6->text(), QStringLiteral("200"));
    QCOMPARE(p.Check1->text(), QStringLiteral("发送周期"));
    QVERIFY(!p.Check1->isChecked());
    p.Text6->setText(text);
    p.Check1->click();
    QCOMPARE(p.Timer1->interval(), interval);
    QCOMPARE(p.Timer1->isRunning(), polling);
    QVERIFY(p.Timer1->isEnabled()); // the click changes only the interval
}

// The poll period box sends nothing itself: it sets the poll timer's interval.
// Tried with the hard inputs of the typed-box table: the interval is the
// box's leading number rounded half to even (a text without one gives 0, and
// polling stops), and a value outside 0 to 65535 keeps the previous interval.
// Nothing else changes, nothing is shown and the click itself polls nothing.
void TestCommons::pollPeriodHardInputs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("interval");
    const QStringList inputs = test::standardInputs();
    const QList<int> intervals = {
        0,   // empty
        0,   // blanks
        200, // -5: outside, kept
        200, // 99999999: outside, kept
        200, // 1e10: outside, kept
        200, // 300 nines: outside, kept
        12,  // 12.5
        0,   // 0x1A: its leading number is 0
        1,   // 1A: its leading number is 1
        0,   // 测试
        0,   // full-width digits are no number
        0,   // 300 letters
    };
    QCOMPARE(inputs.size(), intervals.size());
    for (int i = 0; i < inputs.size(); ++i) {
        const QString name = inputs[i].size() > 20 ? inputs[i].left(8) + QStringLiteral("...") : inputs[i];
        QTest::newRow(qPrintable(QStringLiteral("%1 \"%2\"").arg(i).arg(name))) << inputs[i] << intervals[i];
    }
}

void TestCommons::pollPeriodHardInputs()
{
    QFETCH(QString, text);
    QFETCH(int, interval);
    TestPanel p;
    p.Text6->setText(text);
    p.Check1->click();
    QCOMPARE(p.Timer1->interval(), interval);
    QCOMPARE(p.Timer1->isRunning(), interval > 0);
    QVERIFY(p.Timer1->isEnabled());
    QCOMPARE(p.Text6->text(), text);
    QVERIFY(m_dialogs->shown.isEmpty());
    QCOMPARE(p.polls, 0); // the click only sets the interval
}

void TestCommons::pollPeriodUntickAndTyping()
{
    TestPanel p;
    p.Text6->setText(QStringLiteral("500"));
    p.Check1->click();
    QCOMPARE(p.Timer1->interval(), 500);
    // Typing while ticked changes nothing until the box is clicked again.
    p.Text6->setText(QStringLiteral("700"));
    QCOMPARE(p.Timer1->interval(), 500);
    p.Check1->click(); // unticked
    QCOMPARE(p.Text6->text(), QStringLiteral("100"));
    QCOMPARE(p.Timer1->interval(), 100);
    QVERIFY(p.Timer1->isRunning());

    // In debug mode the click sets the interval but does not start the poll.
    p.Option1->click();
    p.Text6->setText(QStringLiteral("300"));
    p.Check1->click();
    QCOMPARE(p.Timer1->interval(), 300);
    QVERIFY(!p.Timer1->isRunning());
}

void TestCommons::pollPeriodWithoutEffect()
{
    TestPanel p(QStringLiteral("DQALA3"));
    QVERIFY(!p.Check1->isHidden());
    p.Text6->setText(QStringLiteral("500"));
    p.Check1->click();
    QCOMPARE(p.Timer1->interval(), 200);
    p.Check1->click();
    QCOMPARE(p.Text6->text(), QStringLiteral("500"));
    QCOMPARE(p.Timer1->interval(), 200);
}

void TestCommons::zeroIntervalNeverPolls()
{
    TestPanel p;
    p.Text6->setText(QStringLiteral("0"));
    p.Check1->click();
    QTest::qWait(150);
    QCOMPARE(p.polls, 0);
    // Unticking restores 100 ms and the poll runs again.
    p.Check1->click();
    QTRY_VERIFY_WITH_TIMEOUT(p.polls > 0, test::kWaitCeilingMs);
}

void TestCommons::counterSets_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QStringList>("labels");     // the set's counters
    QTest::addColumn<QStringList>("afterClear"); // their captions after the clear
    QTest::addColumn<QString>("clearCaption");   // empty: no clear button
    QTest::addColumn<bool>("inDebugFrame");
    QTest::newRow("a") << "DQAFI3" << QStringList{"LabTX", "LabErr"} << QStringList{"0", "0"}
                       << "计数清零" << false;
    QTest::newRow("b1") << "DQADO4A" << QStringList{"Labtx1", "LabTX", "LabErr"}
                        << QStringList{"0", "0", "0"} << "计数清零" << false;
    QTest::newRow("b2") << "DQAMA" << QStringList{"Labtx1", "LabTX", "LabErr"}
                        << QStringList{"0", "0", "0"} << "计数清零" << false;
    QTest::newRow("c") << "DQABU4" << QStringList{"Label16", "LabErr"} << QStringList{"0", "0"}
                       << "清零计数" << true;
    QTest::newRow("d") << "DQAFO" << QStringList{"Label16", "LabErr"} << QStringList{"2", "0"}
                       << "清零计数" << true;
    QTest::newRow("d DQADI") << "DQADI" << QStringList{"Label16", "LabErr"} << QStringList{"2", "0"}
                             << "清零计数" << true;
    QTest::newRow("e") << "DQAKO" << QStringList{"LabTX", "LabErr"} << QStringList{"2", "2"} << ""
                       << true;
    QTest::newRow("f") << "DX08RB" << QStringList{"LabTX", "LabErr"} << QStringList{"0", "0"}
                       << "清零" << false;
    QTest::newRow("g") << "DQAMY1" << QStringList{"LabTX", "LabErr"} << QStringList{"0", "0"}
                       << "计数清零" << false;
    QTest::newRow("none") << "DQABY8" << QStringList{} << QStringList{} << "" << false;
}

void TestCommons::counterSets()
{
    QFETCH(QString, panel);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, afterClear);
    QFETCH(QString, clearCaption);
    QFETCH(bool, inDebugFrame);
    TestPanel p(panel);
    const QStringList all{"LabTX", "LabErr", "Labtx1", "Laberr", "Label16"};
    for (const QString &name : all) {
        QLabel *l = child<QLabel>(&p, name);
        QCOMPARE(l != nullptr, labels.contains(name));
        if (!l)
            continue;
        QCOMPARE(l->text(), QStringLiteral("0"));
        QCOMPARE(p.Frame3->isAncestorOf(l), inDebugFrame);
        PanelBase::increment(l);
        PanelBase::increment(l);
        QCOMPARE(l->text(), QStringLiteral("2"));
    }
    p.setDebugText(QStringLiteral("reply"));
    p.setByteCount(7);

    auto *clear = child<QPushButton>(&p, QStringLiteral("Command9"));
    QCOMPARE(clear != nullptr, !clearCaption.isEmpty());
    if (clear) {
        QCOMPARE(clear->text(), clearCaption);
        clear->click();
    }
    for (int i = 0; i < labels.size(); ++i)
        QCOMPARE(child<QLabel>(&p, labels[i])->text(), afterClear[i]);
    // Clearing the counters leaves the debug box alone.
    QCOMPARE(p.debugText(), QStringLiteral("reply"));
    QCOMPARE(p.Labfhzj->text(), QStringLiteral("7"));
}

void TestCommons::commonsCaptions_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("countersTitle");    // frame of the counters; empty: none of its own
    QTest::addColumn<QStringList>("counterLabels"); // captions beside the counters
    QTest::newRow("a") << "DQAFI3" << "通讯" << QStringList{"发送:", "通讯错误:"};
    QTest::newRow("b1") << "DQADO4A" << "通讯" << QStringList{"发送:", "通讯错误:"};
    QTest::newRow("c") << "DQABU4" << "" << QStringList{"收发:", "通讯错误次数："};
    QTest::newRow("e") << "DQAKO" << "" << QStringList{"通讯次数：", "通讯错误："};
}

void TestCommons::commonsCaptions()
{
    QFETCH(QString, panel);
    QFETCH(QString, countersTitle);
    QFETCH(QStringList, counterLabels);
    TestPanel p(panel);
    QCOMPARE(p.Frame2->title(), QStringLiteral("定时器"));
    QCOMPARE(p.Label19->text(), QStringLiteral("累积时间:"));
    QCOMPARE(p.Check1->text(), QStringLiteral("发送周期"));
    QCOMPARE(p.Label21->text(), QStringLiteral("毫秒"));
    QCOMPARE(p.Frame3->title(), QStringLiteral("调试框"));
    QCOMPARE(p.Label15->text(), QStringLiteral("调试返回值："));
    QCOMPARE(p.Label8->text(), QStringLiteral("返回字节数:"));
    QCOMPARE(p.Command2->text(), QStringLiteral("清空显示"));
    QCOMPARE(p.Command6->text(), QStringLiteral("清除计数"));
    auto *box = qobject_cast<QGroupBox *>(p.countersGroup());
    QCOMPARE(box ? box->title() : QString(), countersTitle);
    QStringList captions;
    for (QLabel *l : p.countersGroup()->findChildren<QLabel *>()) {
        if (l->objectName().isEmpty())
            captions << l->text();
    }
    QCOMPARE(captions, counterLabels);
}

void TestCommons::debugBoxClearsAreIndependent()
{
    TestPanel p;
    QCOMPARE(p.Frame3->title(), QStringLiteral("调试框"));
    p.setDebugText(QStringLiteral(" 1 0A 30 =>"));
    p.appendDebug(QStringLiteral("01 CE 0A "));
    QCOMPARE(p.debugText(), QStringLiteral(" 1 0A 30 =>01 CE 0A "));
    p.aa = QStringLiteral("01 CE 0A ");
    p.setByteCount(8);
    p.addByteCount(5);
    QCOMPARE(p.Labfhzj->text(), QStringLiteral("13"));
    QCOMPARE(p.byteCount(), 13);
    PanelBase::increment(p.LabTX);

    p.Command2->click(); // "清空显示"
    QCOMPARE(p.debugText(), QString());
    QCOMPARE(p.aa, QString());
    QCOMPARE(p.Labfhzj->text(), QStringLiteral("13"));
    QCOMPARE(p.LabTX->text(), QStringLiteral("1"));

    p.setDebugText(QStringLiteral("kept"));
    p.Command6->click(); // "清除计数"
    QCOMPARE(p.Labfhzj->text(), QStringLiteral("0"));
    QCOMPARE(p.debugText(), QStringLiteral("kept"));
    QCOMPARE(p.LabTX->text(), QStringLiteral("1"));
}

void TestCommons::debugBoxOwnClearAndGreyedButtons()
{
    // Alarm panels: Command3 "清空显示" clears the box; no stopwatch controls.
    TestPanel alarm(QStringLiteral("DQABY8"));
    QVERIFY(!alarm.Command2 && !alarm.Command1 && !alarm.Label20 && !alarm.Check1 && !alarm.Command9);
    QCOMPARE(alarm.Command3->text(), QStringLiteral("清空显示"));
    QVERIFY(alarm.Frame3->isAncestorOf(alarm.Command3));
    alarm.setDebugText(QStringLiteral("x"));
    alarm.setByteCount(4);
    alarm.Command3->click();
    QCOMPARE(alarm.debugText(), QString());
    QCOMPARE(alarm.Labfhzj->text(), QStringLiteral("4"));
    QVERIFY(alarm.Timer1->isEnabled());
    QVERIFY(!alarm.Timer2->isEnabled());
    QVERIFY(!child<QGroupBox>(&alarm, QStringLiteral("Frame1"))); // the name stays free for the panel

    // Greyed: the two buttons cannot be used; box and count still show.
    TestPanel greyed(QStringLiteral("DQALI4"));
    QVERIFY(!greyed.Command2->isEnabled());
    QVERIFY(!greyed.Command6->isEnabled());
    QVERIFY(greyed.Text4->isEnabled());
    QVERIFY(greyed.Labfhzj->isEnabled());
}

void TestCommons::switchForms_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("option2Usable");
    QTest::addColumn<bool>("option1Usable");
    QTest::addColumn<bool>("shown");
    QTest::newRow("normal") << "DQAFI3" << true << true << true;
    QTest::newRow("both greyed") << "DQAFI4" << false << false << true;
    QTest::newRow("Option1 greyed") << "DQADO8" << true << false << true;
    QTest::newRow("Option1 greyed DQAKOH") << "DQAKOH" << true << false << true;
    QTest::newRow("frame greyed") << "DQAKY1" << false << false << true;
    QTest::newRow("hidden") << "DQADO4A" << false << false << false;
    QTest::newRow("hidden DQAGI4A") << "DQAGI4A" << false << false << false;
}

void TestCommons::switchForms()
{
    QFETCH(QString, panel);
    QFETCH(bool, option2Usable);
    QFETCH(bool, option1Usable);
    QFETCH(bool, shown);
    TestPanel p(panel);
    p.show();
    QCOMPARE(p.Option2->isEnabled(), option2Usable);
    QCOMPARE(p.Option1->isEnabled(), option1Usable);
    QCOMPARE(p.Option1->isVisible(), shown);
    QCOMPARE(p.Option2->isVisible(), shown);
    // Whatever the form, the load selected read mode and the poll runs.
    QVERIFY(p.Option2->isChecked());
    QVERIFY(p.Timer1->isEnabled());
    if (!option1Usable) {
        p.Option1->click(); // a click on a greyed button does nothing
        QVERIFY(!p.debugMode());
        QVERIFY(p.Timer1->isEnabled());
    }
    p.close();
}

void TestCommons::switchCaptions()
{
    struct Case {
        const char *panel, *read, *debug;
    };
    const Case cases[] = {
        {"DQAFI3", "开始读数,停止调试", "停止读数,开始调试"},
        {"DX08PT", "开始读数,停止设置", "停止读数,开始设置"},
        {"DQADI", "开始读数,关闭设置", "停止读数,进入配置"},
    };
    for (const Case &c : cases) {
        TestPanel p(QString::fromLatin1(c.panel));
        QCOMPARE(p.Option2->text(), QString::fromUtf8(c.read));
        QCOMPARE(p.Option1->text(), QString::fromUtf8(c.debug));
        QCOMPARE(p.Frame1->title(), QStringLiteral("读数据与调试"));
    }
    // Stopwatch shown as buttons only: the display frame is hidden, the
    // buttons work on the stopwatch all the same.
    TestPanel fyt(QStringLiteral("DQAFYT"));
    fyt.show();
    QVERIFY(!fyt.Frame2->isVisible());
    QVERIFY(fyt.Command1->isVisible() && fyt.Command3->isVisible() && fyt.Check1->isVisible());
    fyt.Command3->click();
    QVERIFY(!fyt.Timer2->isEnabled());
    TestPanel ko(QStringLiteral("DQAKO"));
    ko.show();
    QVERIFY(!ko.Frame2->isVisible() && !ko.Check1->isVisible());
    QVERIFY(ko.Command1->isVisible() && ko.Command3->isVisible());
}

void TestCommons::autoCheckRefusesDebugMode()
{
    TestPanel p(QStringLiteral("DQALU3H"));
    p.CheAutodata->setChecked(true);
    p.modeCalls.clear();
    bool readModeDuringBox = false;
    m_dialogs->onShow = [&](const ScriptedDialogs::Shown &) {
        readModeDuringBox = p.Option2->isChecked() && p.Timer1->isEnabled();
    };
    p.Option1->click();
    QCOMPARE(m_dialogs->shown.size(), 1);
    const auto &box = m_dialogs->shown[0];
    QCOMPARE(box.text, QStringLiteral("请先停止'自动检验数据'再进行调试！"));
    QCOMPARE(box.title, QStringLiteral("提示！"));
    QCOMPARE(box.icon, Dialogs::Icon::Information);
    QCOMPARE(box.buttons, Dialogs::Buttons::Ok);
    QVERIFY(readModeDuringBox);
    QVERIFY(p.Option2->isChecked());
    QVERIFY(!p.Option1->isChecked());
    QVERIFY(p.Timer1->isEnabled());
    QVERIFY(p.Timer2->isEnabled());
    QCOMPARE(p.modeCalls, QList<bool>{false}); // the read-mode handler ran again, debug never

    // Unticked, debug mode is allowed.
    p.CheAutodata->setChecked(false);
    p.Option1->click();
    QVERIFY(p.debugMode());
    QVERIFY(!p.Timer1->isEnabled());
    QCOMPARE(m_dialogs->shown.size(), 1);
}

void TestCommons::layoutShowsTheCommons()
{
    for (bool placeItself : {false, true}) {
        for (const char *name : {"DQAFI3", "DQABU4", "DQAFYT", "DQABY8"}) {
            TestPanel p(QString::fromLatin1(name), placeItself);
            p.show();
            QVERIFY(QTest::qWaitForWindowExposed(&p));
            for (QWidget *g : {p.debugGroup(), p.stopwatchGroup(), p.countersGroup(), p.switchGroup()})
                QVERIFY(p.isAncestorOf(g));
            QVERIFY(p.Text4->isVisible());
            QVERIFY(p.Option2->isVisible());
            // Every caption is wide enough for its text.
            const auto widgets = p.findChildren<QWidget *>();
            for (QWidget *w : widgets) {
                if (!w->isVisible())
                    continue;
                if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)) {
                    QVERIFY2(w->width() >= w->minimumSizeHint().width(),
                             qPrintable(QString::fromLatin1(name) + u' ' + w->objectName()));
                }
            }
            p.close();
        }
    }
}

void TestCommons::closingAndReopeningStartsFresh()
{
    QPointer<TestPanel> p = new TestPanel(QStringLiteral("DQABU4"));
    p->show();
    QVERIFY(!m_main->isEnabled());
    for (int i = 0; i < 3; ++i)
        p->Timer2->fire();
    PanelBase::increment(p->Label16);
    PanelBase::increment(p->LabErr);
    p->setDebugText(QStringLiteral("Error! 通讯错误 "));
    p->setByteCount(9);
    p->Check1->click();

    p->close();
    QVERIFY(m_main->isEnabled());
    QVERIFY(!p->Timer1->isEnabled());
    QVERIFY(!p->Timer2->isEnabled());
    const int polls = p->polls;
    p->Timer1->fire(); // a tick already due does nothing after the close
    QCOMPARE(p->polls, polls);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(p.isNull());

    TestPanel again(QStringLiteral("DQABU4"));
    again.show();
    QVERIFY(!m_main->isEnabled());
    QCOMPARE(again.Label20->text(), QStringLiteral("0:00:00"));
    QCOMPARE(again.Label16->text(), QStringLiteral("0"));
    QCOMPARE(again.LabErr->text(), QStringLiteral("0"));
    QCOMPARE(again.debugText(), QString());
    QCOMPARE(again.Labfhzj->text(), QStringLiteral("0"));
    QVERIFY(!again.Check1->isChecked());
    QCOMPARE(again.Text6->text(), QStringLiteral("200"));
    QVERIFY(again.Option2->isChecked());
    QCOMPARE(again.hour + again.minu + again.seco, 0);
    again.close();
    QVERIFY(m_main->isEnabled());
}

void TestCommons::pollTickSkippedWhileBusIsBusy()
{
    test::SimFixture fx;
    QVERIFY2(fx.start(), qPrintable(fx.error()));
    fx.sim.addModule(1);
    fx.sim.addModule(2);
    fx.sim.pushFault(sim::Fault::delay(300));

    TestPanel p;
    p.Timer1->setEnabled(false); // ticks by hand only
    // Another window's exchange waits; the panel's due tick is skipped.
    QObject other;
    QTimer::singleShot(100, &p, [&] { p.Timer1->fire(); });
    Exchange ex = Exchange::exact(readHoldingFrame(2, 0, 1), 7, 2000);
    ex.owner = &other;
    QVERIFY(Bus::instance().exchange(ex).good());
    QCOMPARE(p.polls, 0);

    // The panel's own poll: a tick falling due during its wait is skipped too.
    int nested = 0;
    p.onPoll = [&] {
        if (p.polls > 1) {
            ++nested;
            return;
        }
        fx.sim.pushFault(sim::Fault::delay(300));
        QTimer::singleShot(100, &p, [&] { p.Timer1->fire(); });
        QVERIFY(p.readCommand(2000).good());
    };
    p.Timer1->fire();
    QCOMPARE(p.polls, 1);
    QCOMPARE(nested, 0);
    QVERIFY(Bus::instance().idle());
    p.Timer1->fire(); // once the bus is idle a tick runs again
    QCOMPARE(p.polls, 2);
}

void TestCommons::closeDuringWaitIsSafe()
{
    test::SimFixture fx;
    QVERIFY2(fx.start(), qPrintable(fx.error()));
    fx.sim.addModule(1);
    fx.sim.setStandingFault(1, sim::Fault::silence());
    Bus::instance().setTimeScale(0.2); // the 5 s limit lasts 1 s

    QPointer<TestPanel> p = new TestPanel;
    p->show();
    QVERIFY(!m_main->isEnabled());

    // A command handler runs from the event loop, as a click would; the panel
    // is closed while it waits, and the handler goes on afterwards.
    Reply r, after;
    bool aliveAfterEvents = false, hidden = false, mainEnabled = false, pollStopped = false;
    QString text;
    qint64 waited = -1;
    int requestsAfter = -1;
    QEventLoop loop;
    QTimer::singleShot(0, p.data(), [&] {
        QElapsedTimer clock;
        clock.start();
        r = p->readCommand(5000);
        waited = clock.elapsed();
        QPointer<TestPanel> guard(p);
        QCoreApplication::processEvents(); // the handler keeps the event loop running
        aliveAfterEvents = !guard.isNull();
        if (guard) {
            text = guard->Text4->toPlainText();
            hidden = guard->isHidden();
            pollStopped = !guard->Timer1->isEnabled() && !guard->Timer2->isEnabled();
            mainEnabled = m_main->isEnabled();
            after = guard->readCommand(5000); // a closing panel sends nothing more
            requestsAfter = int(fx.sim.requests().size());
        }
        loop.quit();
    });
    QTimer::singleShot(150, p.data(), [p] { p->close(); });
    loop.exec();

    QCOMPARE(r.status, ReplyStatus::Cancelled);
    QVERIFY(waited >= 0 && waited < 900); // the wait ended with the close, not the limit
    QVERIFY(aliveAfterEvents);            // still alive for the rest of its handler
    QCOMPARE(text, QStringLiteral("closed"));
    QVERIFY(hidden);
    QVERIFY(pollStopped);
    QVERIFY(mainEnabled);
    QCOMPARE(after.status, ReplyStatus::Cancelled);
    QVERIFY(!after.written);
    QCOMPARE(requestsAfter, 1);
    QVERIFY(m_main->isEnabled());

    // The next exchange of another owner gets its own reply, once the
    // abandoned request has had its time on the wire.
    fx.sim.setStandingFault(1, std::nullopt);
    QObject other;
    const QByteArray request = readHoldingFrame(1, 0, 1);
    Exchange ex = Exchange::exact(request, 7, 5000);
    ex.owner = &other;
    const Reply next = Bus::instance().exchange(ex);
    QVERIFY(next.good());
    QCOMPARE(next.bytes, fx.sim.answerFor(request));
    QCOMPARE(fx.sim.requests().size(), 2);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(p.isNull());

    // A new panel is not refused by the bus, wherever it is allocated.
    TestPanel fresh;
    QVERIFY(fresh.readCommand(5000).good());
    fresh.close();
    QVERIFY(m_main->isEnabled());
}

// Commands clicked while a command or the tick runs wait and run after it, in
// click order; a tick that falls due meanwhile is skipped.
void TestCommons::commandsRunOneAtATime()
{
    TestPanel p;
    p.Timer1->setEnabled(false); // ticks by hand only
    QStringList ran;
    int waiting = -1;
    p.runCommand([&] {
        ran << "A";
        whileWaiting([&] {
            p.Timer1->fire(); // due while A runs, nothing waits yet
            p.runCommand([&] { ran << "B"; });
            p.runCommand([&] { ran << "C"; });
            p.Timer1->fire(); // due while A runs and B, C wait
            waiting = p.pendingCommands();
        });
        ran << "A done";
    });
    QCOMPARE(ran, (QStringList{"A", "A done", "B", "C"}));
    QCOMPARE(waiting, 2);
    QCOMPARE(p.polls, 0);
    QCOMPARE(p.pendingCommands(), 0);

    // A command clicked during the tick runs after the tick's end; a second
    // tick due meanwhile is skipped.
    ran.clear();
    p.onPoll = [&] {
        whileWaiting([&] {
            p.Timer1->fire();
            p.runCommand([&] { ran << "D"; });
        });
        ran << "tick done";
    };
    p.Timer1->fire();
    QCOMPARE(ran, (QStringList{"tick done", "D"}));
    QCOMPARE(p.polls, 1);

    p.onPoll = nullptr;
    p.Timer1->fire(); // nothing runs: the tick runs again
    QCOMPARE(p.polls, 2);
}

// Commands still waiting when the panel closes are dropped, and so is a click
// on the closed panel; the running one ends as it would.
void TestCommons::waitingCommandsDroppedOnClose()
{
    QPointer<TestPanel> p = new TestPanel;
    p->show();
    QStringList ran;
    int waiting = -1;
    p->runCommand([&] {
        const auto alive = p->holdWhileRunning();
        ran << "A";
        whileWaiting([&] {
            p->runCommand([&] { ran << "B"; });
            p->close();
            p->runCommand([&] { ran << "C"; });
            waiting = p->pendingCommands();
        });
        ran << "A done";
    });
    QCOMPARE(waiting, 1);
    QCOMPARE(ran, (QStringList{"A", "A done"}));
    QVERIFY(p);
    QCOMPARE(p->pendingCommands(), 0);
    p->runCommand([&] { ran << "D"; });
    QCOMPARE(ran, (QStringList{"A", "A done"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(p.isNull());
}

// The load's reads wait for the panel's first show, however many event-loop
// passes come before it, and then run once, after the show.
void TestCommons::loadStartsFromTheFirstShow()
{
    TestPanel p;
    p.Timer1->setEnabled(false);
    QStringList ran;
    p.loadAfterShow([&] { ran << (p.isVisible() ? "load, shown" : "load, hidden"); });
    QVERIFY(p.loadPending());
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QVERIFY(ran.isEmpty());
    QVERIFY(p.loadPending());
    p.show();
    QVERIFY(ran.isEmpty()); // not inside the show itself
    QVERIFY(QTest::qWaitFor([&] { return !p.loadPending(); }, 5000));
    QCOMPARE(ran, QStringList{"load, shown"});
    p.hide();
    p.show(); // a later show runs nothing again
    QCoreApplication::processEvents();
    QCOMPARE(ran, QStringList{"load, shown"});
    p.close();
}

// A load that never runs (the panel closed before its show, between its show
// and its turn, or while it waits behind a running command) leaves nothing
// pending.
void TestCommons::loadDroppedBeforeItRuns_data()
{
    QTest::addColumn<int>("when"); // 0 before the show, 1 after the show, 2 behind a command
    QTest::newRow("closed before the show") << 0;
    QTest::newRow("closed between the show and its turn") << 1;
    QTest::newRow("closed while queued behind a command") << 2;
}

void TestCommons::loadDroppedBeforeItRuns()
{
    QFETCH(int, when);
    QPointer<TestPanel> p = new TestPanel;
    p->Timer1->setEnabled(false);
    bool loaded = false;
    const auto load = [&] { loaded = true; };
    if (when == 0) {
        p->loadAfterShow(load);
        p->close();
    } else if (when == 1) {
        p->loadAfterShow(load);
        p->show();
        p->close();
    } else {
        p->show();
        p->runCommand([&] {
            const auto alive = p->holdWhileRunning();
            whileWaiting([&] {
                p->loadAfterShow(load);
                QCoreApplication::processEvents(); // its turn comes: it queues
                QCOMPARE(p->pendingCommands(), 1);
                QVERIFY(p->loadPending());
                p->close();
            });
        });
    }
    QVERIFY(p);
    QVERIFY(!p->loadPending());
    QCoreApplication::processEvents();
    QVERIFY(!loaded);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TestCommons)
#include "tst_commons.moc"
