#pragma once
// RangeSwitch: the button "量程切换" beside its value box (Text7). Function 6
// writes register 0x004F with the typed value: 1 selects the low current
// range (one fifth of the rated range), 0 the rated range. It is sent at once
// (the poll keeps running), after an information box that explains the
// values.
//
// The current-range box (Text2) scales the poll. The switch remembers the
// state the module last confirmed (the rated range when the panel opens, as
// its range box is filled from the rated range) and rescales the box only when
// a confirmed write changes that state: 1 divides it by 5, 0 multiplies it by
// 5, so repeated clicks never compound. Other values are sent and leave the
// box alone. A value that is not a whole number from 0 to 255 is refused.
//
// The reply (at most 8 bytes, a blank after each) is appended to the debug box
// and its length set in the byte count; a failed or missing reply adds the
// failure text. On a closed port nothing is sent and the debug box says so.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <cstdint>

class QLineEdit;

namespace xw {

class PanelBase;

inline constexpr std::uint16_t kRangeSwitchRegister = 0x004F;

QByteArray rangeSwitchFrame(std::uint8_t address, std::uint8_t value);

inline const QString kRangeSwitchInfo = QStringLiteral(
    "量程切换在以下文本框中输入1时代表切换为小电流测量，此时量程为额定量程的五分之一；在文本框中输入0切换为原额定量程！");
inline const QString kRangeSwitchInfoTitle = QStringLiteral("调试错误提示");
// The refusal of a value box that does not hold 0 to 255.
inline const QString kRangeSwitchValueText = QStringLiteral("量程切换值应为0到255之间的整数，命令未发送！");

class RangeSwitch {
public:
    RangeSwitch(PanelBase &panel, QLineEdit *valueBox, QLineEdit *currentRangeBox);

    void click();
    // The state the module last confirmed: 0 rated range, 1 low range.
    int confirmedState() const { return m_state; }

private:
    PanelBase &m_panel;
    QPointer<QLineEdit> m_value, m_range;
    int m_state = 0;
};

} // namespace xw
