#pragma once
// Which commons a panel carries and in which form: one row per device panel.
#include <QList>
#include <QString>

namespace xw {

// Shown: frame "定时器" with display, buttons and poll period. ButtonsOnly: the
// frame with the display is not shown; "重新计时" and "停止计时" (and the poll
// period, unless hidden) are. Hidden: nothing of it is shown (the stopwatch
// still counts). None: the panel has no stopwatch controls at all.
enum class StopwatchMode { Shown, ButtonsOnly, Hidden, None };
enum class PollPeriodMode { Shown, Hidden, NoEffect };
// Counter sets: a LabTX/LabErr; b1 Labtx1+LabTX/LabErr; b2 Labtx1/LabErr;
// c and d Label16/LabErr ("清零计数"; d clears LabErr only); e LabTX/LabErr,
// no clear; f as a with "清零"; g as a, the panel's own clear; None: no counters.
enum class CounterSet { None, A, B1, B2, C, D, E, F, G };
enum class DebugButtons { Command2, Greyed, Command3 };
// Caption pairs of the read/debug switch.
enum class SwitchCaptions { A, B, C, D, E, F };
enum class SwitchMode { Normal, ReadOnly, Hidden };
// How a read-only switch is greyed: both option buttons, Option1 only, or the
// frame holding the pair.
enum class ReadOnlyForm { BothGreyed, Option1Greyed, FrameGreyed };
enum class HexRule { ClearBit7, Keep80to9F, None };

struct CommonsProfile {
    QString panel;
    int pollMs = 200;
    StopwatchMode stopwatch = StopwatchMode::Shown;
    PollPeriodMode pollPeriod = PollPeriodMode::Shown;
    CounterSet counters = CounterSet::A;
    DebugButtons debugButtons = DebugButtons::Command2;
    SwitchCaptions captions = SwitchCaptions::A;
    SwitchMode switchMode = SwitchMode::Normal;
    HexRule hex = HexRule::ClearBit7;
    bool usesFuhao = false;
    bool usesGainCheck = false;
    ReadOnlyForm readOnlyForm = ReadOnlyForm::BothGreyed;

    // The row of a panel; nullptr for an unknown name.
    static const CommonsProfile *find(const QString &panel);
    // Every row, in table order.
    static const QList<CommonsProfile> &all();
};

} // namespace xw
