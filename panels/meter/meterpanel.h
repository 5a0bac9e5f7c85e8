#pragma once
// The single-circuit meter base: what the DC meters (DQAKO, DQAKOH) and the
// single-phase meter (DQADI) share. The range boxes, the alarm block (read by
// every poll tick, written by "参数设置"), the relay pulse (requested by its
// button, sent by the next tick after its reads), the range write and the
// energy clear. Commands and the poll tick run one at a time (runCommand).
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "bus/bus.h"
#include "panels/common/deferredcommand.h"
#include "panels/common/panelbase.h"
#include "panels/meter/meterdescription.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace xw::meter {

class MeterPanel : public PanelBase {
    Q_OBJECT
public:
    const MeterDescription &description() const { return m_desc; }

    QLineEdit *Text1 = nullptr; // voltage range V
    QLineEdit *Text2 = nullptr; // current range I
    QMap<int, QLineEdit *> Text3; // value boxes
    QMap<int, QLabel *> Text3Label;
    QMap<int, QLineEdit *> Text7; // alarm block boxes
    QLineEdit *Txtmc = nullptr;   // relay pulse value
    QPushButton *pulseButton = nullptr;  // "继电器脉冲输出" (Command9 / Command5)
    QPushButton *Command8 = nullptr;     // "参数设置"
    QPushButton *rangeButton = nullptr;  // "量程写入" (Command7 / Command10)
    QPushButton *Command4 = nullptr;     // "电量清零"
    QGroupBox *settingsFrame = nullptr;  // "设置"

    bool PulseRequested() const { return m_deferred.pending(m_pulse); }

public slots:
    void pulseButton_Click();  // sets PulseRequested; nothing is sent
    void Command8_Click();     // alarm-block write
    void rangeButton_Click();  // range write
    void Command4_Click();     // energy clear

protected:
    MeterPanel(const MeterDescription &description, QWidget *parent);

    // Builds the controls the meters share; the panel places them.
    QWidget *buildRanges();         // Text1, Text2, their labels and the hint
    QGroupBox *buildSettings(bool delayBox); // frame "设置" with Text7, Txtmc and notes
    QLineEdit *valueBox(int index, const QString &label);
    // Sizes the value boxes to the widest texts `widest` gives at the ranges
    // typed in, now and whenever a range changes (a box it gives no text
    // keeps valueBox's size; followRanges). Call after buildRanges(), once
    // the load has put the module's ranges in.
    void followValueRanges(const std::function<QMap<int, QStringList>(double V, double I)> &widest);

    // The poll tick: reads through readBlock(), then readAlarmBlock() and
    // servePulse(). Runs only when no command of this panel runs.
    void Timer1_Timer() override = 0;

    // A read of `count` registers from `start` at modAddress, judged as a whole
    // reply of 5 + 2 x count bytes; 0.3 s. Cancelled when the panel closes.
    Reply readBlock(int start, int count);
    // Whether the tick must stop here (panel closing, debug mode chosen).
    bool tickInterrupted() const;
    // The alarm-block read and its display.
    void readAlarmBlock();
    // Sends the relay pulse when it was requested.
    void servePulse();

    void closeEvent(QCloseEvent *event) override;

    // The ranges as numbers (a text that is not a number counts as 0).
    double V() const;
    double I() const;

private:
    void sendRelayPulse();
    void alarmWrite();

    MeterDescription m_desc;
    DeferredCommands m_deferred;
    int m_pulse = -1;
};

} // namespace xw::meter
