#pragma once
// The 24-channel collector template: what one panel of it is made of. A
// description gives the value boxes, the range boxes, the register blocks of the
// poll with their decode map and scaling, the calibration buttons it carries
// with their reply lengths and limits, and its own extra controls. The panels
// DQAFI3, DQADY3, DQAMO3 and DQAMU1 are descriptions of one class.
//
// The decoding and the single-channel correction are plain functions here, so
// they are tested without a window.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "bus/bus.h"

namespace xw::collector {

// How a word becomes the text of its value box.
enum class ValueDecode {
    Magnitude, // bit 15 cleared, scaled, plain number text ("12345", "0.5")
    Signed,    // two's complement as sign and magnitude, scaled, "+1.0000" / "-1.0000"
};

// What a word is scaled by.
enum class ValueScale {
    Range0,    // x Text1(0) / 10000
    Range1,    // x Text1(1) / 10000
    Hundredth, // / 100 (frequencies in Hz)
};

// Word `word` (1-based within its block) fills value box Text3(box).
struct ValueMap {
    int box = 0;
    int word = 0;
    ValueDecode decode = ValueDecode::Magnitude;
    ValueScale scale = ValueScale::Range0;
};

// One read of the poll: `count` holding registers from `start`. The reply is
// good only with exactly 5 + 2 x count bytes.
struct PollBlock {
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    CountTest test = CountTest::AtLeast; // when the wait ends
    int timeoutMs = 1000;
    QList<ValueMap> values;

    int expectedBytes() const { return 5 + 2 * count; }
};

struct ValueBox {
    int index = 0;          // Text3(index)
    QString label;          // "1路:"
    bool hiddenAtLoad = false;
};

// A calibration button's reply: bytes awaited, limit, most bytes shown.
struct ReplyShape {
    int expected = 38;
    int timeoutMs = 13000;
    int dump = 38;
};

// What Comv sends.
enum class ComvRole {
    VoltageZero,      // VoltageZeroCalibrate, " CE 0A 31 =>"
    GroupPresetInitial, // GroupPresetInitialValues, " CE 1A 34 =>"
};

// What Comfzjz "单路校正" sends.
enum class ChannelRole {
    Calibrate,  // ChannelCalibrate with the typed channel
    Correction, // the computed per-channel correction of the isolated DC collector
};

struct CollectorDescription {
    QString panel;   // "DQAFI3": the commons profile row and the registry name
    QString caption; // window title

    QList<ValueBox> boxes;
    int rowsPerColumn = 12; // value boxes are laid out in columns of this height
    QString range0Label, range1Label;
    QString range0Text = QStringLiteral("10000"), range1Text = QStringLiteral("10000");
    QString range0Unit = QStringLiteral("V/A"), range1Unit = QStringLiteral("V/A");
    QString hint;
    bool rangesFromModule = false; // load puts Voltage and Current into the range boxes

    QList<PollBlock> blocks;
    // Boxes (with their labels) that every tick hides or shows before its read.
    QList<int> hiddenByTick, shownByTick;

    // Calibration buttons.
    QString zeroCaption = QStringLiteral("零点调试1");
    ReplyShape zero;
    ComvRole comvRole = ComvRole::VoltageZero;
    QString comvCaption = QStringLiteral("零点调试2");
    ReplyShape comv;
    QString group1Caption = QStringLiteral("额定值校正1"), group2Caption = QStringLiteral("额定值校正2");
    ReplyShape group1, group2;
    ChannelRole channelRole = ChannelRole::Calibrate;
    ReplyShape channel{5, 13000, 5};
    ReplyShape phase{8, 500, 8};
    // Controls that debug mode enables (read mode disables the whole set
    // comi, Comv, Comfzjz, comzbzj, Command7, FraOrder, Command10).
    QStringList debugEnables;
    bool readOnly = false; // the read/debug pair is shown disabled: the panel only polls

    // Own controls.
    bool portToggle = false;       // Command4 "关闭串口": read-lock port button, usable in read mode
    bool rangeWriteButton = false; // Command5 "量程写入"
    bool manualCorrection = false; // Check_Phase "手动" chooses the typed correction
    QString manualCaption = QStringLiteral("相位手动");
    QString phaseLabel = QStringLiteral("置初始相位值");
    QString entryLabel = QStringLiteral("调试命令发送框:");
    QString note;                  // extra label in the debug frame
};

// The panels of the template.
const CollectorDescription &dqafi3();
const CollectorDescription &dqady3();
const CollectorDescription &dqamo3();
const CollectorDescription &dqamu1();
const QList<const CollectorDescription *> &collectorDescriptions();

// Every control that the read/debug switch disables in read mode.
const QStringList &switchedControls();

// ---------------------------------------------------------------------------
// Decoding

// The texts that a good reply of `block` puts into its value boxes (box -> text).
// Ranges are the numeric values of the two range boxes.
QMap<int, QString> decodeBlock(const PollBlock &block, const QByteArray &reply, double range0,
                               double range1);
// The widest texts decodeBlock gives each box of `blocks` at these ranges.
QMap<int, QStringList> widestBlockTexts(const QList<PollBlock> &blocks, double range0, double range1);

// ---------------------------------------------------------------------------
// The isolated DC collector's single-channel correction: bytes 3 to 5 of the
// 0x1A frame.

struct CorrectionBytes {
    std::uint8_t code = 0; // channel, or channel + 24 for a reading that is too high
    std::uint8_t high = 0;
    std::uint8_t low = 0;
};

struct CorrectionRequest {
    QString entry;      // checkoutsendtxt
    bool manual = false; // Check_Phase ticked
    QString manualValue; // Txt_Phase
    QString range0, range1; // Text1(0), Text1(1)
    std::function<QString(int)> reading; // Text3(n)
};

// Channel limits of the correction: the buttons type 1 to 24, which the
// automatic mode turns into 25 to 48 itself; the manual mode may type 0 to 48.
inline constexpr int kCorrectionAutoMax = 24;
inline constexpr int kCorrectionManualMax = 48;

// The bytes, or nullopt with the refusal message in *refusal (nothing is sent).
std::optional<CorrectionBytes> channelCorrection(const CorrectionRequest &request, QString *refusal);

QString correctionNotNumberText();
QString correctionRangeText();

} // namespace xw::collector
