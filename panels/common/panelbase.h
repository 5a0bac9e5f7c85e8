#pragma once
// PanelBase: the window class of every device panel, with the controls and
// handlers all panels share: stopwatch, poll period, traffic counters, debug box,
// read/debug switch and the panel unload. Which of them a panel carries, and in
// which form, comes from its row of the commons profile table (commonsprofile.h).
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "bus/bus.h"
#include "bus/exchangedepth.h"
#include "panels/common/commonsprofile.h"
#include "platform/paneltimer.h"

class QCheckBox;
class QEventLoop;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace xw {

class PanelBase;

// Stops a panel's poll timer for one command and puts it back as it was found
// (a mode switch made during the command decides instead), so a command never
// starts polling in debug mode. resume() may be called early; the destructor
// resumes otherwise. The panel may be gone by then.
class PollPause {
public:
    explicit PollPause(PanelBase &panel);
    ~PollPause();
    PollPause(const PollPause &) = delete;
    PollPause &operator=(const PollPause &) = delete;
    void resume();

private:
    QPointer<PanelBase> m_panel;
    bool m_wasDebug = false;
    bool m_wasPolling = false;
    bool m_resumed = false;
};

// Opens the program's serial port when it is closed (the commands that reopen
// the port after their exchange).
void reopenPortIfClosed();

class PanelBase : public QWidget {
    Q_OBJECT
public:
    // `panel` names the row of the commons profile table ("DQAFI3", ...).
    explicit PanelBase(const QString &panel, QWidget *parent = nullptr);
    ~PanelBase() override;

    const CommonsProfile &profile() const { return m_profile; }

    // A panel opens at its compact size: every control at the least size
    // that shows it whole, as at a bench.
    QSize sizeHint() const override { return minimumSizeHint(); }

    // --- commons controls (object names equal the member names) ---
    // A control the panel's row does not carry stays null: no stopwatch
    // controls on StopwatchMode::None; of the counters only those of the set
    // (Command9 null for set e and None); Command2 null and Command3 the
    // debug-box clear on DebugButtons::Command3; Frame1 null on captions D.
    // Hidden ones (ButtonsOnly, Hidden, hidden poll period or switch) exist.
    QGroupBox *Frame2 = nullptr;      // "定时器"
    QLabel *Label19 = nullptr;        // "累积时间:"
    QLabel *Label20 = nullptr;        // stopwatch display
    PanelTimer *Timer2 = nullptr;     // stopwatch tick, 1000 ms
    QPushButton *Command1 = nullptr;  // "重新计时"
    QPushButton *Command3 = nullptr;  // "停止计时" ("清空显示" on panels with DebugButtons::Command3)
    QCheckBox *Check1 = nullptr;      // "发送周期"
    QLineEdit *Text6 = nullptr;       // poll period, "200"
    QLabel *Label21 = nullptr;        // "毫秒"
    PanelTimer *Timer1 = nullptr;     // the panel's poll timer
    QLabel *LabTX = nullptr, *LabErr = nullptr, *Labtx1 = nullptr, *Laberr = nullptr, *Label16 = nullptr;
    QPushButton *Command9 = nullptr;  // counters' clear (null where the set has none)
    QGroupBox *Frame3 = nullptr;      // "调试框"
    QPlainTextEdit *Text4 = nullptr;  // debug box
    QLabel *Label15 = nullptr;        // "调试返回值："
    QLabel *Labfhzj = nullptr;        // reply byte count
    QLabel *Label8 = nullptr;         // "返回字节数:"
    QPushButton *Command2 = nullptr;  // "清空显示"
    QPushButton *Command6 = nullptr;  // "清除计数"
    QGroupBox *Frame1 = nullptr;      // "读数据与调试"
    QRadioButton *Option2 = nullptr;  // read mode
    QRadioButton *Option1 = nullptr;  // debug mode

    // Form-level values of the commons.
    int hour = 0, minu = 0, seco = 0;
    QString aa; // reply dump being built by a command

    // Groups holding the commons, for the panel to place in its own layout.
    // A group the panel has not placed (no parent) by the end of formLoad()
    // goes into a default column beside the panel's own layout. Groups of
    // commons the panel lacks are empty and hidden, never null.
    QWidget *stopwatchGroup() const;  // Frame2 (or the bare buttons) with the poll period
    QWidget *countersGroup() const;   // the counters and their clear button (inside Frame3 for sets c, d, e)
    QWidget *debugGroup() const;      // Frame3
    QWidget *switchGroup() const;     // Frame1
    // A new column (no parent) holding, top to bottom, every group not yet
    // placed: switch, stopwatch, counters, debug box. For panels that want
    // the commons in one block of their own layout.
    QWidget *commonsColumn();
    // Frame3's layout, for the panel's own debug controls (calibration
    // buttons, command entry box).
    QVBoxLayout *debugLayout() const;

    // --- debug box and counters, for the panel's poll and commands ---
    QString debugText() const;
    void setDebugText(const QString &text);
    void appendDebug(const QString &text);
    void setByteCount(int n);   // Labfhzj := n
    void addByteCount(int n);   // Labfhzj += n
    int byteCount() const;
    static void increment(QLabel *counter); // caption := caption + 1

    // Runs an exchange owned by this panel. Returns Cancelled without touching
    // the bus once the panel is closing. A panel closed while one of its
    // exchanges waits is hidden at once and deleted only after the last of
    // them has returned, so the handler may still use its controls; it should
    // check closing() and stop.
    Reply exchange(Exchange ex);
    bool closing() const { return m_closing; }
    // Keeps the panel from being deleted while a long handler (a sequence of
    // exchanges with live pauses between them) runs; after a close it is
    // deleted once the returned scope and every exchange have ended.
    [[nodiscard]] ExchangeDepth::Scope holdWhileRunning() { return ExchangeDepth::Scope(m_exchanges); }

    bool debugMode() const;

    // One command of this panel at a time: every button that sends runs its
    // command through here, and none is dropped. The poll tick and a command
    // each run many exchanges with waits in between, and the user can click
    // during those waits. Runs `command` now, or, while another command or the poll
    // tick of this panel runs, after it (in the order of the clicks), so two
    // commands' echoes and dumps never mix and a command never goes between a
    // tick's reads or has its reply wiped by one. A tick that falls due while a
    // command runs or waits is skipped, never queued. Waiting commands are
    // dropped when the panel closes; a command clicked on a closing panel is
    // dropped at once. Commands on a closed port: see portguard.h.
    void runCommand(std::function<void()> command);
    // Runs the panel's load reads once its window is on screen. The reads start
    // from the panel's first show event (at once when it is already shown), so
    // the window that opens the panel shows it first, and they run as the
    // panel's first command: no poll tick goes between them, and the poll's
    // first tick comes after them. Their results fill the boxes as the replies
    // come. A panel closed first never reads.
    void loadAfterShow(std::function<void()> load);
    // The load reads are waiting for the show, queued or running (false again
    // once they ended or the panel closed before they started).
    bool loadPending() const { return m_loadPending; }
    // Commands waiting for the running one (or the tick) to end.
    int pendingCommands() const { return int(m_pendingCommands.size()); }
    // A command or the poll tick of this panel is running.
    bool handlerRunning() const { return m_handlerRunning; }

    // Waits `ms` milliseconds with the event loop running (a pause between two
    // reads of a poll tick); the panel stays alive meanwhile, and closing it
    // ends the pause early. False when the panel is closing: the caller stops.
    bool livePause(int ms);
    // What commandAddress() checks before a command clicked on the panel goes
    // on the wire; each level includes the ones above it.
    enum class CommandCheck {
        // modAddress is a bus address (a box says why when it is not). The
        // command checks the port itself, or its exchange fails quietly.
        Address,
        // ... and the port is open (Text4 says so when it is closed).
        OpenPort,
    };
    // (One command at a time is runCommand's business, not a check here.)
    // The selected module's bus address for a command, or nullopt when the
    // command must not start.
    std::optional<std::uint8_t> commandAddress(CommandCheck check);

public slots:
    // Commons handlers.
    void Timer2_Timer();
    void Command1_Click();
    void Command3_Click();
    void Check1_Click();
    void Command9_Click();
    void Command2_Click();
    void Command6_Click();
    // Read/debug switch; panels extend through setModeControls(). They run when
    // the option button becomes selected (by a click or setChecked(true)).
    virtual void Option2_Click();
    virtual void Option1_Click();

protected:
    // The panel's poll tick. Called only when no exchange of any window runs or
    // waits on the bus and no command of this panel runs or waits (a due tick
    // is skipped, never queued); commands clicked during it run after it.
    virtual void Timer1_Timer() = 0;
    // Enables (debug mode) or disables (read mode) the panel's calibration and
    // setting controls.
    virtual void setModeControls(bool debug) { Q_UNUSED(debug); }
    // Whether the panel's automatic data check box is ticked (debug refused).
    virtual bool autoCheckTicked() const { return false; }
    // Call at the end of the subclass constructor: selects read mode, starts the
    // stopwatch and shows "0:00:00".
    void formLoad();
    // How formLoad selects read mode; by default it selects Option2, which runs
    // Option2_Click. A panel whose load selects another option overrides it.
    virtual void selectReadModeAtLoad();

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

public:
    // The refusal of debug mode while the automatic data check is ticked.
    static inline const QString autoCheckRefusal = QStringLiteral("请先停止'自动检验数据'再进行调试！");
    static inline const QString autoCheckRefusalTitle = QStringLiteral("提示！");
    // The poll's failure text in the debug box (with its final blank).
    static inline const QString pollErrorText = QStringLiteral("Error! 通讯错误 ");

private:
    void onPollTimer();
    void buildStopwatch();
    void buildCounters();
    void buildDebugBox();
    void buildSwitch();
    void placeCommons();
    QWidget *m_debugButtons = nullptr, *m_switchGroup = nullptr;
    QVBoxLayout *m_debugLayout = nullptr;
    CommonsProfile m_profile;
    QWidget *m_stopwatchGroup = nullptr, *m_countersGroup = nullptr;
    void runPendingCommands();
    ExchangeDepth m_exchanges{this}; // exchanges of this panel in flight
    QList<QEventLoop *> m_pauses;    // live pauses in progress
    bool m_closing = false;
    bool m_handlerRunning = false;   // a command or the tick runs
    void startLoad();
    std::function<void()> m_load;    // loadAfterShow's reads, until the first show
    bool m_loadPending = false;      // loadAfterShow's reads have not ended
    bool m_loadRunning = false;      // loadAfterShow's reads are running
    QList<std::function<void()>> m_pendingCommands;
};

} // namespace xw
