#pragma once
// What distinguishes the single-circuit meter panels: the DC meters DQAKO and
// DQAKOH and the single-phase meter DQADI share one base (MeterPanel) and are
// configured by these descriptions.
#include <QList>
#include <QString>

#include "panels/common/energyclear.h"

namespace xw::meter {

struct MeterDescription {
    QString panel;              // "DQAKO", "DQAKOH", "DQADI"
    QString caption;            // window caption
    QString voltageDesign;      // design texts of the range boxes (replaced at load)
    QString currentDesign;
    int alarmRegisters = 6;     // registers 300.. read by the poll
    QString hysteresisDesign;   // Text7(5); empty: no hysteresis box
    QString hysteresisLabel;
    QString pulseLabel;         // caption beside Txtmc
    QString relayStateLabel;    // caption beside the relay state box Text7(4)
    bool relayStateShown = false; // Text7(4) visible (it exists and is filled either way)
    bool thresholdPercent = false; // "%" after the two threshold boxes
    QString pulseButton;        // object name of "继电器脉冲输出"
    QString rangeButton;        // object name of "量程写入"
    EnergyClearVariant energyClear = EnergyClearVariant::G;
    QStringList alarmNotes;     // explanatory captions of the frame "设置"
};

const MeterDescription &dqako();
const MeterDescription &dqakoh();
const MeterDescription &dqadi();

} // namespace xw::meter
