#pragma once
// The three-phase meter panel: one window class for DQABU4, DQAFO, DQAFYT,
// DQABY3H and DQALO3, configured by a ThreePhaseDescription. It polls the
// module's measurement registers, shows them scaled by the two range boxes,
// carries the setting writes (energy clear, range write, DQAFO's reset) and,
// where the panel can enter debug mode, the gain, phase, zero and rated
// calibrations. DQAFYT adds the relay-alarm block, the relay pulse, its own
// four-read tick and a port button.
#include <QList>
#include <QMap>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "panels/common/deferredcommand.h"
#include "panels/common/numbers.h"
#include "panels/common/panelbase.h"
#include "panels/threephase/threephasedescription.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace xw {

class AutoDataCheckControls;
class GainCalibrationKit;
class PortToggle;

namespace threephase {

class ThreePhasePanel : public PanelBase {
    Q_OBJECT
public:
    explicit ThreePhasePanel(const ThreePhaseDescription &description, QWidget *parent = nullptr);
    ~ThreePhasePanel() override;

    const ThreePhaseDescription &description() const { return m_desc; }

    // Value area.
    QGroupBox *Frame4 = nullptr;
    QMap<int, QLineEdit *> Text3;   // value boxes by index
    QMap<int, QLabel *> Label2;     // their caption labels
    QLineEdit *Text1 = nullptr, *Text2 = nullptr; // voltage and current range
    QLabel *hintLabel = nullptr;
    QPushButton *Command4 = nullptr; // "电量清零"
    QPushButton *Command5 = nullptr; // range write
    QPushButton *Command8 = nullptr; // model write (hidden), "复位" or "参数设置"

    // Debug controls (the gain calibration kit owns checkoutsendtxt, the channel
    // buttons, Com40, ComN and Comfzjz).
    GainCalibrationKit *gainKit = nullptr;
    QLineEdit *checkoutsendtxt = nullptr;
    QPushButton *Comfzjz = nullptr;
    QGroupBox *FraOrder = nullptr;
    QPushButton *comi = nullptr, *Comv = nullptr, *comzbzj = nullptr, *Command7 = nullptr,
                *ComPhaseAngle = nullptr;
    QCheckBox *Check_Phase = nullptr;
    QCheckBox *Chk_QABO4 = nullptr;

    // Automatic data check (its box on every panel; the lists on DQAFO).
    AutoDataCheckControls *autoCheck = nullptr;
    QCheckBox *CheAutodata = nullptr;
    QPlainTextEdit *Text5 = nullptr;
    QGroupBox *Fraline = nullptr, *Fravolt = nullptr, *Fraphase = nullptr;
    QComboBox *ComCurren = nullptr, *ComVolt = nullptr, *Comphase = nullptr;

    // DQAFYT: alarm block, pulse, port button, network-version note.
    QGroupBox *Frame5 = nullptr;
    QMap<int, QLineEdit *> Text7;
    QLineEdit *Txtmc = nullptr;
    QPushButton *Command10 = nullptr; // "继电器脉冲输出"
    QPushButton *Command11 = nullptr; // port button
    PortToggle *portToggle = nullptr;
    QLabel *Label25 = nullptr;

    // Data bytes of the last good poll reply (element 1 first); empty until
    // the first good reply since the panel opened.
    QStringList ReplyHex;

    bool pulseRequested() const;
    QWidget *control(const QString &name) const;

public slots:
    void Command4_Click();
    void Command5_Click();
    void Command8_Click();
    void Command10_Click();
    void comi_Click();
    void Comv_Click();
    void comzbzj_Click();
    void Command7_Click();
    void ComPhaseAngle_Click();
    void Option2_Click() override;

protected:
    void Timer1_Timer() override;
    void setModeControls(bool debug) override;
    bool autoCheckTicked() const override;

private:
    void buildValueArea(QWidget *host);
    void buildDebugControls();
    void buildAutoCheck(QWidget *host);
    void buildRelayAlarm(QWidget *host);
    void setBox(int box, const BoxText &t);
    // Read 1 of every tick: request, store, energies, decode, failure count.
    // False when the tick must end (panel closing).
    bool readMain();
    // A further read of DQAFYT's tick; the reply when it was good.
    std::optional<QStringList> readExtra(int start, int count);
    void relayAlarmTick();
    void phaseAdjust();
    void calibrate(const QByteArray &frame, const std::optional<QString> &echo, int expected, int timeoutMs,
                   DumpBlank side, bool add);
    // The three phase bytes from the power-factor boxes (A + 1, B, C), or
    // nullopt after a refusal.
    std::optional<QByteArray> computedPhaseBytes();

    ThreePhaseDescription m_desc;
    DeferredCommands m_deferred;
    int m_pulse = -1;
};

} // namespace threephase
} // namespace xw
