#pragma once
// The eight-channel DC power meters DQALU4 (read only) and DQALU3H (high
// precision) on the twelve-channel template: the poll with the automatic data
// check comes from their descriptions; this class adds DQALU3H's debug-box
// commands and the polarity switch ("极性切换", hidden on DQALU4).
#include "panels/power12/power12panel.h"

namespace xw {
struct CalibrationCommand;
}

namespace xw::power12 {

class DcPowerMeterPanel : public Power12Panel {
    Q_OBJECT
public:
    explicit DcPowerMeterPanel(const Power12Description &description, QWidget *parent = nullptr);

public slots:
    void Command7_Click();
    void ComPhaseAngle_Click();
    void Comfzjz_Click();
    void Polarity_Click();

private:
    // Runs a calibration frame built for the module's address, one command of
    // the panel at a time, after the question when `rated`.
    void calibrate(const std::function<CalibrationCommand(std::uint8_t address)> &build, bool rated = false);
};

// The refusal of the automatic phase code: these meters show no power factor.
inline const QString kDcAutoPhaseRefusal =
    QStringLiteral("直流功率表没有功率因数读数，不能自动计算相位值；请勾选“相位与额定手动”并在置初始相位值框中输入相位值！");

} // namespace xw::power12
