#pragma once
// The eight-channel DC power meters DQALU4 (read only) and DQALU3H (high
// precision, with a debug mode): one window class configured by a
// description. The poll reads 56 registers (voltages, currents, powers and
// sixteen energies); while "执行自动检验数据" is ticked the automatic data check
// replaces the ordinary decode. DQALU3H adds the calibration commands of the
// debug box, the polarity switch and the manual gain write.
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "panels/common/panelbase.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace xw {

class AutoDataCheckControls;
class ChannelSelector;
struct CalibrationCommand;

struct DcMeter8Description {
    QString panel;          // "DQALU4"
    QString caption;        // window caption
    bool highPrecision = false; // voltages and currents unsigned / 50000; debug mode, polarity, reset
    QString phaseText;      // design text of Txt_Phase
    QString manualCaption;  // caption of Check_Phase

    static const DcMeter8Description &dqalu4();
    static const DcMeter8Description &dqalu3h();
};

// The ordinary decode of one value register (0..23) of the poll: the text
// and whether the box turns black. Plain function, tested without a window.
struct DcMeterValue {
    QString text;
    bool black = false;
};
DcMeterValue dcMeterValue(const DcMeter8Description &d, int reg, std::uint8_t high, std::uint8_t low,
                          double voltageRange, double currentRange);

class DcMeter8Panel : public PanelBase {
    Q_OBJECT
public:
    explicit DcMeter8Panel(const DcMeter8Description &description, QWidget *parent = nullptr);
    const DcMeter8Description &description() const { return m_desc; }

    QMap<int, QLineEdit *> Text3;   // 0..39
    QLineEdit *Text1 = nullptr;     // voltage range
    QLineEdit *Text2 = nullptr;     // current range
    QLineEdit *Text7 = nullptr;     // polarity value
    AutoDataCheckControls *check = nullptr;
    QPushButton *Command4 = nullptr; // "电量清零"
    QPushButton *Command5 = nullptr; // "极性切换"
    QPushButton *Command8 = nullptr; // "复位" (DQALU3H)
    QLineEdit *checkoutsendtxt = nullptr;
    QLineEdit *Txt_Phase = nullptr;
    QCheckBox *Check_Phase = nullptr;
    QPushButton *comi = nullptr, *Comv = nullptr, *comzbzj = nullptr, *Command10 = nullptr;
    QPushButton *Comfzjz = nullptr, *Command7 = nullptr, *ComPhaseAngle = nullptr;
    QGroupBox *FraOrder = nullptr;
    ChannelSelector *channelSelector = nullptr;

    // Data bytes (element 1 first) of the last good poll reply.
    QStringList ReplyHex;

public slots:
    void comi_Click();
    void Comv_Click();
    void comzbzj_Click();
    void Command10_Click();
    void Command7_Click();
    void ComPhaseAngle_Click();
    void Comfzjz_Click();
    void Command5_Click();
    void Command4_Click();

protected:
    void Timer1_Timer() override;
    void setModeControls(bool debug) override;
    bool autoCheckTicked() const override;

private:
    void buildDebugBox();
    bool commandAddress(std::uint8_t *address);
    void calibrate(const CalibrationCommand &command);
    void decode();

    DcMeter8Description m_desc;
    bool m_commandRunning = false;
};

// The texts the DC meters show when they refuse an input.
inline const QString kDcAutoPhaseRefusal =
    QStringLiteral("直流功率表没有功率因数读数，不能自动计算相位值；请勾选“相位与额定手动”并在置初始相位值框中输入相位值！");

} // namespace xw
