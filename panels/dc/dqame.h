#pragma once
// DQAME: the 16-channel DC collector panel. Every tick reads five blocks
// (values, maxima, fine values, polarity values and gains) and shows each
// channel scaled by the decade its range falls in (channels 1 to 8 by
// Voltage, 9 to 16 by Current; a range of 1 hands the scaling to the
// coefficient box of the group). Its energy clear lies beyond the window's
// left edge; its port button switches the modes.
#include <QList>
#include <cstdint>
#include <optional>

#include "panels/common/panelbase.h"
#include "panels/common/formwidgets.h"
#include "panels/dc/dcpoll.h"

class QLineEdit;
class QPushButton;

namespace xw {

class PortToggle;

namespace dc {

// The 16-bit reading of this module's words: the high byte through its own
// hextobyte (80..9F kept), then read as a signed 16-bit number.
int dqameWord(std::uint8_t high, std::uint8_t low);
// The 32-bit polarity value: negative when the high register is above 0xFFFA.
double dqamePolarity(std::uint16_t high, std::uint16_t low);

// How a channel with range r is scaled: the divisor of the 16-bit and of the
// 32-bit readings, and whether the coefficient box is used; nullopt when the
// channel is not shown.
struct RangeDecade {
    double divisor16 = 10000;
    double divisor32 = 100000;
    bool coefficient = false;
};
std::optional<RangeDecade> rangeDecade(int r);

class Dqame : public PanelBase {
    Q_OBJECT
public:
    explicit Dqame(QWidget *parent = nullptr);

    QList<QLineEdit *> Text3; // Text3_0 .. Text3_63
    QList<QLineEdit *> Text5; // Text5_0 .. Text5_15
    QLineEdit *Text1 = nullptr, *Text2 = nullptr;
    QPushButton *Command4 = nullptr;  // "电量清零", beyond the left edge
    QPushButton *Command30 = nullptr; // port button
    PortToggle *portToggle = nullptr;

    QList<PollBlock> pollBlocks();

public slots:
    void Text1_Change();
    void Text2_Change();
    void Command4_Click();
    void Command30_Click();

protected:
    void Timer1_Timer() override;

private:
    void setModeControls(bool debug) override;

private:
    // The text of channel n (0..15) of a block for its decoded reading
    // `value`; none when its range shows nothing.
    std::optional<QString> channelText(int channel, double value, bool fine) const;
    // Disables the coefficient box of a group whose range is 2 or more.
    void fixCoefficients();
};

} // namespace dc
} // namespace xw
