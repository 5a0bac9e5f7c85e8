#pragma once
// The options dialog: reads and writes the selected module's settings in its
// identity registers (ranges, response time, wiring, zero suppression, upload
// parameters, version). It leaves the main window enabled, so it can stay open
// beside a device panel; its exchanges queue on the bus behind the panel's.
#include <QWidget>

#include "bus/bus.h"
#include "bus/exchangedepth.h"
#include "bus/module1.h"
#include "panels/common/identitywrites.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace xw {

class FrmOptions : public QWidget {
    Q_OBJECT
public:
    FrmOptions();
    ~FrmOptions() override;

    static FrmOptions *current();
    // The load: boxes from the shared state, then the module's reads.
    void formLoad();
    // Whether the last load was for the module selected now (address and model).
    bool showsSelectedModule() const
    {
        return m_loadedAddress == M1().modAddress && m_loadedModel == M1().ModelCode;
    }

    QGroupBox *Frame1 = nullptr;     // "产品型号设置"
    QLabel *Label2 = nullptr;        // "XW-"
    QLineEdit *Text1 = nullptr;      // model code
    QLabel *Label1 = nullptr;        // note, hidden
    QPushButton *Command1 = nullptr; // "设置1", hidden and disabled
    QGroupBox *Frame2 = nullptr;     // "产品量程值写入(不参与计算)"
    QLabel *Label3 = nullptr, *Label4 = nullptr;
    QLineEdit *Text2 = nullptr;      // voltage range
    QLineEdit *Text3 = nullptr;      // current range
    QPushButton *Command2 = nullptr; // "设置": RangeWrite
    QGroupBox *Frame3 = nullptr;     // "响应时间设置"
    QRadioButton *Option1[7] = {};
    QPushButton *Command3 = nullptr; // "设置"
    QPushButton *Command9 = nullptr; // "读响应"
    QLabel *Label8 = nullptr;        // "响应代码："
    QLabel *Label7 = nullptr;        // response code read
    QGroupBox *Frame4 = nullptr;     // "测量方式设置"
    QRadioButton *Option2 = nullptr; // "三相四线"
    QRadioButton *Option3 = nullptr; // "三相三线"
    QPushButton *Command4 = nullptr; // "确定": wiring
    QGroupBox *Frame5 = nullptr;     // "零点屏蔽值"
    QLabel *Label9 = nullptr, *Label10 = nullptr;
    QLineEdit *Text4 = nullptr;      // zero-suppression value
    QPushButton *Command5 = nullptr; // "设置"
    QGroupBox *Frame6 = nullptr;     // "无线模块主动上传参数设置"
    QLabel *Label11 = nullptr, *Label12 = nullptr;
    QLineEdit *Text5 = nullptr;      // upload interval
    QPushButton *Command6 = nullptr; // "时间设置"
    QLineEdit *Text6 = nullptr;      // upload count
    QPushButton *Command7 = nullptr; // "个数设置"
    QPushButton *Command8 = nullptr; // "读版本"
    QLabel *Label6_0 = nullptr;      // "软件版本："
    QLabel *Label6_1 = nullptr;      // version
    QPushButton *cmdCancel = nullptr; // "退出"

public slots:
    void Command2_Click();
    void Command3_Click();
    void Command9_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Reply exchange(Exchange ex);
    // Checks a typed value and writes it to one register (function 16 or 6).
    void writeOne(const QString &text, const ValueCheck &check, int reg, bool multiple,
                  const QString &goodText = writeGoodText());
    bool address(std::uint8_t *out) const;
    ExchangeDepth m_exchanges{this}; // handlers waiting on the bus
    QString m_loadedAddress, m_loadedModel; // the module of the last load
};

} // namespace xw
