#pragma once
// The twelve-channel power template: what one panel of it is made of.
//
// How a new panel is described (see power12descriptions.cpp for DQAFI4,
// DQAGI8 and DQAFY4):
//   1. Fill a Power12Description: `panel` (its commons profile row and registry
//      name), `caption`, the value boxes `boxes` (Text3 index, label, design
//      text) with `columnBreaks` for the layout, the range boxes (design texts,
//      `rangesFromModule`), the hint and unit labels.
//   2. Give the poll as `blocks`: each block is one read of holding registers
//      (start, count, time limit, a live pause before it, the counter a good
//      reply adds to) with its `values`: register -> Text3 box, Kind and Scale
//      (helpers below: perV(), perA(), perVA(), ...). A value with `model` set
//      is written only when ModelCode equals it. `energiesEveryTick` makes the
//      Energy values follow the range boxes at every tick from the last good
//      reply; `clearsDebugBoxEachTick` empties Text4 at the start of a tick.
//   3. Choose the commands: `energyClear` (variant), `relays` (deferred
//      RelayToggle on Command8/Command11, or inert buttons), `resetButton`
//      (ModuleReset on Command8), `rangeSwitch` (RangeSwitch on Command5 with
//      Text7), `hideDebugButton`, `lists`, `autoDataCheck` (the automatic data check
//      with its `checkLayout`, run on a good reply while CheAutodata is ticked).
//   4. Adjust the debug frame: entry and phase box texts, `captions` (object
//      name -> caption of any button or check box), channel buttons, whether
//      the frame is greyed or placed beyond the window's edge, and, on a panel
//      whose debug mode can be selected, `debugEnables`.
//   5. Register it: PanelRegistry::instance().add(d.panel, [] { return new
//      Power12Panel(d); }). A panel with commands of its own derives from
//      Power12Panel (constructed with Load::Later, it adds its controls and
//      then calls finishLoad()) and overrides the hooks it needs.
//
// The decoding is a plain function here, so it is tested without a window.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "panels/common/autodatacheck.h"
#include "panels/common/calkit.h"
#include "panels/common/energyclear.h"

namespace xw::power12 {

class Power12Panel;

// How a register becomes the text of its box.
enum class Kind {
    Unsigned,      // top bit cleared (hextobyte), scaled, plain number text; sets black
    Whole,         // the whole word, top bit kept, scaled, plain number text; sets black
    Signed,        // two's complement as sign and magnitude, scaled, "+0.0000"; "+" sets black
    WholePlain,    // the whole word, scaled, plain number text; colour left alone
    WholeFixed,    // the whole word, scaled, `decimals` decimals, no sign; colour left alone
    Energy,        // two registers, high first, bit 31 cleared, scaled, "0.0000"
    PhaseSequence, // "正序" for 1, "错序" for 2, "无信号" otherwise (top bit cleared)
};

// The raw value x (voltage range) x (current range) x mul / div.
struct Scale {
    bool byV = false;
    bool byA = false;
    double mul = 1;
    double div = 1;
};
inline Scale none() { return {}; }
inline Scale hundredth() { return {false, false, 1, 100}; }
inline Scale tenThousandth() { return {false, false, 1, 10000}; }
inline Scale thousandth() { return {false, false, 1, 1000}; }
inline Scale perV() { return {true, false, 1, 10000}; }
inline Scale perA() { return {false, true, 1, 10000}; }
inline Scale perVA() { return {true, true, 1, 10000}; }
inline Scale perVA3() { return {true, true, 3, 10000}; }   // three-phase loop totals
inline Scale energyVA() { return {true, true, 1, 3600000}; } // x V x A / 1000 / 3600

struct Value {
    int reg = 0;      // register (the high register of an energy pair)
    int box = 0;      // Text3(box)
    Kind kind = Kind::Unsigned;
    Scale scale;
    int decimals = 4; // Signed: decimals after the point
    QString model;    // written only when ModelCode equals this; empty: always
};

// A value written whatever the model code.
inline Value makeValue(int reg, int box, Kind kind, Scale scale, int decimals = 4)
{
    Value v;
    v.reg = reg;
    v.box = box;
    v.kind = kind;
    v.scale = scale;
    v.decimals = decimals;
    return v;
}

// Which counter a good reply of a block adds to.
enum class GoodCounter { LabTX, Labtx1, None };

struct Block {
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    int timeoutMs = 1000;
    int pauseBeforeMs = 0; // live pause before the request (the window stays usable)
    GoodCounter counter = GoodCounter::LabTX;
    QList<Value> values;

    int expectedBytes() const { return 5 + 2 * count; }
};

struct Box {
    int index = 0;
    QString label;
    QString initial; // design text, shown until the poll first writes the box
};

enum class Relays { None, Inert, Toggle };
enum class RangeSwitchMode { None, Live, Greyed };
enum class Lists {
    None,
    Full,       // Fraline, Fravolt, Fraphase with their points
    NoPhase,    // Fraline and Fravolt with empty lists, no Fraphase
    Empty,      // all three frames, their lists empty
};
// Where the channel buttons and the debug frame stand: below the values, the
// same greyed, below the commons beside the values (a narrow value grid keeps
// the window low that way), or below the window's edge.
enum class DebugPlacement { Shown, Greyed, Beside, BeyondEdge };

struct NamedCaption {
    QString name;
    QString caption;
};


struct Power12Description {
    QString panel;   // commons profile row and registry name ("DQAFI4")
    QString caption; // window title

    // Values.
    QList<Box> boxes;
    QList<int> columnBreaks; // box indices that start a new column
    int rowsPerColumn = 13;
    QString valueFrameTitle;
    QString voltageText = QStringLiteral("250"), currentText = QStringLiteral("32");
    bool rangesFromModule = false; // load puts Voltage and Current into Text1 and Text2
    QString hint;
    QString hintName = QStringLiteral("LabHint"); // object name of the hint label
    QStringList unitLabels;

    // The poll.
    QList<Block> blocks;
    bool energiesEveryTick = false;
    bool clearsDebugBoxEachTick = true;

    // Commands.
    std::optional<EnergyClearVariant> energyClear = EnergyClearVariant::C;
    bool hideDebugButton = false; // Command5 "隐藏调试窗口"
    Relays relays = Relays::None; // Command8 / Command11
    bool resetButton = false;     // Command8 "复位"
    RangeSwitchMode rangeSwitch = RangeSwitchMode::None; // Command5 "量程切换" with Text7

    // Test points and the automatic data check.
    Lists lists = Lists::Full;
    // The automatic data check (CheAutodata, its lists, Label7, Text5): while
    // it is ticked a good reply of block 0 runs it with this layout instead
    // of the ordinary decode of that block's non-energy values.
    bool preselectPoints = true; // the load selects the "0" points of full lists
    bool autoDataCheck = false;
    AutoCheckLayout checkLayout = AutoCheckLayout::base();

    // The debug frame.
    QString entryText = QStringLiteral("1");  // checkoutsendtxt (the gain kit's own: "6C")
    // The gain calibration kit's controls in the debug frame: the code buttons
    // "Ua" .. "Ic", "400000" (Com40), "相位" (ComN) and its "单路校正".
    bool gainKit = false;
    QString phaseText = QStringLiteral("20"); // Txt_Phase
    QHash<QString, QString> captions;         // object name -> caption
    std::optional<ChannelLayout> channelLayout = ChannelLayout::Twelve;
    QList<ChannelButton> inertChannels;       // when channelLayout is nullopt
    bool channelTooltips = false;             // "A相电流命令" ... on ComI/ComV
    QList<NamedCaption> extraCalibrationButtons; // further buttons of the debug frame, greyed
    DebugPlacement debugPlacement = DebugPlacement::Shown;
    QStringList debugEnables; // controls debug mode enables (panels that can switch)
};

// ---------------------------------------------------------------------------
// Decoding

struct ValueText {
    QString text;
    bool setsBlack = false; // the box's text colour goes back to black
};

// The text of one value from the data bytes of its block (data byte 0 is the
// high byte of register `block.start`). nullopt when its bytes are not there.
// The widest texts decodeValue can give `value` with these ranges.
QStringList widestValueTexts(const Value &value, double voltageRange, double currentRange);

std::optional<ValueText> decodeValue(const Value &value, const Block &block, const QByteArray &data,
                                     double voltageRange, double currentRange);

// The registers of an energy pair, and whether a value is one.
inline bool isEnergy(const Value &v) { return v.kind == Kind::Energy; }

// The phase-sequence words.
QString phaseSequenceText(std::uint16_t code);

// ---------------------------------------------------------------------------
// Helpers for writing descriptions.

// n values: register firstReg + regStep x i into box firstBox + i.
QList<Value> run(int firstReg, int firstBox, int n, Kind kind, Scale scale, int regStep = 1, int decimals = 4);
// Boxes firstBox, firstBox + 1 ... with these labels and no design text.
QList<Box> labelled(int firstBox, const QStringList &labels);
// "P1:" .. "Pn:" style labels (prefix, number, suffix).
QStringList numbered(const QString &prefix, int from, int to, const QString &suffix = QStringLiteral(":"));
// "PA1", "PB1", "PC1", "PA2" ... "PC4": phase by phase within each of four loops.
QStringList perPhase(const QString &prefix, const QString &suffix = QString());
// Gives the boxes with these indices a design text.
void setInitial(QList<Box> &boxes, const QList<int> &indices, const QString &text);

// ---------------------------------------------------------------------------
// The panels.
const Power12Description &dqafi4();
const Power12Description &dqagi8();
const Power12Description &dqafy4();
const Power12Description &dqado4a();
const Power12Description &dqagi4a();
const Power12Description &dqado8();
const Power12Description &dqadu4();

} // namespace xw::power12
