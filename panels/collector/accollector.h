#pragma once
// The AC collector panels: DQADE3 (8 inputs, six power channels), DQAFA3 (16
// inputs, eight power channels), and the harmonic collectors DQAFI3F (24
// inputs, read only) and DQAFA1 (16 inputs). One window class configured by
// the panel's description (acconfig.h).
//
// Every poll tick makes two reads, each judged by its exact length, with a
// 50 ms pause between them. A command clicked while an exchange of this panel
// runs (a poll tick included) is held back and runs as soon as that exchange's
// handler has ended, so a command never lands between the two reads of a tick.
#include <QList>
#include <array>
#include <functional>

#include "panels/collector/acconfig.h"
#include "panels/common/panelbase.h"

class QComboBox;

namespace xw {

class ChannelSelector;
class PortToggle;

class AcCollector : public PanelBase {
    Q_OBJECT
public:
    explicit AcCollector(AcPanel which, QWidget *parent = nullptr);
    ~AcCollector() override;

    const AcConfig &config() const { return m_config; }

    // --- the panel's own controls (object names equal the member names;
    //     array elements are named Text3_12 and so on) ---
    std::array<QLineEdit *, 60> Text3{};   // value boxes; nullptr where the panel has none
    std::array<QLineEdit *, 2> Text1{};    // range A, range B
    std::array<QLabel *, 2> Label3{};      // captions of the range boxes
    QCheckBox *Check2 = nullptr;           // "QABY4H勾选" (DQADE3)
    QPushButton *Command5 = nullptr;       // "电量清零" (DQADE3, DQAFA3)
    QPushButton *Command4 = nullptr;       // "关闭串口" (not on DQAFI3F)
    QGroupBox *FraOrder = nullptr;         // "单路校准命令"
    QLineEdit *checkoutsendtxt = nullptr;  // "1"
    QLabel *Label9 = nullptr;              // "调试命令发送框:"
    QPushButton *Comv = nullptr;           // "置初始相位值(不保存)" / "额定置初值(不保存)"
    QPushButton *comzbzj = nullptr;        // "所有额定值校正" / "额定值校正1-12路"
    QPushButton *Comfzjz = nullptr;        // "单路校正"
    QPushButton *ComPhaseAngle = nullptr;  // "相位调试", never usable
    QLineEdit *Txt_Phase = nullptr;        // "20", read by nothing here
    QCheckBox *Check_Phase = nullptr;      // "相位手动", read by nothing here
    // Only on DQAFI3F, shown greyed.
    QPushButton *comi = nullptr;           // "零点调试1"
    QPushButton *Command11 = nullptr;      // "所有额定值校正"
    QPushButton *Command10 = nullptr;      // "额定值校正13-24路"
    QPushButton *Command7 = nullptr;       // "置初始相位值"
    // "电流线性点" and "电压线性点" (DQAFI3F, DQAFA1), disabled.
    QGroupBox *Frame4 = nullptr, *Frame5 = nullptr;
    QComboBox *Combo1 = nullptr, *Combo2 = nullptr;
    QLabel *Label4 = nullptr;              // note under the harmonic boxes

public slots:
    void Check2_Click();
    void Comv_Click();
    void comzbzj_Click();
    void Comfzjz_Click();
    void Command5_Click();

protected:
    void Timer1_Timer() override;
    void setModeControls(bool debug) override;

private:
    void buildValues(QWidget *host);
    void buildDebugControls();
    bool readBlock(const AcBlock &block);
    double rangeA() const;
    double rangeB() const;

    void presetInitialValues();
    void ratedCalibrate();
    void channelCalibrate();

    AcConfig m_config;
    ChannelSelector *m_selector = nullptr;
    PortToggle *m_portToggle = nullptr;
};

// Registers DQADE3 and DQAFA3 (and the harmonic collectors DQAFI3F and DQAFA1)
// with the dispatch registry.
void registerAcCollectorPanels();

} // namespace xw
