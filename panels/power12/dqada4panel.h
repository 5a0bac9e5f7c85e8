#pragma once
// DQADA4: the seven-channel single-phase power meter on the twelve-channel
// template, with its range write ("量程写入") and the automatic 60-degree phase
// pass ("相位自动(60度)") over its seven channels.
#include "panels/common/phasecode.h"
#include "panels/power12/power12panel.h"

namespace xw::power12 {

class Dqada4Panel : public Power12Panel {
    Q_OBJECT
public:
    explicit Dqada4Panel(QWidget *parent = nullptr);

    QPushButton *Command8 = nullptr; // "量程写入"
    QPushButton *Command5 = nullptr; // "相位自动(60度)"

    // The pass's settings (tests shorten the pause between channels).
    AutoPhasePassSetup passSetup;
    AutoPhasePassResult lastPass;

public slots:
    void Command8_Click();
    void Command5_Click();
};

} // namespace xw::power12
