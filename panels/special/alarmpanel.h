#pragma once
// The alarm and relay-control module panels DQABY8 and DQAFI6: one window
// class built from an AlarmDescription. The poll reads the measurements and
// the alarm settings block by block and reports the link in a status label;
// setting frames write one relay's (channel's) field or a group of them;
// relay buttons switch the module's relays. DQABY8 adds the energy clear,
// the calibration commands and the automatic calibration run behind its
// front frame; DQAFI6 adds the all-relays write, the module commands and the
// AD reset served by the poll.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

#include "panels/common/calkit.h"
#include "panels/common/deferredcommand.h"
#include "panels/common/panelbase.h"
#include "panels/special/alarmdescription.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace xw::special {

class AlarmPanel : public PanelBase {
    Q_OBJECT
public:
    explicit AlarmPanel(const AlarmDescription &description, QWidget *parent = nullptr);

    const AlarmDescription &description() const { return m_desc; }

    QMap<int, QLineEdit *> Text3; // readings and read-back settings
    QMap<int, QLineEdit *> Text1; // Text1(0) voltage range; Text1(1..4) the setting values
    QLineEdit *Text10 = nullptr, *Text11 = nullptr; // DQABY8 range boxes
    QLineEdit *Text12 = nullptr, *Text13 = nullptr; // DQABY8 alarm delay and hysteresis
    QLineEdit *Text7 = nullptr;   // relay number
    QLineEdit *Txtbjys = nullptr; // timed close (DQABY8) / alarm delay (DQAFI6)
    QLineEdit *checkoutsendtxt = nullptr, *Text8 = nullptr, *Text9 = nullptr;
    QLabel *Label3_5 = nullptr; // link status
    QLabel *Label12 = nullptr;  // try counter of the automatic calibration
    QRadioButton *Option3 = nullptr;
    QGroupBox *Frame4 = nullptr; // DQABY8's front frame
    QGroupBox *Frame7 = nullptr; // DQABY8's "调试"

    // Buttons and boxes by object name ("Command15", "Text2", "Frame6_1").
    QPushButton *button(const QString &name) const { return m_buttons.value(name); }
    QLineEdit *box(const QString &name) const { return m_boxes.value(name); }
    QGroupBox *frame(const QString &name) const { return m_frames.value(name); }
    bool adResetPending() const;

public slots:
    void Option3_Click();

protected:
    void Timer1_Timer() override;
    void setModeControls(bool debug) override;
    void selectReadModeAtLoad() override;

private:
    // The ranges that scale the readings, from their boxes.
    AlarmRanges ranges() const;
    void buildReadings(QWidget *host);
    void buildSettings(QWidget *host);
    void buildRelayControls(QWidget *host);
    QWidget *buildCalibrationFrame();
    QPushButton *addButton(const QString &name, const QString &caption, void (AlarmPanel::*handler)());
    QPushButton *addButton(const QString &name, const QString &caption, std::function<void()> handler);
    QLineEdit *addBox(const QString &name, const QString &text);
    QList<QWidget *> switchedControls() const;

    void setStatus(bool ok);
    bool modeStopsPoll() const;
    void returnToReading();
    // Sends a command's frame; `echo` replaces Text4 first; the reply's bytes,
    // at most 8, are appended to Text4, each followed by a blank; `count`
    // sets Labfhzj when bytes came.
    Reply sendAndDump(const QByteArray &frame, int timeoutMs, const std::optional<QString> &echo,
                      bool count);
    void refuseField(const AlarmField &field);
    // A calibration command: the echo, the wait for `expected` bytes, the dump.
    void calibrate(const std::function<QByteArray(std::uint8_t)> &frame, const QString &echo, int expected,
                   BlankSide side, CountRule count);
    // An 8-byte reply awaited within 0.5 s: Labfhzj := its length, and a good
    // one replaces Text4 (each byte after a blank).
    void sendAndShowReply(const QByteArray &frame, bool showRequest);

    void singleWrite(const AlarmField &field);
    void groupWrite(const AlarmField &field, bool second);
    void relaySwitch(bool close);
    void relayTimedClose();
    void alarmDelayWrite();
    void hysteresisWrite();
    void relayStateRead();
    void energyClear();
    void zeroCalibrate();
    void ratedCalibrate();
    void channelCalibrate();
    void autoCalibrationRun();
    void allRelaysWrite(bool close);
    void specialRelayClose();
    void alarmDetectStart();
    void delayWrite();
    void adManualReset();

    AlarmDescription m_desc;
    QMap<QString, QPushButton *> m_buttons;
    QMap<QString, QLineEdit *> m_boxes;
    QMap<QString, QGroupBox *> m_frames;
    DeferredCommands m_requests;
    int m_adReset = -1;
};

} // namespace xw::special
