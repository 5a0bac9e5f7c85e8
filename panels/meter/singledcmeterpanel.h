#pragma once
// The single-channel DC meter panels: DQAKO and its high-precision sister
// DQAKOH (finer sign-and-magnitude scaling, an address box that sets
// modAddress, the data check, read mode only).
#include "panels/meter/meterpanel.h"

class QCheckBox;
class QComboBox;

namespace xw {
class OutOfSight;
}

namespace xw::meter {

class SingleDcMeterPanel : public MeterPanel {
    Q_OBJECT
public:
    explicit SingleDcMeterPanel(const MeterDescription &description, QWidget *parent = nullptr);

    QPushButton *Command10 = nullptr;   // "QAKE写入"
    QLineEdit *checkoutsendtxt = nullptr;
    QPushButton *Com40 = nullptr;       // "40 00 00"
    QGroupBox *Fravolt = nullptr;       // "电压线性点"
    QGroupBox *Fraline = nullptr;       // "电流线性点"
    QComboBox *ComVolt = nullptr;
    QComboBox *ComCurren = nullptr;
    // DQAKOH only.
    QLineEdit *Text8_0 = nullptr;       // address box
    QCheckBox *CheAutodata = nullptr;   // "执行自动检验数据"

    // What the debug box says when the address box holds no address 1..255.
    static QString addressRefusal(const QString &inUse);

public slots:
    void Command10_Click();             // model-prefix write
    void Com40_Click();
    void Text8_Change();
    void CheAutodata_Click();

protected:
    void Timer1_Timer() override;
    void setModeControls(bool debug) override;
    bool autoCheckTicked() const override;

private:
    QWidget *buildDebugCommands();
    void showTexts(const QMap<int, QString> &texts);
    void dataCheck(const QByteArray &reply);
    void checkRange(QLineEdit *range);
    void mark(QLineEdit *box, bool out);

    bool m_fine = false;
    bool m_addressRefused = false; // the debug box shows addressRefusal()
    OutOfSight *m_outOfSight = nullptr;
};

} // namespace xw::meter
