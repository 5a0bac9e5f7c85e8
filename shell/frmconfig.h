#pragma once
// The address dialog: gives the selected module a new bus address and baud
// code, or a new parity code. The main window stays disabled while it is open.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "bus/exchangedepth.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace xw {

class FrmConfig : public QWidget {
    Q_OBJECT
public:
    FrmConfig();
    ~FrmConfig() override;

    // The open dialog, if any.
    static FrmConfig *current();

    QLabel *Label1_1 = nullptr;   // "模块："
    QLabel *Label2 = nullptr;     // the module, "QA-FI31"
    QLabel *Label1_2 = nullptr;   // "地址[十进制]："
    QLineEdit *Text1 = nullptr;   // the new address
    QSpinBox *UpDown1 = nullptr;  // up-down beside the address box
    QLabel *Label1_3 = nullptr;   // "波特率："
    QComboBox *Cbospeed1 = nullptr;
    QGroupBox *Frame1 = nullptr;  // "支路命令"
    QPushButton *Command1 = nullptr; // "确定": address and baud code
    QPushButton *Command2 = nullptr; // "取消"
    QGroupBox *Frame2 = nullptr;  // "奇偶校验设置"
    QRadioButton *Option1[4] = {};
    QPushButton *Command5 = nullptr; // "确定": parity
    QPushButton *Command6 = nullptr; // "退出"

    QString OldAddress;

    // The baud box entries; the 0-based position is the baud code.
    static const QStringList &baudCodeList();

public slots:
    void Command1_Click();
    void Command2_Click();
    void Command5_Click();
    void Command6_Click();
    void Text1_Change();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void formLoad();
    void updateButtons();
    void finish();
    int checkedParity() const;
    std::optional<std::uint8_t> oldAddressByte();
    ExchangeDepth m_exchanges{this}; // handlers waiting on the bus
    bool m_syncing = false;
};

} // namespace xw
