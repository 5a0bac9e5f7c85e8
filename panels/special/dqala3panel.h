#pragma once
// The battery monitor panel DQALA3: the 24-cell QALA3 and the 54-cell QALE3,
// chosen on the panel. The poll reads the pack's temperatures, total voltage,
// current and every cell's voltage; the range write, the range read and the
// baud write are requested by their buttons and sent by the next tick after
// its read.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <cstdint>

#include "panels/common/deferredcommand.h"
#include "panels/common/panelbase.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace xw::special {

// One model of battery monitor: where its registers lie and how they read.
struct BatteryModel {
    struct Field {
        int offset;      // register offset in the cell block read
        bool isSigned;   // sign and "0.0000", else the 15-bit magnitude as a general number
        double divisor;
    };
    QString name;
    int cells = 24;
    std::uint16_t start = 0x01FF; // first register of the cell block
    int timeoutMs = 1000;
    Field fields[4];              // Text3(1) .. Text3(4)
    int firstCellOffset = 4;      // cell k at firstCellOffset + k - 1
    std::uint16_t rangeRegister = 0x5006;
    std::uint16_t baudRegister = 0x1016;
    QString rangeEcho;            // " 50 06 =>"
    QString baudEcho;             // " 10 16 =>"

    int count() const { return firstCellOffset + cells; }
    int expectedBytes() const { return 5 + 2 * count(); }

    static const BatteryModel &cells24();
    static const BatteryModel &cells54();
};

// The texts of Text3(1) .. Text3(4 + cells) from a whole cell-block reply.
QMap<int, QString> decodeBatteryBlock(const BatteryModel &model, const QByteArray &reply);

class Dqala3Panel : public PanelBase {
    Q_OBJECT
public:
    explicit Dqala3Panel(QWidget *parent = nullptr);

    QMap<int, QLineEdit *> Text3; // 1 .. 58
    QGroupBox *cellFrame = nullptr; // "25到54节电压"
    QLineEdit *Txt_Currnet = nullptr;
    QPushButton *Command7 = nullptr; // "写入量程"
    QPushButton *Command5 = nullptr; // "量程读取"
    QPushButton *Command4 = nullptr; // "修改" (baud)
    QRadioButton *Option3 = nullptr, *Option4 = nullptr, *Option5 = nullptr, *Option6 = nullptr;

    const BatteryModel &model() const;
    bool pending(const QString &request) const; // "RangeWriteRequest", ...

public slots:
    void Command7_Click();
    void Command5_Click();
    void Command4_Click();
    void Option1_Click() override;
    void Option2_Click() override;

protected:
    void Timer1_Timer() override;
    void selectReadModeAtLoad() override;

private:
    void rangeWrite();
    void rangeRead();
    void baudWrite();
    void sendSetting(std::uint16_t reg, std::uint16_t value, const QString &echo);
    int baudCode() const;

    DeferredCommands m_requests;
    int m_rangeWrite = -1, m_rangeRead = -1, m_baudWrite = -1;
};

} // namespace xw::special
