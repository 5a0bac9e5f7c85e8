#pragma once
// The single-phase meter panel DQADI: the meter base with the 22-register
// value block (energies recomputed at every tick from the last good reply),
// the calibration commands of configuration mode (zero, gain of the current
// and the voltage channel, the single-phase phase command and initial phase),
// and the front frame that hides the debug controls (reachable from the
// keyboard only).
#include <QByteArray>
#include <optional>

#include "panels/meter/meterpanel.h"

class QCheckBox;
class QComboBox;

namespace xw {
class GainCalibrationKit;
class OutOfSight;
}

namespace xw::meter {

// The 9-byte phase frame (CRC of the first four bytes in the middle).
QByteArray singlePhaseAdjustFrame(std::uint8_t address, std::uint8_t code);

class SinglePhasePanel : public MeterPanel {
    Q_OBJECT
public:
    explicit SinglePhasePanel(QWidget *parent = nullptr);

    QLineEdit *checkoutsendtxt = nullptr;
    QPushButton *comi = nullptr;          // "零点调试"
    QPushButton *Com6C = nullptr;         // "I"
    QPushButton *Com75 = nullptr;         // "U"
    QPushButton *Com40 = nullptr;         // "400000"
    QPushButton *ComN = nullptr;          // "相位"
    QPushButton *Comfzjz = nullptr;       // "单路校正"
    QPushButton *ComPhaseAngle = nullptr; // "相位调试"
    QPushButton *Command7 = nullptr;      // "置初始相位值"
    QCheckBox *Check_Phase = nullptr;     // "相位手动"
    QCheckBox *CheAutodata = nullptr;     // "执行自动检验数据"
    QGroupBox *FraOrder = nullptr;        // "单路校准命令"
    QGroupBox *Fraline = nullptr, *Fravolt = nullptr, *Fraphase = nullptr;
    OutOfSight *outOfSight = nullptr;
    GainCalibrationKit *gainKit = nullptr; // the code buttons, "400000", "相位", "单路校正"

public slots:
    void comi_Click();
    void ComPhaseAngle_Click();
    void Command7_Click();
    void CheAutodata_Click();

protected:
    void Timer1_Timer() override;
    void setModeControls(bool debug) override;
    bool autoCheckTicked() const override;

private:
    void buildFront();
    void buildBehind();
    void buildBeyondEdge();
    void sendPhase(std::uint8_t code, bool replace);
    std::optional<std::uint8_t> phaseCode();

    QByteArray m_kept; // the 44 data bytes of the last good value reply
};

} // namespace xw::meter
